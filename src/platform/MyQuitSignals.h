#pragma once

#include <QObject>

#include <functional>

// The signals a desktop session or a terminal sends to end a program (SIGTERM at logout, SIGINT
// from Ctrl+C) end this one as its own Quit does: the event loop is left, the stores close and
// the database reaches the disk whole, with nothing of its write-ahead log left beside it.
//
// install() runs first thing in main: from then on such a signal only writes a byte to a pipe (the
// one thing a signal handler may do safely), so one that comes while the process starts waits
// there. listen() reads it on the GUI thread once the toolkit exists and runs quit there. A second
// signal while the program is ending ends it at once, as without this.
namespace MyQuitSignals {
void install();
void listen(QObject *context, std::function<void()> quit);
} // namespace MyQuitSignals
