// The program itself started with two files: it plays the first, then the second, heard on a
// PulseAudio null sink and seen in its log, and an MPRIS client's Next skips. Runs on an X server
// of its own with a private session bus.
#include "MyDataBase_c.h"
#include "MyLogger.h"
#include "MySoundRecorder.h"
#include "RunProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s; }

bool ffmpeg(const QStringList &args)
{
    return runProcess(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args, 60000).code == 0;
}

struct Played {
    QString name;
    qint64 timeMs;
};

// The songs the program reports as opened, in order, from its info log.
QList<Played> playedSongs()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"//lorimel//log/info.log"_s);
    QList<Played> played;
    if (!file.open(QIODevice::ReadOnly))
        return played;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &entry : text.split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.loggerName == u"PlaylistStore"_s && record.content.prefix == u"play song"_s)
            played << Played{record.content.msg.value_or(QStringList()).value(1), record.time.toMSecsSinceEpoch()};
    }
    return played;
}

// What playerctl says of the program's player, trimmed.
QString playerctl(const QString &what)
{
    return QString::fromUtf8(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, what}).out).trimmed();
}

QStringList names(const QList<Played> &played)
{
    QStringList out;
    for (const Played &p : played)
        out << p.name;
    return out;
}

} // namespace

class TestQueueEndToEnd : public QObject {
    Q_OBJECT

    QProcess m_program;
    QString m_dir;

    // Records what the sink plays for a while and gives its rough frequency.
    double heardFrequency()
    {
        MySoundRecorder recorder(m_dir + u"/heard.raw"_s);
        QTest::qWait(1500);
        return recorder.stop().frequency;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        QVERIFY(QFile::exists(program()));
        m_dir = qEnvironmentVariable("TESSELO_TEST_ROOT");
        // The default filter takes files of 500 KB and more: a picture of noise, which does not
        // compress, makes the short songs large enough (and gives them covers).
        QVERIFY(ffmpeg({u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-s"_s, u"512x400"_s, u"-i"_s, u"/dev/urandom"_s,
                        u"-frames:v"_s, u"1"_s, m_dir + u"/cover.png"_s}));
        const auto song = [this](const QString &name, int hz, int seconds, const QString &codec) {
            return ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=%1:sample_rate=44100:duration=%2"_s.arg(hz).arg(seconds),
                           u"-i"_s, m_dir + u"/cover.png"_s, u"-map"_s, u"0:a"_s, u"-map"_s, u"1:v"_s, u"-c:a"_s, codec,
                           u"-c:v"_s, u"copy"_s, u"-disposition:v"_s, u"attached_pic"_s, u"-metadata"_s, u"title="_s + name,
                           m_dir + u'/' + name + (codec == u"flac"_s ? u".flac"_s : u".mp3"_s)});
        };
        QVERIFY(song(u"a"_s, 440, 4, u"libmp3lame"_s));
        QVERIFY(song(u"b"_s, 880, 3, u"flac"_s));
        QVERIFY(QFileInfo(m_dir + u"/a.mp3"_s).size() >= 512000);
        QVERIFY(QFileInfo(m_dir + u"/b.flac"_s).size() >= 512000);

        // Not a first start: the privacy dialog would wait for a person.
        const QString dbFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s;
        QVERIFY(QDir().mkpath(dbFolder));
        {
            auto db = MyDataBase_c::openHere(dbFolder + QString::fromLatin1(MyDataBase_c::fileName));
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(u"false"_s, 1200000),
                                           SingletionEntityDB::fromCreate(u"800"_s, 1200005)};
            db->singletion.setsSync(rows);
            db->close();
        }
    }

    void playsInOrderAndSkips()
    {
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.setWorkingDirectory(m_dir);
        // Relative names, as a user types them in the folder of the files.
        m_program.start(program(), {u"a.mp3"_s, u"b.flac"_s});
        QVERIFY(m_program.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(names(playedSongs()), QStringList{u"a"_s}, 30000);
        QVERIFY(qAbs(heardFrequency() - 440) < 40);
        // The first ends by itself and the second follows.
        QTRY_COMPARE_WITH_TIMEOUT(names(playedSongs()), (QStringList{u"a"_s, u"b"_s}), 15000);
        QVERIFY(qAbs(heardFrequency() - 880) < 80);
        // After the last the queue starts again at the first.
        QTRY_COMPARE_WITH_TIMEOUT(names(playedSongs()), (QStringList{u"a"_s, u"b"_s, u"a"_s}), 15000);
        // Paused, "a" cannot end by itself: only Next of an MPRIS client, past the guard against
        // rapid steps, moves on to "b", which then plays.
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"pause"_s}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(u"status"_s), u"Paused"_s, 10000);
        QTest::qWait(1300);
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"next"_s}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(names(playedSongs()), (QStringList{u"a"_s, u"b"_s, u"a"_s, u"b"_s}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(u"status"_s), u"Playing"_s, 10000);
        QVERIFY(qAbs(heardFrequency() - 880) < 80);
    }

    void cleanupTestCase()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestQueueEndToEnd)
#include "tst_queue_e2e.moc"
