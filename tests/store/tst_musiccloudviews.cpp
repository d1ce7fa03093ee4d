// The music-cloud views in the application frame, in a real window over the real stores and the
// fake cloud on 127.0.0.1: the page shows the empty view and then the folder's rows (list and
// grid), two songs uploaded through the queue show their progress in the sheet and then
// " 已完成 " and two more rows, the editor page and the search and local-song sheets open. With
// TESSELO_SHOTS set to a folder, each view leaves screenshots there in a light and a night theme.
#include "FakeCloud.h"
#include "FakeCos.h"
#include "GlobalStore.h"
#include "MusicCloudListCtrl.h"
#include "MusicCloudPageCtrl.h"
#include "MusicCloudUploadController.h"
#include "MusicCloudUploadFlow.h"
#include "MyApp.h"
#include "MyNet_c.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PluginsCloud.h"
#include "ProgramStart.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// initTestCase registers this token with the fake cloud for user 7 and later hands the same text
// to the client, so both sides must read it from here for the uploads to land in the folder that
// folderNames(7) looks up.
const QString token = u"cloud-view-token"_s;

// Creates the folder first, since QFile does not make missing folders, and returns an empty string
// when the file cannot be opened.
QString writeSong(const QString &name, qint64 size, char seed)
{
    const QString path = QDir::homePath() + u"/music/"_s + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // Two seeds give two different contents: the seed fills the block, and every 89th byte is
    // overwritten with a value that depends on its position and the seed.
    QByteArray block(64 * 1024, seed);
    for (int i = 0; i < block.size(); i += 89)
        block[i] = char(i * 17 + seed);
    // The last write is cut to what is left: a size of 100000 writes 65536 and then 34464 bytes,
    // while the 3 MiB songs here are exactly 48 whole blocks.
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return QFileInfo(path).absoluteFilePath();
}

// Builds the entity the upload queue takes, with one local audio source. Name and artist are set
// on the song and again in its info; songs made here share sid 1 and differ in name and path.
SongEntity_c localSong(const QString &name, const QString &path)
{
    SongAudioSrc_c src(path);
    src.info.type = MySrcType_e::Local;
    SongEntity_c s{.sid = 1, .name = name, .artist = u"生成的歌手"_s, .type = 101};
    s.info.name = name;
    s.info.artist = s.artist;
    s.audio = {src};
    return s;
}

} // namespace

