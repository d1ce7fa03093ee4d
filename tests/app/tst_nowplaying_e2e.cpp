// The now-playing page in the program itself, as a user reaches it: two generated tones handed to
// a first start, Ctrl+Enter opens the page, a click on "next" in its control bar (where the layout
// puts it at the window's default size) is heard as the second tone and logged as its song. Runs on
// an X server of its own with a private session bus and a PulseAudio null sink.
#include "MyDataBase_c.h"
#include "MyLogger.h"
#include "MySoundRecorder.h"
#include "NowPlayingBar.h"
#include "RunProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>


using namespace Qt::StringLiterals;

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s; }
QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString docs() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// The names of the songs the program opened, in order (its info log's "play song" entries).
QStringList opened()
{
    QFile file(docs() + u"//lorimel//log/info.log"_s);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QString &entry : QString::fromUtf8(file.readAll()).split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.levelValue != -777 && record.content.prefix == u"play song"_s)
            names << record.content.msg.value_or(QStringList()).value(1);
    }
    return names;
}

QString xdotool(const QStringList &args) { return QString::fromUtf8(runProcess(u"xdotool"_s, args, 20000).out).trimmed(); }

} // namespace

class TestNowPlayingEndToEnd : public QObject {
    Q_OBJECT

    QProcess m_program;

    double heardFrequency()
    {
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        QTest::qWait(1500);
        return recorder.stop().frequency;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        if (runProcess(u"xdotool"_s, {u"version"_s}).code != 0)
            QSKIP("needs xdotool");
        QVERIFY(QFile::exists(program()));
        for (const auto &[name, hz] : {std::pair{u"low"_s, 440}, std::pair{u"high"_s, 880}})
            QCOMPARE(runProcess(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, root() + u'/' + name + u".wav"_s,
                                          u"synth"_s, u"30"_s, u"sine"_s, QString::number(hz)}, 60000).code, 0);
        // Not a first start: the agreement was given before.
        const QString file = docs() + u"/database/sqlite/"_s + QString::fromLatin1(MyDataBase_c::fileName);
        QDir().mkpath(QFileInfo(file).absolutePath());
        auto db = MyDataBase_c::openHere(file);
        QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), 1200000),
                                       SingletionEntityDB::fromCreate(u"800"_s, 1200005)};
        db->singletion.setsSync(rows);
        db->close();
    }
    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000))
                m_program.kill();
        }
    }

    void nextInTheControlBarPlaysTheSecondSong()
    {
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(program(), {root() + u"/low.wav"_s, root() + u"/high.wav"_s});
        QVERIFY(m_program.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(opened().value(0), u"low"_s, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(heardFrequency() - 440) < 60, 20000);

        const QString window = xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
                                        QString::number(m_program.processId())}).split(u'\n').value(0);
        QVERIFY(!window.isEmpty());
        xdotool({u"windowactivate"_s, u"--sync"_s, window});
        xdotool({u"key"_s, u"--window"_s, window, u"ctrl+Return"_s});

        const std::optional<NowPlayingBar> bar = NowPlayingBar::of(window);
        QVERIFY(bar);
        QTest::qWait(1500);   // the page slides up
        xdotool({u"mousemove"_s, u"--window"_s, window, QString::number(bar->next.x()), QString::number(bar->next.y()),
                 u"click"_s, u"1"_s});

        QTRY_COMPARE_WITH_TIMEOUT(opened().value(opened().size() - 1), u"high"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(heardFrequency() - 880) < 80, 20000);
    }
};

QTEST_MAIN(TestNowPlayingEndToEnd)
#include "tst_nowplaying_e2e.moc"
