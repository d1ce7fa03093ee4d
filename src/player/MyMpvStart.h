#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <QList>

#include <chrono>
#include <functional>
#include <utility>

struct mpv_handle;

// The start of libmpv in this process: the library is opened and the first handle made on a
// worker thread (the preload), and a local file handed to a new process can be started on that
// handle before any engine exists; the first engine then takes the handle over with it.

// Demuxer options: network media may not make the demuxer open local files, so "file" and
// allowed_extensions=ALL are given only to local media (set per file in the "on_load" hook).
extern const char *const kMyMpvLavfNetwork;
extern const char *const kMyMpvLavfLocal;

// A media started before the engine existed: its address and its playlist entry (-1: none).
struct MyMpvEarlyLoad {
    QByteArray address;
    qint64 entry = -1;
};

// libmpv properties by name, with their values as text.
using MyMpvOptions = QList<std::pair<QByteArray, QByteArray>>;

// A handle with the options every engine starts with, initialised; null with the reason when
// libmpv refuses. Callable from any thread.
mpv_handle *myMpvCreateInitialized(QStringList *error);

// See MyMpvEngine_c::preload and preloadBeforeApp.
QFuture<void> myMpvPreload();
void myMpvPreloadBeforeApp(const QString &guessAddress, const std::function<void()> &beforeLoading);

// Asks for a local media (its address) to play at volume01 on the preload's handle, with the given
// properties set before it plays: at once when the handle is up, else as soon as it is. False
// when another was asked for already in this process (true again for the same address, which
// then plays on as it is).
bool myMpvRequestEarly(const QByteArray &address, double volume01, const MyMpvOptions &options = {});
// Waits (at most cap) until the sound output of the early media is open, or known not to open;
// true when it is open. Things that load libraries wait for it: the loader's lock is one
// for the whole process, and libmpv loads the sound server's libraries as the output opens.
bool myMpvAwaitEarlyOutput(std::chrono::milliseconds cap);
// The preload's handle, once (null when it is not made, failed, or was taken).
mpv_handle *myMpvTakePrepared();
// For the engine that took handle h: starts a media asked for and not started yet on h, unloads
// a file loaded at the start that nobody asked for, and hands over the media started early
// (entry -1: none).
MyMpvEarlyLoad myMpvTakeEarly(mpv_handle *h);
