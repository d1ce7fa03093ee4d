// The song lists end to end: the program's start-up runs in this process with its real player on
// a PulseAudio null sink and against the playlist runner (tests/support/fake_playlist_runner). A
// generated folder is scanned; a local playlist (made by localDB_createList) is opened from the
// music tab and filled through "批量导入本地歌曲" → " 全选 " → " 确定 " (its song row read back with
// sqlite3), and its row in the music tab then counts them; a tapped song is heard. Then the search finds another user's protected playlist,
// which opens after its password, and a private one, which is refused ("拒绝访问").
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "QuickTestSupport.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyDataBase_c.h"
#include "MyGraphicsApi.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MySoundRecorder.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "StopProcess.h"
#include "WebdavBottomSheet.h"
#include "AudioStore.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString folder() { return root() + u"/gen/tones"_s; }

bool makeSong(const QString &name, int hz)
{
    QDir().mkpath(folder());
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=%1:sample_rate=44100:duration=20"_s.arg(hz), u"-metadata"_s, u"title="_s + name,
                          folder() + u'/' + name + u".flac"_s});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QString databaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s
           + QString::fromLatin1(MyDataBase_c::fileName);
}

// The rows of an earlier start: the agreement given, this version seen (the tab frame comes first).
void earlierStart()
{
    QDir().mkpath(QFileInfo(databaseFile()).absolutePath());
    auto db = MyDataBase_c::openHere(databaseFile());
    QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), SettingStore::firstStartRow),
                                   SingletionEntityDB::fromCreate(u"800"_s, SettingStore::lastVersionRow)};
    db->singletion.setsSync(rows);
    db->close();
}

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

} // namespace

