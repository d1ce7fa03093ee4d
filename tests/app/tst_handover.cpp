// Files handed over while the program starts: no acknowledged hand-over is undone by the
// start-up's own steps (restoring the last queue, the pause at start), and one that comes while
// the first-start agreement shows waits for it. The row of the agreement is written only when
// the user agrees. The program's start-up runs in this process with its real player on a null
// sink; each function runs in a process of its own.
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyDataBase_c.h"
#include "MyHotKeys.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MyQmlPlugins.h"
#include "MySingleInstance.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString song(const QString &name) { return root() + u'/' + name + u".wav"_s; }

bool makeSong(const QString &name, int hz)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=%1:sample_rate=44100:duration=30"_s.arg(hz), u"-ac"_s, u"2"_s, song(name)});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QString databaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s +
           QString::fromLatin1(MyDataBase_c::fileName);
}

// Rows of an earlier run: the agreement given, and (with `lastSong`) a queue of that one song.
void earlierRun(bool agreed, const QString &lastSong = {})
{
    QDir().mkpath(QFileInfo(databaseFile()).absolutePath());
    auto db = MyDataBase_c::openHere(databaseFile());
    QList<SingletionEntityDB> rows;
    if (agreed)
        rows << SingletionEntityDB::fromCreate(QString(), SettingStore::firstStartRow)
             << SingletionEntityDB::fromCreate(u"800"_s, SettingStore::lastVersionRow);
    if (!lastSong.isEmpty()) {
        SongAudioSrc_c source(song(lastSong));
        source.info.type = MySrcType_e::Local;
        const SongEntity_c s{.sid = 7, .name = lastSong, .type = 101, .audio = {source}};
        PlaylistEntity_c list;
        list.pid = 1000001;
        list.state = 200;
        list.access = 200;
        list.setSongs(QList<SongEntity_c>{s});
        rows << SingletionEntityDB::fromCreate(list.toJsonStr_noSong(), PlaylistStore::kIdSlist)
             << SingletionEntityDB::fromCreate(s.toString(), PlaylistStore::kIdSsong);
        QList<SongEntityDB> songs{SongEntityDB::fromCreate(list.song, 1000001)};
        db->song.setsSync(songs);
    }
    db->singletion.setsSync(rows);
    db->close();
}

std::optional<QString> storedRow(qint64 id)
{
    auto db = MyDataBase_c::openHere(databaseFile());
    const auto rows = db->singletion.getsSync({id});
    return rows.value(0) ? rows.value(0)->info.data : std::nullopt;
}

} // namespace

