/*
 * Carries SIGTERM and SIGINT from the signal handler to the event loop through a pipe. install()
 * must come before listen(), which does nothing without the pipe.
 */
#include "MyQuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    // The next one ends the process: a program stuck on its way out can still be ended.
    std::signal(signal, SIG_DFL);
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void MyQuitSignals::install()
{
    // If the pipe cannot be made, no handler is set and the signals keep their default effect.
    // O_NONBLOCK keeps the handler from blocking and lets the read loop below end.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

void MyQuitSignals::listen(QObject *context, std::function<void()> quit)
{
    if (g_pipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        char bytes[16];
        // Emptied completely, or the notifier would fire again.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        quit();
    });
}
