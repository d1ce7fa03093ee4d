#pragma once

#include <QProcess>
#include <QSignalSpy>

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