class TestHandOver : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;

    // A later start's hand-over, as the single-instance guard delivers it.
    void handOver(const QString &name) { emit m_app->singleInstance()->argumentsReceived({song(name)}); }
    // Starts the program as main does; returns when the root view is up.
    void start()
    {
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
    }
    void finishStart()
    {
        if (!m_app->afterFirstFrameDone()) {
            QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
            QVERIFY(done.wait(30000));
        }
    }
    static MyAudioPlayer_c *player() { return GlobalStore::audio_s()->player(); }
    // The song playing, heard through the player: it is current and the player plays on.
    static void plays(const QString &name)
    {
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().name, name, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MyAudioState_e::Play, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player()->currentMs() > 500, 20000);
        QTest::qWait(500);
        QCOMPARE(player()->state(), MyAudioState_e::Play);
        QCOMPARE(GlobalStore::playlist_s()->ssong().name, name);
    }

    // Play during the start: with `queueBack`, once the last queue came back (before the pause
    // at start), else before it comes back.
    void playDuringTheStart(bool queueBack)
    {
        earlierRun(true, u"first"_s);
        start();
        const auto play = [this] { m_app->hotKeys()->actions()->trigger(MyMediaAction_e::Play); };
        if (queueBack) {
            connect(GlobalStore::playlist_s(), &PlaylistStore::slistChanged, this, play, Qt::SingleShotConnection);
        } else {
            QVERIFY(!m_app->afterFirstFrameDone());
            QVERIFY(GlobalStore::playlist_s()->slist().song.isEmpty());
            play();
        }
        finishStart();
        QVERIFY(!GlobalStore::playlist_s()->hasInitIntent());   // the last queue was restored
        plays(u"first"_s);
        m_app->closeStores();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh and an X display");
        QVERIFY(makeSong(u"first"_s, 440));
        QVERIFY(makeSong(u"handed"_s, 880));
    }

    // A second start while the stores do not even exist yet: held, then played; the last queue
    // is not restored and nothing pauses it.
    void handOverBeforeTheStores()
    {
        earlierRun(true, u"first"_s);
        QTimer::singleShot(0, this, [this] { handOver(u"handed"_s); });
        start();
        finishStart();
        QVERIFY(GlobalStore::playlist_s()->hasInitIntent());
        plays(u"handed"_s);
        QCOMPARE(GlobalStore::playlist_s()->slist().pid, 103);
        m_app->closeStores();
    }

    // Next pressed while the program starts with handed files (before the queue holds them)
    // steps to the second handed file once it does.
    void nextDuringTheStart()
    {
        earlierRun(true, u"first"_s);
        GlobalStore::appArg = {song(u"handed"_s), song(u"first"_s)};
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QCoro::waitFor(m_app->runMain(GlobalStore::appArg));
        QVERIFY(!m_app->showsError());
        QVERIFY(!m_app->afterFirstFrameDone());
        emit m_app->hotKeys()->actions()->triggered(MyMediaAction_e::Next);
        finishStart();
        plays(u"first"_s);
        QCOMPARE(GlobalStore::playlist_s()->slist().song.size(), 2);
        m_app->closeStores();
    }

    // Play asked for (as MPRIS Play or the play key) while the program starts from a home with a
    // last queue: the restored song plays once the start has settled.
    void playBeforeTheQueueComesBack() { playDuringTheStart(false); }
    void playBeforeThePause() { playDuringTheStart(true); }

    // A second start after the last queue came back but before the pause at start: the pause is
    // not applied to the handed file.
    void handOverBeforeThePause()
    {
        earlierRun(true, u"first"_s);
        start();
        connect(GlobalStore::playlist_s(), &PlaylistStore::slistChanged, this, [this] { handOver(u"handed"_s); },
                Qt::SingleShotConnection);
        finishStart();
        QVERIFY(!GlobalStore::playlist_s()->hasInitIntent());   // the last queue was restored
        plays(u"handed"_s);
        m_app->closeStores();
    }

    // A file handed over while the first-start agreement shows neither plays before "同意并进入"
    // nor is dropped after it; the first-start row is written only then.
    void handOverWaitsForTheAgreement()
    {
        start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine.rootObjects().constFirst()->findChild<QObject *>(u"firstStartDialog"_s), 20000);
        handOver(u"handed"_s);
        QTest::qWait(1500);
        QVERIFY(GlobalStore::playlist_s()->ssong().name.isEmpty());
        QVERIFY(!player()->audioSrc);
        QCOMPARE(storedRow(SettingStore::firstStartRow), std::nullopt);
        MyRoute_c::back(true);
        finishStart();
        plays(u"handed"_s);
        QTRY_COMPARE_WITH_TIMEOUT(storedRow(SettingStore::firstStartRow), std::optional<QString>(QString()), 10000);
        m_app->closeStores();
    }

    // Leaving the agreement quits without the first-start row: the next start asks again.
    void leavingTheAgreementAsksAgain()
    {
        start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine.rootObjects().constFirst()->findChild<QObject *>(u"firstStartDialog"_s), 20000);
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, [&loop] { loop.exit(99); });
        QTimer::singleShot(0, &loop, [] { MyRoute_c::back(false); });
        QCOMPARE(loop.exec(), 0);   // the program quit
        m_app->closeStores();
        QCOMPARE(storedRow(SettingStore::firstStartRow), std::nullopt);
        QCOMPARE(storedRow(SettingStore::lastVersionRow), std::optional<QString>(u"800"_s));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestHandOver test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_handover.moc"