class TestSongListsEndToEnd : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    QProcess m_runner;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0)); }
    QQuickItem *item(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(window()->contentItem(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible() && (*it)->width() > 0)
                return *it;
        return nullptr;
    }
    QQuickItem *textItem(QQuickItem *from, const QString &text) { return quickTextItem(from, text); }
    // Waits until `find` gives an item that stays in place inside the window, then clicks it.
    template <typename F>
    void clickWhenSettled(F find, const QString &what)
    {
        if (!quickClickWhenSettled(window(), find, 300))
            QFAIL(qPrintable(u"not shown: "_s + what));
    }
    void clickItem(const QString &name) { clickWhenSettled([this, name] { return item(name); }, name); }
    void clickText(const QString &text) { clickWhenSettled([this, text] { return textItem(window()->contentItem(), text); }, text); }
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh and an X display");
        QVERIFY(makeSong(u"low"_s, 440));
        QVERIFY(makeSong(u"high"_s, 880));
        // The playlist runner, and the program pointed at it.
        m_runner.setProcessChannelMode(QProcess::SeparateChannels);
        m_runner.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s, {});
        QVERIFY(m_runner.waitForStarted(10000));
        QString base;
        for (int i = 0; i < 100 && base.isEmpty(); ++i) {
            m_runner.waitForReadyRead(100);
            while (m_runner.canReadLine()) {
                const QString line = QString::fromUtf8(m_runner.readLine()).trimmed();
                if (line.startsWith(u"listening "_s))
                    base = line.mid(10);
            }
        }
        QVERIFY(!base.isEmpty());
        qputenv("TESSELO_SERVICE_URL", (base + u'/').toUtf8());
    }
    void cleanupTestCase()
    {
        stopProcess(m_runner);
    }

    void fillALocalPlaylistAndSearch()
    {
        earlierStart();
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
        QVERIFY(done.wait(30000));
        window()->resize(600, 900);
        QTest::qWait(300);

        // The folder scanned into the library; a local playlist as the music tab makes one.
        PlaylistStore *queue = GlobalStore::playlist_s();
        PlaylistLocalLibrary *library = queue->localLibrary();
        library->setScanPaths({folder()});
        library->setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        QVERIFY(QCoro::waitFor(library->load_localSongs(SongHashCalcType_e::None, true, false, true, false)));
        QTRY_COMPARE_WITH_TIMEOUT(library->songCount(), 2, 30000);
        PlaylistEntity_c made;
        made.name = u"我的本地歌单"_s;
        QVERIFY(QCoro::waitFor(queue->localLists()->localDB_createList(made)));
        QVERIFY(made.pid >= 200 && made.pid <= 298);

        // Music tab → "本地歌单" → the playlist → its songs page.
        clickItem(u"contentType2"_s);
        clickText(u"我的本地歌单"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"songsPage"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"songsPageEmpty"_s), 10000);
        // "添加歌曲" → "批量导入本地歌曲" → " 全选 " → " 确定 ".
        clickItem(u"songsAddMusic"_s);
        clickText(u"批量导入本地歌曲"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"localSongSelectSheet"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"localSongSelectSheet"_s), u"high"_s), 15000);
        clickItem(u"selectAll"_s);
        QTRY_COMPARE(item(u"selectedCount"_s)->property("text").toString(), u"已选（2）"_s);
        clickItem(u"selectConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"localSongSelectSheet"_s), 10000);

        // Saved at once: the playlist's song row, read with sqlite3.
        QString rowText;
        for (int i = 0; i < 100 && !rowText.contains(u"high"_s); ++i) {
            QTest::qWait(100);
            QProcess sqlite;
            sqlite.start(u"sqlite3"_s, {databaseFile(), u"SELECT data FROM SongEntityDB WHERE id = %1;"_s.arg(made.pid)});
            if (!sqlite.waitForStarted(5000))
                QSKIP("sqlite3 is not installed");
            sqlite.waitForFinished(10000);
            rowText = QString::fromUtf8(sqlite.readAllStandardOutput());
        }
        QVERIFY2(rowText.contains(u"high"_s) && rowText.contains(u"low"_s), qPrintable(rowText));

        // A tap on "high": heard.
        clickText(u"high"_s);
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, u"high"_s, 20000);
        QCOMPARE(queue->slist().pid, made.pid);
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 300, 20000);
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        QTest::qWait(1500);
        const MyHeard heard = recorder.stop();
        QVERIFY2(qAbs(heard.frequency - 880) < 80, qPrintable(QString::number(heard.frequency)));
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"songsPage"_s), 10000);
        // The music tab's row of the playlist counts the songs its page saved.
        QTRY_COMPARE_WITH_TIMEOUT(quickPlaylistSongNum(item(u"playlistManager"_s), u"我的本地歌单"_s), u"2"_s, 10000);

        // An upload to a WebDAV folder picks its songs in this picker, several at once, without
        // the info switch; leaving it uploads nothing.
        WebdavEntity_c share;
        share.id = 1;
        share.name = u"共享"_s;
        QCoro::Task<bool> upload = WebdavBottomSheet::uploadWebdavSong(share, u"/music/"_s, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(item(u"localSongSelectSheet"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"localSongSelectSheet"_s), u"high"_s), 15000);
        QVERIFY(item(u"selectAll"_s));
        QVERIFY(!item(u"loadInfoRow"_s));
        clickItem(u"selectCancel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"localSongSelectSheet"_s), 10000);
        QVERIFY(!QCoro::waitFor(std::move(upload)));

        // The search: "歌单" finds the other user's protected and private playlists.
        clickItem(u"searchBox"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"searchPage"_s), 10000);
        clickItem(u"searchType0"_s);
        QTest::qWait(700);   // the box takes the focus 500 ms after the page opens
        QObject *holder = item(u"searchInput"_s);
        QVERIFY(holder);
        holder->property("holder").value<QObject *>()->setProperty("text", u"歌单"_s);
        clickItem(u"searchButton"_s);
        clickText(u"受保护的歌单"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"textInputSecret"_s), 10000);
        QTest::qWait(400);
        typeText(u"abcd"_s);
        clickItem(u"textInputConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(window()->contentItem(), u"P 1"_s), 15000);
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"songsPage"_s), 10000);
        clickText(u"私密的歌单"_s);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(window()->contentItem(), u"这是一个私有歌单，不允许他人访问"_s), 10000);
        QVERIFY(textItem(window()->contentItem(), u"拒绝访问"_s));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestSongListsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_songlists_e2e.moc"