// Both tests drive one running program, and Qt Test calls the slots in the order they are
// declared. otherViews expects the two rows that uploadTwoSongs left in the cloud, so their order
// must stay.
class TestMusicCloudViews : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> m_svc;
    // The fake storage and the fake cloud are built on m_svc, so the service is declared before
    // them. Members are destroyed in reverse order: the application goes first, then the engine,
    // and the service last.
    std::unique_ptr<FakeCos> m_cos;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    // Borrowed from the engine's root objects, so it must not be used once m_engine is gone.
    QQuickWindow *m_view = nullptr;

    QQuickItem *root() { return m_view->contentItem(); }
    // Walks the visual tree through childItems, because an item shown inside another need not be
    // its QObject child. A parent is added before its own descendants, which gives find its order.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // Goes through the matches from the last to the first, so among visible items of the same name
    // the one latest in the tree wins. Null when none is visible; the QTRY checks rely on that to
    // keep polling, and they look the item up again on each try instead of holding a pointer.
    QQuickItem *find(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(root(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    // A route stack that is not found counts as not settled, so a wait goes on instead of passing
    // too early.
    bool settled()
    {
        QObject *stack = m_view->findChild<QObject *>(QStringLiteral("routeStack"));
        return stack && !stack->property("busy").toBool();
    }
    // Waits (at most 20 s) until the window has drawn nothing for a second.
    bool settle()
    {
        for (int i = 0; i < 20; ++i) {
            // A new spy in each round counts the frames of that second alone; one quiet round is
            // enough to return true.
            QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
            QTest::qWait(1000);
            if (frames.isEmpty())
                return true;
        }
        return false;
    }
    // Returns before it touches the theme when no folder is set, so an ordinary run skips the
    // waits too. With both themes, "editor" becomes editor-light.png and editor-night.png; with
    // one, the name stays as it is.
    void shot(const QString &name, bool bothThemes = true)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        ThemeStore *theme = GlobalStore::theme_s();
        if (!bothThemes) {
            QTest::qWait(300);
            m_view->grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
            return;
        }
        for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
            theme->setUseModel(model);
            settle();
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
        }
        // Back to light, so that the following steps and the single-theme pictures start from the
        // same look.
        theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    // Null while no cloud page is visible or its property holds no such controller. It is read
    // afresh on each call, so a reopened page gives its own controller.
    MusicCloudPageCtrl *pageCtrl()
    {
        QQuickItem *page = find(QStringLiteral("musicCloudPage"));
        return page ? qobject_cast<MusicCloudPageCtrl *>(page->property("pageCtrl").value<QObject *>()) : nullptr;
    }
    // The route's task is detached and the result is watched from outside. The first wait must
    // come before the second, which uses pageCtrl() without a null check; the second lasts until
    // the store has left its loading placeholders.
    void openPage()
    {
        myDetach(MyRoute_c::toNamed(QStringLiteral("/plugins/cloud")), QStringLiteral("open the cloud page"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && pageCtrl(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!pageCtrl()->store()->isAllShimmer(), 20000);
    }

private slots:
    void initTestCase()
    {
        // Messages of the QML engine about a document begin with its address, so this pattern
        // turns them into failures and lets other warnings pass.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        m_svc = std::make_unique<FakeService>();
        m_cos = std::make_unique<FakeCos>(*m_svc);
        m_cloud = std::make_unique<FakeCloud>(m_svc.get());
        m_cloud->addUser(token, 7);
        // The address has to be in the environment before the program starts, because the service
        // defaults are taken from it.
        qputenv("TESSELO_SERVICE_URL", (m_svc->base() + u'/').toUtf8());
        startAgreedProgram(m_engine, m_app);
        // A failed check inside the helper returns from the helper alone, so the set-up stops here
        // before it asks for a root object that may not exist.
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // A fixed answer keeps the desktop's own dark mode out of the run.
        GlobalStore::theme_s()->setSystemDarkSource([] { return false; });
        GlobalStore::theme_s()->setUseModel(MyThemeUseModel_e::Light);
        MyNet_c::to()->setJwtUser(token);
        // A fixed size keeps the pictures comparable. The window system may apply it later, hence
        // the polling comparison.
        m_view->resize(540, 960);
        QTRY_COMPARE(int(root()->width()), 540);
    }
    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }

    // An empty cloud shows "空空如也~" and "上传歌曲"; two uploaded songs show their progress in
    // the sheet, then " 已完成 ", and the page lists them.
    void uploadTwoSongs()
    {
        openPage();
        QTRY_VERIFY(find(QStringLiteral("musicCloudEmpty")));
        QVERIFY(find(QStringLiteral("musicCloudEmptyUpload")));
        shot(u"page-empty"_s);

        const QList<SongEntity_c> songs{localSong(u"生成的歌 一"_s, writeSong(u"one.mp3"_s, 3 * 1024 * 1024, '1')),
                                        localSong(u"生成的歌 二"_s, writeSong(u"two.mp3"_s, 3 * 1024 * 1024, '2'))};
        // One 3 MiB song then needs about three seconds, long enough for the polls below to see
        // the progress between start and end.
        m_cloud->storage().throttleBytesPerSecond = 1024 * 1024;   // an upload lasts seconds
        PluginsCloud *cloud = PluginsCloud::to();
        QVERIFY(cloud && cloud->rootDir());
        QVERIFY(MusicCloudUploadFlow::queueSongs(songs));
        std::shared_ptr<MusicCloudUploadController_c> queue = cloud->uploadController();
        QVERIFY(queue);
        // The sheet is open before the queue starts, so the progress is seen from its beginning.
        myDetach(cloud->showUploadList(), QStringLiteral("upload sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadSheet")), 10000);
        queue->start();
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadProgress")), 30000);
        // Waiting for a text other than "0.0 %" proves that the number moves, not just that the
        // label exists. The first find guards the second against null.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadPercent"))
                                     && find(QStringLiteral("musicCloudUploadPercent"))->property("text").toString() != u"0.0 %"_s,
                                 30000);
        // One theme without settle(): waiting for a still window could outlast the upload.
        shot(u"upload-sheet-mid"_s, false);
        // Progress has been seen by now, so Stop means that the queue has ended, not that it has
        // yet to begin.
        QTRY_VERIFY_WITH_TIMEOUT(queue->uploadState() == MusicCloudUploadState_e::Stop, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadDone")), 10000);
        QCOMPARE(queue->successNum(), 2);
        m_cloud->storage().throttleBytesPerSecond = 0;
        shot(u"upload-sheet-done"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        QTRY_COMPARE_WITH_TIMEOUT(pageCtrl()->store()->count(), 2, 20000);
        // The page's count is matched by what the service itself holds for user 7.
        QCOMPARE(m_cloud->folderNames(7).size(), 2);
        shot(u"page-list"_s);
    }

    // The grid layout (the user's list layout), the editor, and the search and local-song sheets.
    void otherViews()
    {
        // The page is closed before the layout changes, so the grid is checked on a page opened
        // under the new setting.
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        GlobalStore::setting_s()->setListLayoutType(MyListLayoutType_e::GridBox);
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(pageCtrl()->store()->count(), 2, 20000);
        QVERIFY(pageCtrl()->store()->isGrid());
        shot(u"page-grid"_s);
        GlobalStore::setting_s()->setListLayoutType(MyListLayoutType_e::ListBox);

        emit pageCtrl()->list()->searchRequested();
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudSearch")), 10000);
        shot(u"search-sheet"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());

        myDetach(MusicCloudUploadFlow::showSelectLocalSong(), QStringLiteral("local pick"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongSelectSheet")), 10000);
        shot(u"local-pick-sheet"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());

        // A copy of the row's entity goes into the route argument, so the editor does not depend
        // on the row.
        const MusicCloudFileEntity_c file = *pageCtrl()->store()->at(0).file;
        myDetach(MyRoute_c::toNamed(QStringLiteral("/plugins/cloud/editSong"), QVariant::fromValue(file)), QStringLiteral("editor"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("editMusicCloudSong")), 20000);
        shot(u"editor"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());
    }
};

// Creates an application with GUI support, which the real window needs.
QTEST_MAIN(TestMusicCloudViews)
#include "tst_musiccloudviews.moc"
