#pragma once

#include <QProcess>
#include <QSignalSpy>

#include <cstdlib>
#include <string>

#include <unistd.h>

// The outcome of a command-line client run by a test.
struct RunResult {
    int code = -1;   // -1: did not start or did not finish within the time
    QByteArray out;
    QByteArray err;
};

// Runs a client while this process's event loop keeps serving (a blocking wait would deadlock
// when the client waits for this process to answer on the bus or the display).
inline RunResult runProcess(const QString &program, const QStringList &args, int timeoutMs = 15000)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, args);
    RunResult r;
    if (!process.waitForStarted() || !(finished.count() > 0 || finished.wait(timeoutMs)))
        return r;
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// Where each thread of a running process stands (gdb's backtraces), for the message of a test
// whose program did not answer or end in time; empty without gdb.
inline QByteArray threadStacks(qint64 pid)
{
    return runProcess(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                              QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")},
                      60000)
        .out;
}

// Writes `head`, then where each thread of this process stands (gdb's backtraces, when there is
// a gdb), to the standard error stream. Made for a watch thread while the others may be stuck:
// write(2) and child processes only, so a thread that holds the stream or the event loop cannot
// keep the report from being made. gdb writes into a file of the temporary folder (TMPDIR, else
// /tmp), which is copied to the stream and removed.
inline void reportOwnThreads(const std::string &head)
{
    const char *tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/tesselo-stall-" + std::to_string(::getpid()) + ".txt";
    // The shell reads the name between single quotes, each quote of its own written '\''.
    std::string quoted = "'";
    for (const char c : file)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += '\'';
    const std::string text = head + " where the threads of this process stand:\n";
    [[maybe_unused]] const auto written = ::write(2, text.data(), text.size());
    const std::string gdb = "gdb -p " + std::to_string(::getpid()) + " -batch -nx -ex 'thread apply all bt 25' </dev/null >"
        + quoted + " 2>&1; status=$?; cat " + quoted + " >&2; rm -f " + quoted + "; exit $status";
    if (std::system(gdb.c_str()) != 0) {
        const char none[] = "(gdb could not show them)\n";
        [[maybe_unused]] const auto w = ::write(2, none, sizeof none - 1);
    }
}

// "playerctl --player=tesselo --follow <property>" while it lives: the property, then each
// announced change, a line each, gathered in `lines` as the event loop runs.
struct PlayerctlFollower {
    QProcess process;
    QByteArray lines;

    explicit PlayerctlFollower(const QString &property)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { lines += process.readAllStandardOutput(); });
        process.start(QStringLiteral("playerctl"), {QStringLiteral("--player=tesselo"), QStringLiteral("--follow"), property});
        process.waitForStarted();
    }
    ~PlayerctlFollower()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};
