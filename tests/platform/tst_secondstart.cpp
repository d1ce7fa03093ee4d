// The program started twice, as two real processes: the second hands its arguments to the first.
#include "MyLogger.h"
#include "MySingleInstance.h"
#include "SilentInstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + QStringLiteral("/bin/tesselo"); }

// Headless, without an X11 display or a session bus: the program must still start.
QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The entries of the running program's info log: (prefix, message parts).
QList<MyLogItem> infoLog()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
               QStringLiteral("//lorimel//log/info.log"));
    QList<MyLogItem> items;
    if (!file.open(QIODevice::ReadOnly))
        return items;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &entry : text.split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.levelValue != -777)
            items << record.content;
    }
    return items;
}

std::optional<QStringList> logged(const QString &prefix)
{
    for (const MyLogItem &item : infoLog())
        if (item.prefix == prefix)
            return item.msg.value_or(QStringList());
    return std::nullopt;
}

bool finishes(QProcess &process, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QSignalSpy finished(&process, &QProcess::finished);
    return finished.wait(ms);
}

} // namespace

class TestSecondStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
    }

    void secondStartHandsOverAndExitsZero()
    {
        QProcess first;
        first.setProcessEnvironment(headless());
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program(), {});
        QVERIFY(first.waitForStarted());
        // Once the keys are set up the stores exist; without a display or a bus both routes
        // are missing, with the reason in the log.
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("MPRIS media keys missing")).has_value(), 30000);
        QVERIFY(logged(QStringLiteral("MPRIS media keys missing"))->join(' ').contains(QLatin1String("no session bus")));
        QVERIFY(logged(QStringLiteral("X11 media keys missing"))->join(' ').contains(QLatin1String("no X11 display")));

        const QStringList args{QStringLiteral("/音乐/周杰伦 - 晴天.mp3"), QStringLiteral("b c.flac")};
        QProcess second;
        second.setProcessEnvironment(headless());
        second.start(program(), args);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("playShareList")).has_value(), 10000);
        QCOMPARE(*logged(QStringLiteral("playShareList")), args);
        QVERIFY(first.state() == QProcess::Running);

        first.kill();
        QVERIFY(finishes(first, 10000));
    }

    void unansweredHandOverExitsNonZero()
    {
        SilentInstance silent;
        QVERIFY(silent.listening());
        QProcess second;
        second.setProcessEnvironment(headless());
        second.start(program(), {QStringLiteral("/a.mp3")});
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY(second.exitCode() != 0);
        const QByteArray err = second.readAllStandardError();
        QVERIFY2(err.contains("did not take the arguments") && err.contains("no answer"), err.constData());
        QVERIFY(silent.connections() > 0);
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
