// The WebDAV upload queue and the upload sheet's state against a real Apache
// (tests/support/with-webdav.sh), over a real database in the temporary documents folder: the
// songs uploaded, paused, cancelled or refused by a full share, and the folder's song-info file
// kept in step, also when the server turns the sheet's connection check away once.
#include "DataBaseStore.h"
#include "FakeSockets.h"
#include "GlobalStore.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "WebdavBottomSheet.h"
#include "WebdavStore.h"
#include "WebdavTestSupport.h"
#include "WebdavUploadController.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWebdavUpload : public QObject {
    Q_OBJECT

    WebdavStore *store = nullptr;

private slots:
    void initTestCase()
    {
        if (env("TESSELO_WEBDAV_HTTP").isEmpty())
            QSKIP("needs with-webdav.sh (apache2)");
        openDatabase();
        MyStoreRegistry::put(new GlobalStore());
        store = MyStoreRegistry::put(new WebdavStore());
        store->onInit();
    }

    void cleanupTestCase()
    {
        if (MyStoreRegistry::has<DataBaseStore>())
            GlobalStore::database_s()->onClose();
    }

    void init() { store->clearCache(); }

    void queue_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("pauseMidway");
        QTest::addColumn<QList<int>>("states");   // WebdavUploadItemState_e of each item at the end
        const int success = int(WebdavUploadItemState_e::Success), faild = int(WebdavUploadItemState_e::Faild);
        QTest::addRow("two songs, one not a local file") << "/queue/" << false << QList<int>{success, faild, success};
        QTest::addRow("a pause mid-PUT, then on") << "/queue-pause/" << true << QList<int>{success, faild, success};
        QTest::addRow("a full share: 507") << "/full/" << false << QList<int>{faild, faild, faild};
    }
    void queue()
    {
        QFETCH(QString, folder);
        QFETCH(bool, pauseMidway);
        QFETCH(QList<int>, states);
        QTemporaryDir tmp;
        const auto local = [&](const QString &name, int mib) {
            writeFile(tmp.filePath(name), QByteArray(mib * 1024 * 1024, 'm'));
            SongAudioSrcInfo_c info;
            info.type = MySrcType_e::Local;
            SongEntity_c song{.sid = 5, .name = name, .artist = u"人"_s};
            song.audio = {SongAudioSrc_c(tmp.filePath(name), info)};
            return song;
        };
        SongEntity_c link{.sid = 6, .name = u"link"_s};
        SongAudioSrcInfo_c linkInfo;
        linkInfo.type = MySrcType_e::UrlLink;
        link.audio = {SongAudioSrc_c(u"http://127.0.0.1:9/x.mp3"_s, linkInfo)};
        const SongEntity_c big = local(u"大 歌.mp3"_s, 24), small = local(u"#2.mp3"_s, 1);

        int loopEnds = 0;
        QList<MyDirEntity_c> uploaded;
        WebdavUploadController_c queue(
            folder, [&](WebdavUploadController_c *) { ++loopEnds; },
            [&](WebdavUploadEntity_c, MyDirEntity_c entry) -> QCoro::Task<> {
                uploaded << entry;
                co_return;
            },
            share(u"/basic"_s));
        queue.addUploadSongList({big, link});
        queue.addUploadSongList({small, big});   // the same file again is not queued
        QCOMPARE(queue.count(), 3);
        bool paused = false;
        queue.onItemProgress = [&](int index, double p, double) {
            if (pauseMidway && !paused && index == 0 && p > 40 && p < 90) {
                paused = true;
                queue.pause();
            }
        };
        queue.start();
        if (pauseMidway) {
            QTRY_VERIFY_WITH_TIMEOUT(paused && loopEnds == 1, 60000);
            QCOMPARE(queue.uploadState(), WebdavUploadState_e::Pause);
            QCOMPARE(queue.currentIndex(), 0);
            QCOMPARE(queue.uploadList().at(0).itemState, WebdavUploadItemState_e::Wait);
            QVERIFY(uploaded.isEmpty());
            queue.start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(queue.uploadState(), WebdavUploadState_e::Stop, 60000);
        QList<int> ended;
        for (const WebdavUploadEntity_c &item : queue.uploadList())
            ended << int(item.itemState);
        QCOMPARE(ended, states);
        QCOMPARE(loopEnds, pauseMidway ? 2 : 1);
        if (folder == u"/full/"_s) {
            QVERIFY(uploaded.isEmpty());
            return;
        }
        QCOMPARE(uploaded.size(), 2);
        const QString dir = env("TESSELO_WEBDAV_ROOT") + u"/basic"_s + folder;
        QCOMPARE(QFileInfo(dir + u"大 歌.mp3"_s).size(), 24 * 1024 * 1024);
        QCOMPARE(QFileInfo(dir + u"#2.mp3"_s).size(), 1024 * 1024);
        const SongEntity_c song = *uploaded.first().song();
        QCOMPARE(song.type, 110);
        QCOMPARE(song.audio.first().info.size, 24 * 1024 * 1024);
        QCOMPARE(song.audio.first().info.hash_md5->size(), 32);
        QCOMPARE(WebdavSrc_c::fromString(song.audio.first().src).info.path, folder + u"大 歌.mp3"_s);
        QCOMPARE(song.lyric.src, u"-1"_s);   // no lyric
    }

    // The upload sheet's state: each end of a run rewrites the folder's song-info file and tells
    // the browser; "全部取消" ends on "已取消上传"; a run in which songs failed (their files are
    // gone) says how many.
    void uploadSheet_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("infoNames");
        QTest::addRow("finished") << false << QStringList() << u"已全部完成上传"_s
                                  << QStringList{u"先前的"_s, u"一.mp3"_s, u"二.mp3"_s};
        QTest::addRow("cancelled") << true << QStringList() << u"已取消上传"_s << QStringList{u"先前的"_s};
        QTest::addRow("every song failed") << false << QStringList{u"一.mp3"_s, u"二.mp3"_s} << u"上传结束（2首上传失败）"_s
                                           << QStringList{u"先前的"_s};
        QTest::addRow("one song failed") << false << QStringList{u"一.mp3"_s} << u"上传结束（1首上传失败）"_s
                                         << QStringList{u"先前的"_s, u"二.mp3"_s};
    }
    void uploadSheet()
    {
        QFETCH(bool, cancel);
        QFETCH(QStringList, missing);
        QFETCH(QString, status);
        QFETCH(QStringList, infoNames);
        QTemporaryDir tmp;
        QList<SongEntity_c> songs;
        for (const QString &name : {u"一.mp3"_s, u"二.mp3"_s}) {
            if (!missing.contains(name))
                writeFile(tmp.filePath(name), QByteArray(cancel ? 16 * 1024 * 1024 : 4096, 's'));
            SongAudioSrcInfo_c info;
            info.type = MySrcType_e::Local;
            SongEntity_c song{.sid = 1, .name = name};
            song.audio = {SongAudioSrc_c(tmp.filePath(name), info)};
            songs << song;
        }
        const QString folder = u"/sheet-%1/"_s.arg(QTest::currentDataTag()).replace(u' ', u'-');
        SongEntity_c before{.sid = 2, .name = u"先前的"_s};
        int ends = 0;
        WebdavUploadSheetCtrl sheet(share(u"/basic"_s), folder, {before}, [&] { ++ends; });
        sheet.queue()->addUploadSongList(songs);
        sheet.queue()->onItemProgress = [&](int, double p, double) {
            if (cancel && p > 40 && sheet.queue()->uploadState() == WebdavUploadState_e::Uploading)
                sheet.cancelAll();
        };
        sheet.start();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.queue()->uploadState(), WebdavUploadState_e::Stop, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 20000);
        QCOMPARE(sheet.statusText(), u"请保持应用前台运行上传，等待上传完成\n"_s + status + u'\n');
        const std::optional<QList<SongEntity_c>> info = QCoro::waitFor(store->tryReadSongsInfo(share(u"/basic"_s), folder));
        QVERIFY(info);
        QStringList names;
        for (const SongEntity_c &song : *info)
            names << song.name;
        QCOMPARE(names, infoNames);
    }

    // The upload sheet reads the folder's song-info file first. When the server turns the
    // connection check away once (a 503), the file is not known to be missing: nothing is
    // uploaded or written and its songs stay. The next try, answered, keeps them and adds the
    // new song.
    void uploadAfterRefusedCheck()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(u"新 歌.mp3"_s), QByteArray(4096, 'n'));
        SongAudioSrcInfo_c local;
        local.type = MySrcType_e::Local;
        SongEntity_c picked{.sid = 3, .name = u"新 歌"_s};
        picked.audio = {SongAudioSrc_c(tmp.filePath(u"新 歌.mp3"_s), local)};
        WebdavBottomSheet::setSelectLocalSongs([picked]() -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
            co_return QList<SongEntity_c>{picked};
        });
        const QString folder = u"/refused once/"_s;
        QVERIFY(QCoro::waitFor(store->setWebdavSongsInfo(
            share(u"/basic"_s), folder, {SongEntity_c{.sid = 1, .name = u"先前 一"_s}, SongEntity_c{.sid = 2, .name = u"先前 二"_s}})));
        const auto infoNames = [&] {
            QStringList out;
            for (const SongEntity_c &song : QCoro::waitFor(store->tryReadSongsInfo(share(u"/basic"_s), folder)).value_or(QList<SongEntity_c>()))
                out << song.name;
            return out.join(u", "_s);
        };
        QCOMPARE(infoNames(), u"先前 一, 先前 二"_s);

        // The connection reaches the share through a proxy that turns the next request away.
        RefusingProxy proxy(quint16(QUrl(env("TESSELO_WEBDAV_HTTP")).port()));
        WebdavEntity_c w = share(u"/basic"_s);
        w.link = proxy.url(u"/basic"_s);
        QObject watching;
        auto popups = std::make_shared<QStringList>();
        connect(MyPopup::instance(), &MyPopup::changed, &watching, [popups] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                *popups << MyPopup::instance()->text();
        });
        // One upload into the folder: its answer, and the song-info writes that end its runs.
        struct Attempt {
            std::optional<bool> started;
            int ends = 0;
        };
        const auto upload = [&] {
            auto attempt = std::make_shared<Attempt>();
            myDetach([](WebdavEntity_c c, QString dir, std::shared_ptr<Attempt> a) -> QCoro::Task<> {
                // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
                std::function<void()> onEnd = [a] { ++a->ends; };
                a->started = co_await WebdavBottomSheet::uploadWebdavSong(c, dir, std::move(onEnd));
            }(w, folder, attempt),
                     u"upload"_s, WebdavStore::mylog());
            return attempt;
        };
        store->clearCache();
        proxy.refuseNext(1);
        const auto refused = upload();
        // Refused: the answer is no at once. Started anyway, the run ends with the file written.
        QTRY_VERIFY_WITH_TIMEOUT((refused->started && !*refused->started) || refused->ends > 0, 60000);
        QCOMPARE(proxy.refused(), 1);
        QCOMPARE(infoNames(), u"先前 一, 先前 二"_s);
        QCOMPARE(refused->started, std::optional<bool>(false));
        QVERIFY2(popups->contains(u"该文件夹的歌曲信息读取失败，未开始上传"_s), qPrintable(popups->join(u", "_s)));
        QVERIFY(!QFileInfo::exists(env("TESSELO_WEBDAV_ROOT") + u"/basic"_s + folder + u"新 歌.mp3"_s));

        // Answered this time: the earlier songs and the new one.
        const auto answered = upload();
        QTRY_VERIFY_WITH_TIMEOUT(answered->started && answered->ends == 1, 60000);
        QVERIFY(*answered->started);
        QCOMPARE(infoNames(), u"先前 一, 先前 二, 新 歌"_s);
        QVERIFY(QFileInfo::exists(env("TESSELO_WEBDAV_ROOT") + u"/basic"_s + folder + u"新 歌.mp3"_s));
        QCOMPARE(proxy.refused(), 1);
        WebdavBottomSheet::setSelectLocalSongs({});
        store->clearCache();
    }
};

QTEST_GUILESS_MAIN(TestWebdavUpload)
#include "tst_webdavupload.moc"
