/*
 * Turns a stop signal into an ordinary return from the Qt event loop: the handler's byte crosses a
 * socket pair to a notifier, which calls quit outside signal context, where Qt calls are allowed.
 */
#include "RunnerStop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler only writes a byte into this pair; the event loop reads it and quits.
int g_pair[2] = {-1, -1};

void onStopSignal(int)
{
    // The signal may land between a failed call and its errno check, and write can overwrite
    // errno.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pair[1], &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnStopSignals()
{
    // Non-blocking, so a full buffer cannot hang the handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) {
        std::fprintf(stderr, "cannot watch the stop signals: %s\n", std::strerror(errno));
        return false;
    }
    auto *notifier = new QSocketNotifier(g_pair[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_pair[0], &byte, 1);
        // One byte is enough; later signals leave theirs unread.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when g_pair is already open for the handler to write to.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            std::fprintf(stderr, "cannot watch signal %d: %s\n", signal, std::strerror(errno));
            return false;
        }
    }
    return true;
}
