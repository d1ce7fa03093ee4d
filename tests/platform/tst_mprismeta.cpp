// The playing song as MPRIS clients see it, end to end: playerctl and gdbus on a private session
// bus against the program's player and play queue (bound as the start-up binds them), sound on a
// PulseAudio null sink.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyLocalSongInfo.h"
#include "MyMprisBinding.h"
#include "PlaylistStore.h"
#include "RunProcess.h"
#include "SrcStore.h"

#include <QApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QTest>
#include <QUrl>

namespace {

// The fixed option keeps playerctl to the player registered as "tesselo", so another MPRIS player
// on the bus can't answer instead. It comes before args: {"position", "10"} runs "playerctl
// --player=tesselo position 10".
RunResult playerctl(const QStringList &args)
{
    return runProcess(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=tesselo")} + args);
}

// The exit code is dropped, so a failed run shows only through the text the caller compares.
QByteArray metadata(const QString &key) { return playerctl({QStringLiteral("metadata"), key}).out.trimmed(); }

// Calls a method of the MPRIS Player interface by its short name. The "--" ends gdbus's own
// options, so a value that starts with "-" still reaches the method as a parameter.
RunResult mprisCall(const QString &method, const QStringList &args)
{
    return runProcess(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", MyMprisService::serviceName,
                                                           "--object-path", MyMprisService::objectPath, "--method",
                                                           "org.mpris.MediaPlayer2.Player." + method, "--"}
                                                   + args);
}

// Returns the reply as gdbus prints it: a tuple around a variant, so a true boolean reads
// "(<true>,)". Callers compare that text exactly, brackets and comma included.
QByteArray mprisProperty(const QString &name)
{
    return runProcess(QStringLiteral("gdbus"),
                      {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path", MyMprisService::objectPath,
                       "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", name})
        .out.trimmed();
}

} // namespace

// Qt Test runs the slots in the order of declaration, and they build on each other:
// nothingBeforeASong has to come before the first playSong, positionSeeks works on the song that
// metadataOfTaggedMp3 started, and seekByOffset counts on the position of about 20 s that
// positionSeeks leaves behind.
class TestMprisMeta : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    // Belongs to the audio store; nothing in this class deletes it.
    MyAudioPlayer_c *m_player = nullptr;
    // Index 0 is the tagged MP3 (sid 1, 30 s), index 1 the plain tone (sid 2, 60 s).
    PlaylistEntity_c m_list;

    // Returns once the song is really under way and bus clients can see it. A failed check leaves
    // only this helper, so the calling test still goes on with its next line.
    void playSong(int index)
    {
        QVERIFY(QCoro::waitFor(GlobalStore::playlist_s()->play_ssong(m_list, m_list.song[index], false)));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
        // The state alone doesn't show that sound is moving, so the position must have passed 300
        // ms too.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentMs() > 300, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mprisProperty("CanSeek"), QByteArray("(<true>,)"), 10000);
    }

