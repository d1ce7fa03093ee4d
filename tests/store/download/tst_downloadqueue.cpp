// The download queue over the real stores, a real database in the temporary HOME and the fake
// service on 127.0.0.1 (slow and failing answers): file names and types, what each item ends as,
// pausing, adding and clearing while a loop runs, and what a saved song leaves behind.
#include "DownloadSrcController.h"
#include "FakeService.h"
#include "FakeSockets.h"
#include "PageTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QSignalSpy>

#include <csignal>

using State = DownloadSrcItemState_e;
Q_DECLARE_METATYPE(DownloadSrcItemState_e)
Q_DECLARE_METATYPE(SongEntity_c)

char *toString(DownloadSrcItemState_e state)
{
    return qstrdup(qPrintable(DownloadSrcState_c::toString(state)));
}

namespace {

SongEntity_c song(const QString &name, const QString &artist, const QString &value, MySrcType_e kind = MySrcType_e::UrlLink,
                  qint64 size = -1)
{
    SongAudioSrc_c src(value);
    src.info.type = kind;
    src.info.size = size;
    return SongEntity_c{.name = name, .artist = artist, .type = 200, .audio = {src}};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Receives what QDesktopServices opens.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestDownloadQueue : public QObject {
    Q_OBJECT

    PageRun run;
    FakeService svc;
    const QByteArray media = QByteArray("ID3") + QByteArray(8000, '\x5A');
    DownloadSrcController *queue = nullptr;
    QStringList added;

    QString musicFolder() const { return *run.src->getDownloadBasePath() + QStringLiteral("/music/"); }
    QStringList musicFiles() const
    {
        return QDir(musicFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QList<State> states() const
    {
        QList<State> out;
        for (const DownloadSrcEntity_c &item : queue->list())
            out << item.state;
        return out;
    }
    // Waits until the loop has ended and the queue is paused.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !queue->isLoopRunning() && !queue->isDownloading(); }, 20000);
    }
    // A new queue: a fresh source store holds it.
    void newQueue()
    {
        queue = run.src->getDownloadController();
        queue->env.showAdded = [this](QString title) { added << title; };
    }

private slots:
    void initTestCase()
    {
        std::signal(SIGXFSZ, SIG_IGN);   // a write past the file-size limit fails instead of ending the test
        svc.on("GET", QStringLiteral("/media/ok"), FakeReply::bytes(media));
        svc.on("GET", QStringLiteral("/media/song.ogg"), FakeReply::bytes(media));
        svc.on("GET", QStringLiteral("/media/slow"), FakeReply::bytes(media).after(std::chrono::milliseconds(700)));
        svc.on("GET", QStringLiteral("/media/missing"), FakeReply::text("<html>404</html>", "text/html", 404));
    }
    void init()
    {
        PageRun::wipe();
        QDir(QDir::homePath() + QStringLiteral("/Downloads")).removeRecursively();
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Downloads"));
        run.open();
        svc.clearRequests();
        added.clear();
        clearToast();
        newQueue();
    }
    void cleanup()
    {
        // The registrations of saved songs are not waited for by the queue: let them reach the
        // database before it closes.
        PageRun::settle(300);
        run.close();
    }

    void fileNamesAndTypes_data()
    {
        QTest::addColumn<SongEntity_c>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<State>("state");
        const QString ok = svc.url(QStringLiteral("/media/ok"));
        QTest::addRow("refused characters") << song("A/B: C", "D.", ok) << "AB C - D.mp3" << State::Success;
        QTest::addRow("12,582,911 bytes") << song("s", "a", ok, MySrcType_e::UrlLink, 12582911) << "s - a.mp3" << State::Success;
        QTest::addRow("12,582,912 bytes") << song("s", "a", ok, MySrcType_e::UrlLink, 12582912) << "s - a.flac" << State::Success;
        QTest::addRow("an Ogg address stays Ogg") << song("s", "a", svc.url(QStringLiteral("/media/song.ogg?sign=1")), MySrcType_e::UrlLink, 20000000)
                                                  << "s - a.ogg" << State::Success;
        QTest::addRow("404") << song("s", "a", svc.url(QStringLiteral("/media/missing"))) << "" << State::Faild;
        QTest::addRow("Bilibili") << song("s", "a", "BV1xx411c7mD", MySrcType_e::Bili) << "" << State::Faild;
        QTest::addRow("music cloud") << song("s", "a", QString(73, u'a'), MySrcType_e::MyId) << "" << State::Faild;
        QTest::addRow("no source") << SongEntity_c{.name = "s", .artist = "a"} << "" << State::Faild;
    }
    void fileNamesAndTypes()
    {
        QFETCH(SongEntity_c, item);
        QFETCH(QString, file);
        QFETCH(State, state);
        queue->env.lyricLrcText = [](SongEntity_c, SongAudioSrc_c) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("[00:01.00]line\n");
        };
        QAbstractItemModelTester tester(queue->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        queue->addDownloadSongList({item});
        QCOMPARE(added, QStringList{"已添加下载1首"});
        QVERIFY(settled());
        QCOMPARE(states(), QList<State>{state});
        QCOMPARE(queue->index(), 1);
        if (file.isEmpty()) {
            QCOMPARE(musicFiles(), QStringList());
            return;
        }
        const QString lrc = file.left(file.lastIndexOf(u'.')) + QStringLiteral(".lrc");
        QStringList expected{file, lrc};
        expected.sort();
        QCOMPARE(musicFiles(), expected);
        QCOMPARE(readAll(musicFolder() + file), media);
        QCOMPARE(queue->progress(), 1.0);
        QCOMPARE(queue->model()->index(0).data(DownloadSrcListModel::StateIconRole).toString(), QStringLiteral("right"));
    }

    void existingNameIgnored()
    {
        QVERIFY(writeFile(musicFolder() + QStringLiteral("s - a.mp3"), "mine"));
        queue->addDownloadSongList({song("s", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QCOMPARE(states(), QList<State>{State::Ignore});
        QCOMPARE(readAll(musicFolder() + QStringLiteral("s - a.mp3")), QByteArray("mine"));
        QVERIFY(svc.requests().isEmpty());
        QCOMPARE(queue->model()->index(0).data(DownloadSrcListModel::StateColorRole).toString(), QStringLiteral("#ebc2ce"));
    }

    // A local song is copied; a copy that fails leaves nothing at the target, so the next run
    // saves it instead of counting a broken file as present.
    void localCopy()
    {
        const QString own = QDir::homePath() + QStringLiteral("/own.mp3");
        QVERIFY(writeFile(own, media));
        const SongEntity_c local = song("l", "a", own, MySrcType_e::Local);
        {
            FullDisk full(1000);
            queue->addDownloadSongList({local});
            QVERIFY(settled());
        }
        QCOMPARE(states(), QList<State>{State::Faild});
        QCOMPARE(musicFiles(), QStringList());
        queue->addDownloadSongList({local});
        QVERIFY(settled());
        QCOMPARE(states(), (QList<State>{State::Faild, State::Success}));
        QCOMPARE(readAll(musicFolder() + QStringLiteral("l - a.mp3")), media);
    }

    // What a saved song leaves behind: its file in the audio cache under its source's id, and a
    // song-hash row when the source has an MD5.
    void savedSongIsKnown()
    {
        SongEntity_c s = song("h", "a", svc.url(QStringLiteral("/media/ok")));
        s.audio[0].info.hash_md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
        s.audio[0].info.hash_sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        queue->addDownloadSongList({s});
        QVERIFY(settled());
        const QString target = QFileInfo(musicFolder() + QStringLiteral("h - a.mp3")).absoluteFilePath();
        const qint64 id = MyFileCacheManager_c::cacheIdOf(s.audio[0]);
        QTRY_COMPARE_WITH_TIMEOUT(dbWait(run.src->fileCacheManagers.audio().getCacheFilelist(id)).value_or(QStringList()).size(), 1, 10000);
        QCOMPARE(QFileInfo(dbWait(run.src->fileCacheManagers.audio().getCacheFilelist(id))->first()).absoluteFilePath(), target);
        const QList<SongHashEntityDB> rows = dbWait(run.db->songHash->findByHash(*s.audio[0].info.hash_md5, *s.audio[0].info.hash_sha1));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().path, SongHashEntityDB::standardPath(target));
        // Saving the same song under another name takes that file: no request.
        svc.clearRequests();
        const std::optional<QString> again = dbWait(run.src->saveAudioSrcToFile(s.audio[0], musicFolder() + QStringLiteral("copy.mp3")));
        QVERIFY(again);
        QCOMPARE(readAll(*again), media);
        QVERIFY(svc.requests().isEmpty());
    }

    // A tap on a saved song plays it (the song as queued, here from its address); a tap on a
    // failed one does nothing.
    void tapPlaysSavedSongsOnly()
    {
        const QList<SongEntity_c> songs{song("t", "a", svc.url(QStringLiteral("/media/ok"))),
                                        song("f", "a", svc.url(QStringLiteral("/media/missing")))};
        queue->addDownloadSongList(songs);
        QVERIFY(settled());
        QCOMPARE(states(), (QList<State>{State::Success, State::Faild}));
        QCOMPARE(queue->list().at(0).song, songs.at(0));   // the queue keeps its songs as they came
        run.engine->calls.clear();
        queue->tapItem(1);
        queue->tapItem(5);
        PageRun::settle(200);
        QCOMPARE(run.engine->calls, QStringList());
        queue->tapItem(0);
        QTRY_COMPARE_WITH_TIMEOUT(run.playlist->ssong().name, QStringLiteral("t"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(run.engine->calls.contains(QStringLiteral("open ") + songs.at(0).audio.at(0).src), 10000);
    }

    // A song in the audio cache is saved from there, whatever its address answers now.
    void savedFromTheAudioCache()
    {
        const SongAudioSrc_c src = song("c", "a", svc.url(QStringLiteral("/media/missing"))).audio[0];
        const qint64 id = MyFileCacheManager_c::cacheIdOf(src);
        const QString folder = run.src->fileCacheManagers.audio().getCacheDirectory(id);
        QVERIFY(writeFile(folder + QStringLiteral("audio_hq.mp3"), media));
        dbWait(run.src->fileCacheManagers.audio().addUse(id, MySrc_c<MySrcInfo_c>(QString::number(id), MySrcInfo_c{MySrcType_e::LocalCacheId})));
        const std::optional<QString> saved = dbWait(run.src->saveAudioSrcToFile(src, musicFolder() + QStringLiteral("c.mp3")));
        QCOMPARE(saved, musicFolder() + QStringLiteral("c.mp3"));
        QCOMPARE(readAll(*saved), media);
        QVERIFY(svc.requests().isEmpty());
        // A LocalCacheId reference itself: the first "audio…" file of its folder.
        const std::optional<QString> byId = dbWait(run.src->saveAudioSrcToFile(
            SongAudioSrc_c(QString::number(id), SongAudioSrcInfo_c{.type = MySrcType_e::LocalCacheId}), musicFolder() + QStringLiteral("d.mp3")));
        QVERIFY(byId);
        QCOMPARE(readAll(*byId), media);
    }

    // Paused while the first of three items runs, the loop stops after it; the next start begins
    // with the following item when it succeeded, else with it again.
    void pauseDuringAnItem_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<State>("afterPause");
        QTest::addColumn<int>("resumeAt");
        QTest::addColumn<State>("atEnd");
        QTest::addRow("succeeds") << "/media/ok" << false << State::Success << 1 << State::Success;
        QTest::addRow("fails") << "/media/missing" << false << State::Wait << 0 << State::Faild;
        QTest::addRow("is ignored") << "/media/ok" << true << State::Wait << 0 << State::Ignore;
    }
    void pauseDuringAnItem()
    {
        QFETCH(QString, route);
        QFETCH(bool, existing);
        QFETCH(State, afterPause);
        QFETCH(int, resumeAt);
        QFETCH(State, atEnd);
        if (existing)
            QVERIFY(writeFile(musicFolder() + QStringLiteral("s0 - a.mp3"), "mine"));
        QList<int> started;
        connect(queue, &DownloadSrcController::itemStarted, this, [&](int i) {
            started << i;
            if (started.size() == 1)
                queue->pause();
        });
        queue->addDownloadSongList({song("s0", "a", svc.url(route)), song("s1", "a", svc.url(QStringLiteral("/media/ok"))),
                                    song("s2", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QCOMPARE(started, QList<int>{0});
        QCOMPARE(states(), (QList<State>{afterPause, State::Wait, State::Wait}));
        QCOMPARE(queue->index(), resumeAt);
        queue->start();
        QVERIFY(settled());
        QCOMPARE(started.mid(1).value(0), resumeAt);
        QCOMPARE(states(), (QList<State>{atEnd, State::Success, State::Success}));
        QCOMPARE(queue->index(), 3);
    }

    // Songs added while downloading are reached by the running loop; added while paused, the
    // queue starts again where it stood.
    void addingWhileDownloadingOrPaused()
    {
        QList<int> started;
        connect(queue, &DownloadSrcController::itemStarted, this, [&](int i) { started << i; });
        queue->addDownloadSongList({song("s0", "a", svc.url(QStringLiteral("/media/slow")))});
        QTRY_COMPARE_WITH_TIMEOUT(svc.requestsTo(QStringLiteral("/media/slow")).size(), 1, 10000);
        queue->addDownloadSongList({song("s1", "a", svc.url(QStringLiteral("/media/ok"))), song("s2", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QCOMPARE(started, (QList<int>{0, 1, 2}));   // one loop, in order
        QCOMPARE(states(), (QList<State>{State::Success, State::Success, State::Success}));
        QCOMPARE(added, (QStringList{"已添加下载1首", "已添加下载2首"}));
        queue->addDownloadSongList({song("s3", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QCOMPARE(started, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(states().last(), State::Success);
        QCOMPARE(svc.requests().size(), 4);   // nothing fetched twice
    }

    // A start while a paused loop still finishes its item joins that loop.
    void startWhileAPausedLoopFinishes()
    {
        QList<int> started;
        connect(queue, &DownloadSrcController::itemStarted, this, [&](int i) { started << i; });
        queue->addDownloadSongList({song("s0", "a", svc.url(QStringLiteral("/media/slow"))), song("s1", "a", svc.url(QStringLiteral("/media/ok")))});
        QTRY_COMPARE_WITH_TIMEOUT(svc.requestsTo(QStringLiteral("/media/slow")).size(), 1, 10000);
        queue->pause();
        queue->start();
        QVERIFY(queue->isLoopRunning());
        QVERIFY(settled());
        QCOMPARE(started, (QList<int>{0, 1}));
        QCOMPARE(states(), (QList<State>{State::Success, State::Success}));
        QCOMPARE(svc.requests().size(), 2);
    }

    void startAfterTheEnd()
    {
        queue->addDownloadSongList({song("s0", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QSignalSpy state(queue, &DownloadSrcController::stateChanged);
        QSignalSpy started(queue, &DownloadSrcController::itemStarted);
        QList<bool> seen;
        connect(queue, &DownloadSrcController::stateChanged, this, [&] { seen << queue->isDownloading(); });
        queue->start();
        QVERIFY(settled());
        QCOMPARE(seen, (QList<bool>{true, false}));
        QCOMPARE(started.size(), 0);
        QCOMPARE(queue->index(), 1);
    }

    // A clear while an item runs: the finishing loop leaves the emptied queue untouched, and songs
    // added after the clear are worked on once, from the start.
    void clearWhileAnItemRuns()
    {
        queue->addDownloadSongList({song("s0", "a", svc.url(QStringLiteral("/media/slow"))), song("s1", "a", svc.url(QStringLiteral("/media/ok")))});
        QTRY_COMPARE_WITH_TIMEOUT(svc.requestsTo(QStringLiteral("/media/slow")).size(), 1, 10000);
        queue->clearUploadList();
        QSignalSpy itemStates(queue, &DownloadSrcController::itemStateChanged);
        QSignalSpy index(queue, &DownloadSrcController::indexChanged);
        QVERIFY(settled());
        QTest::qWait(900);   // the slow answer has come and gone
        QCOMPARE(queue->count(), 0);
        QCOMPARE(queue->index(), -1);
        QVERIFY(!queue->isDownloading());
        QCOMPARE(itemStates.size(), 0);
        QCOMPARE(index.size(), 0);

        queue->addDownloadSongList({song("s2", "a", svc.url(QStringLiteral("/media/slow")))});
        QTRY_COMPARE_WITH_TIMEOUT(svc.requestsTo(QStringLiteral("/media/slow")).size(), 2, 10000);
        queue->clearUploadList();
        queue->addDownloadSongList({song("s3", "a", svc.url(QStringLiteral("/media/ok")))});
        QVERIFY(settled());
        QCOMPARE(states(), QList<State>{State::Success});
        QCOMPARE(queue->index(), 1);
        QCOMPARE(svc.requestsTo(QStringLiteral("/media/ok")).size(), 1);
    }

    // Without a page hook the added songs are announced by a snack bar whose "查看" leads to the
    // download page; the lists reach the queue through the list kit's download hook.
    void addedSnackBarAndListHook()
    {
        queue->env.showAdded = nullptr;
        QVERIFY(MyDownloadQueue_i::instance());
        MyDownloadQueue_i::instance()->addDownloadSongList({song("b", "a", "BV1xx411c7mD", MySrcType_e::Bili)});
        QCOMPARE(queue->count(), 1);
        MySnackBar_c *bar = MyPopup::instance()->snackBars()->current();
        QVERIFY(bar);
        QCOMPARE(bar->title(), QStringLiteral("已添加下载1首"));
        QCOMPARE(bar->content(), QString());
        QCOMPARE(bar->buttonText(), QStringLiteral("查看"));
        QVERIFY(settled());
        bar->close();
    }

    // "下载位置" opens the folder only when it is one.
    void openMusicFolder()
    {
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        queue->openMusicFolder();
        QCOMPARE(lastToast(), QStringLiteral("下载位置不存在"));
        QVERIFY(sink.opened.isEmpty());
        QVERIFY(QDir().mkpath(musicFolder()));
        queue->openMusicFolder();
        QTRY_COMPARE(sink.opened.size(), 1);
        QCOMPARE(QDir::cleanPath(sink.opened.first().toLocalFile()), QDir::cleanPath(musicFolder()));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};

QTEST_MAIN(TestDownloadQueue)
#include "tst_downloadqueue.moc"