private slots:
    void initTestCase()
    {
        // A skip here skips all the tests of the class; m_app is still null then.
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs with-pulse.sh and a session bus");
        const QString root = qEnvironmentVariable("TESSELO_TEST_ROOT");
        // A tagged MP3 of 30 s with a cover, and a plain 60 s tone.
        QCOMPARE(runProcess(QStringLiteral("ffmpeg"),
                            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=red:s=64x64:d=1",
                             "-frames:v", "1", root + "/cover.png"}, 60000).code, 0);
        // The tone is input 0 and the picture input 1; the two maps join them, and attached_pic
        // marks the picture as the cover instead of an ordinary video track.
        QCOMPARE(runProcess(QStringLiteral("ffmpeg"),
                            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=30",
                             "-i", root + "/cover.png", "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png",
                             "-id3v2_version", "3", "-metadata", "title=晴天", "-metadata", "artist=Tess Lo",
                             "-metadata", "album=Sky", "-disposition:v", "attached_pic", root + "/tagged.mp3"}, 60000).code, 0);
        // At 60 s it is long enough for the seek to 40 s in staleTrackIdIsIgnored.
        QCOMPARE(runProcess(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=660:duration=60", root + "/long.wav"}, 60000).code, 0);

        // Each start-up step is awaited before the next, and the player is fetched only once the
        // app reports that its initialisation is done.
        m_app = new MyApp(&m_engine, this);
        QCoro::waitFor(MyApp::initStore());
        QCoro::waitFor(m_app->initMaterialAppTask());
        QVERIFY(m_app->hasInitDone());
        m_player = GlobalStore::audio_s()->player();
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        QCoro::waitFor(GlobalStore::playlist_s()->initDo());

        // The songs as the local library reads them: the MP3's cover goes to the image cache.
        const QString base = GlobalStore::src_s()->getCacheBasePath();
        const std::optional<SongEntity_c> tagged = MyLocalSongInfo_c::loadLocalSongInfo({root + "/tagged.mp3", base});
        const std::optional<SongEntity_c> tone = MyLocalSongInfo_c::loadLocalSongInfo({root + "/long.wav", base});
        QVERIFY(tagged && tone);
        m_list.pid = 1000002;
        m_list.name = QStringLiteral("mpris");
        m_list.state = 200;
        m_list.access = 200;
        m_list.type = 101;
        SongEntity_c a = *tagged, b = *tone;
        // Different sids let seekByOffset tell from ssong() which of the two songs is current.
        a.sid = 1;
        b.sid = 2;
        m_list.setSongs(QList<SongEntity_c>{a, b});
    }

    void nothingBeforeASong()
    {
        QCOMPARE(mprisProperty("CanSeek"), QByteArray("(<false>,)"));
        // An empty dictionary has no entry to show its type, so gdbus prints the type in front of
        // it.
        QCOMPARE(mprisProperty("Metadata"), QByteArray("(<@a{sv} {}>,)"));
    }

    void metadataOfTaggedMp3()
    {
        playSong(0);
        QCOMPARE(QString::fromUtf8(metadata("xesam:title")), QStringLiteral("晴天"));
        QCOMPARE(metadata("xesam:album"), QByteArray("Sky"));
        // The artist is a list of texts ("as"), as MPRIS requires.
        QVERIFY2(mprisProperty("Metadata").contains("'xesam:artist': <['Tess Lo']>"), mprisProperty("Metadata").constData());
        const qint64 lengthUs = metadata("mpris:length").toLongLong();
        // MPRIS counts in microseconds, so 30 s is 30,000,000. The margin of 0.2 s leaves room for
        // the padding that MP3 encoding adds.
        QVERIFY2(qAbs(lengthUs - 30'000'000) < 200'000, qPrintable(QString::number(lengthUs)));
        const QUrl art(QString::fromUtf8(metadata("mpris:artUrl")));
        QCOMPARE(art.scheme(), QStringLiteral("file"));
        QVERIFY2(QFileInfo(art.toLocalFile()).isFile(), qPrintable(art.toString()));
        QVERIFY2(metadata("mpris:trackid").contains("/org/tesselo/track/"), metadata("mpris:trackid").constData());
    }

    // playerctl's position N is SetPosition with the current trackid; the player announces the
    // seek (Seeked), as it does for its own seeks.
    void positionSeeks()
    {
        // The monitor has to listen before the first seek, because the bus doesn't keep signals
        // for later listeners.
        QProcess monitor;
        monitor.start(QStringLiteral("gdbus"), {"monitor", "--session", "--dest", MyMprisService::serviceName});
        QVERIFY(monitor.waitForStarted());
        // waitForStarted() only says that the process exists; the pause gives it time to
        // subscribe.
        QTest::qWait(300);
        QCOMPARE(playerctl({"position", "10"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_player->currentMs() - 10000) < 1500, 10000);
        // This seek comes from the player itself, not from a client: 20000 ms must be announced as
        // 20,000,000 µs.
        QCoro::waitFor(m_player->setCurrent(20000));
        QByteArray seen;
        // Each retry appends what has arrived since, so a line split over two reads is still found
        // and the earlier signal for 10 s stays in seen.
        QTRY_VERIFY_WITH_TIMEOUT((seen += monitor.readAllStandardOutput()).contains("Seeked (int64 20000000,)"), 10000);
        QVERIFY2(seen.contains("Seeked (int64 10000000,)"), seen.constData());
        monitor.kill();
        monitor.waitForFinished();
    }

    // Seek by an offset: before the start is the start; past the end is the next song.
    void seekByOffset()
    {
        // From about 20 s, 25 s back would be -5 s; playback must land at the start of the same
        // song.
        QCOMPARE(playerctl({"position", "25-"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentMs() < 1500, 10000);
        QCOMPARE(GlobalStore::playlist_s()->ssong().sid, 1);
        QCOMPARE(playerctl({"position", "100+"}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().sid, qint64(2), 10000);
    }

    // A new song has a new trackid; SetPosition with the old one changes nothing.
    void staleTrackIdIsIgnored()
    {
        playSong(0);
        const QByteArray oldId = metadata("mpris:trackid");
        playSong(1);
        QTRY_VERIFY_WITH_TIMEOUT(metadata("mpris:trackid") != oldId, 10000);
        const QByteArray newId = metadata("mpris:trackid");
        QVERIFY(!newId.isEmpty());
        // 40 s lies inside the 60 s tone, so the old id is the only reason to ignore the call. The
        // call itself still succeeds with code 0.
        QCOMPARE(mprisCall("SetPosition", {QString::fromUtf8(oldId), "40000000"}).code, 0);
        // There is no event to wait for when nothing should happen; the pause gives a wrong seek
        // time to show.
        QTest::qWait(700);
        QVERIFY2(m_player->currentMs() < 10000, qPrintable(QString::number(m_player->currentMs())));
        QCOMPARE(mprisCall("SetPosition", {QString::fromUtf8(newId), "40000000"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_player->currentMs() - 40000) < 1500, 10000);
    }

    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Must come after the QApplication, whose constructor sets the locale from the environment on
    // Unix.
    std::setlocale(LC_NUMERIC, "C");   // libmpv needs it
    TestMprisMeta test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mprismeta.moc"
