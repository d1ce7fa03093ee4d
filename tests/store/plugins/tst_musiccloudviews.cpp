// The music-cloud views in the application frame, in a real window over the real stores and the
// fake cloud on 127.0.0.1: the page shows the empty view and then the folder's rows (list and
// grid), two songs uploaded through the queue show their progress in the sheet and then
// " 已完成 " and two more rows, the editor page and the search and local-song sheets open; the
// music-cloud picker chooses files (several, one, none) and loads the folder itself when nobody
// did; a tap on a file whose bytes are only in the cloud plays it (heard on the null sink of
// with-pulse.sh) from the address the service signs. With TESSELO_SHOTS set to a folder, each view leaves screenshots there in a light and a
// night theme.
#include "FakeCloud.h"
#include "FakeCos.h"
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MusicCloudListCtrl.h"
#include "MusicCloudPageCtrl.h"
#include "MusicCloudSelectCtrl.h"
#include "MusicCloudUploadController.h"
#include "MusicCloudUploadFlow.h"
#include "MyApp.h"
#include "MyFrameViewTest.h"
#include "MyAudioPlayer.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MySoundRecorder.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "PluginsCloud.h"
#include "ProgramStart.h"
#include "SettingStore.h"
#include "SongBottomSheet.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString token = u"cloud-view-token"_s;

QString writeSong(const QString &name, qint64 size, char seed)
{
    const QString path = QDir::homePath() + u"/music/"_s + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray block(64 * 1024, seed);
    for (int i = 0; i < block.size(); i += 89)
        block[i] = char(i * 17 + seed);
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return QFileInfo(path).absoluteFilePath();
}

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

// What a picker opened by the test answered, once it closed.
struct Picked {
    bool done = false;
    std::optional<QList<SongEntity_c>> songs;
};

QCoro::Task<> pickInto(std::shared_ptr<Picked> picked, QCoro::Task<std::optional<QList<SongEntity_c>>> picking)
{
    picked->songs = co_await std::move(picking);
    picked->done = true;
}

QStringList namesOf(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

} // namespace

class TestMusicCloudViews : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> m_svc;
    std::unique_ptr<FakeCos> m_cos;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    QQuickWindow *m_view = nullptr;

    QQuickItem *root() { return m_view->contentItem(); }
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QQuickItem *find(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(root(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    bool settled()
    {
        QObject *stack = m_view->findChild<QObject *>(QStringLiteral("routeStack"));
        return stack && !stack->property("busy").toBool();
    }
    // Waits (at most 20 s) until the window has drawn nothing for a second.
    bool settle()
    {
        for (int i = 0; i < 20; ++i) {
            QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
            QTest::qWait(1000);
            if (frames.isEmpty())
                return true;
        }
        return false;
    }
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
        theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    // Waits until the named item stands still in the window, then clicks its centre.
    void click(const QString &name)
    {
        QPointF last(-1, -1);
        for (int i = 0; i < 300; ++i) {
            QTest::qWait(50);
            QQuickItem *target = find(name);
            if (!target)
                continue;
            const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            if (at == last && at.y() < m_view->height() && at.x() < m_view->width()) {
                QTest::mouseClick(m_view, Qt::LeftButton, {}, at.toPoint());
                return;
            }
            last = at;
        }
        QFAIL(qPrintable(u"not shown: "_s + name));
    }
    // The picker sheet shown now and its state (null while none is shown).
    MusicCloudSelectCtrl *picker()
    {
        QQuickItem *sheet = find(QStringLiteral("musicCloudSelectSheet"));
        return sheet ? qobject_cast<MusicCloudSelectCtrl *>(sheet->property("select").value<QObject *>()) : nullptr;
    }
    // The row of the picker's list holding the file of that song name, or -1.
    static int rowOf(MusicCloudSelectCtrl *select, const QString &songName)
    {
        for (int i = 0; i < select->store()->count(); ++i)
            if (select->store()->at(i).file && select->store()->at(i).file->info.name == songName)
                return i;
        return -1;
    }
    int rootDirReads() { return int(m_svc->requestsTo(u"/api/cloud/rootDir/get"_s).size()); }

    MusicCloudPageCtrl *pageCtrl()
    {
        QQuickItem *page = find(QStringLiteral("musicCloudPage"));
        return page ? qobject_cast<MusicCloudPageCtrl *>(page->property("pageCtrl").value<QObject *>()) : nullptr;
    }
    void openPage()
    {
        myDetach(MyRoute_c::toNamed(QStringLiteral("/plugins/cloud")), QStringLiteral("open the cloud page"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && pageCtrl(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!pageCtrl()->store()->isAllShimmer(), 20000);
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        m_svc = std::make_unique<FakeService>();
        m_cos = std::make_unique<FakeCos>(*m_svc);
        m_cloud = std::make_unique<FakeCloud>(m_svc.get());
        m_cloud->addUser(token, 7);
        qputenv("TESSELO_SERVICE_URL", (m_svc->base() + u'/').toUtf8());
        startAgreedProgram(m_engine, m_app);
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view, myWindowWaitMs));
        GlobalStore::theme_s()->setSystemDarkSource([] { return false; });
        GlobalStore::theme_s()->setUseModel(MyThemeUseModel_e::Light);
        MyNet_c::to()->setJwtUser(token);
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
        m_cloud->storage().throttleBytesPerSecond = 1024 * 1024;   // an upload lasts seconds
        PluginsCloud *cloud = PluginsCloud::to();
        QVERIFY(cloud && cloud->rootDir());
        QVERIFY(MusicCloudUploadFlow::queueSongs(songs));
        std::shared_ptr<MusicCloudUploadController_c> queue = cloud->uploadController();
        QVERIFY(queue);
        cloud->showUploadList();
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadSheet")), 10000);
        queue->start();
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadProgress")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadPercent"))
                                     && find(QStringLiteral("musicCloudUploadPercent"))->property("text").toString() != u"0.0 %"_s,
                                 30000);
        shot(u"upload-sheet-mid"_s);
        QTRY_VERIFY_WITH_TIMEOUT(queue->uploadState() == MusicCloudUploadState_e::Stop, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("musicCloudUploadDone")), 10000);
        QCOMPARE(queue->successNum(), 2);
        m_cloud->storage().throttleBytesPerSecond = 0;
        shot(u"upload-sheet-done"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        QTRY_COMPARE_WITH_TIMEOUT(pageCtrl()->store()->count(), 2, 20000);
        QCOMPARE(m_cloud->folderNames(7).size(), 2);
        shot(u"page-list"_s);
    }

    // The grid layout (the user's list layout), the editor, and the search and local-song sheets.
    void otherViews()
    {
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

        const MusicCloudFileEntity_c file = *pageCtrl()->store()->at(0).file;
        myDetach(MyRoute_c::toNamed(QStringLiteral("/plugins/cloud/editSong"), QVariant::fromValue(file)), QStringLiteral("editor"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("editMusicCloudSong")), 20000);
        // The cover a tap replaces: a square of half the view's shorter side.
        QQuickItem *cover = find(QStringLiteral("editCloudCover"));
        QVERIFY(cover && cover->width() > 100);
        QCOMPARE(cover->height(), cover->width());
        // Its "更换" bar stays on it, by night and by day.
        for (const MyThemeUseModel_e model : {MyThemeUseModel_e::Night, MyThemeUseModel_e::Light}) {
            GlobalStore::theme_s()->setUseModel(model);
            QTest::qWait(700);
            QCOMPARE(myview::barPaintsOutside(m_view, cover), 0);
        }
        shot(u"editor"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled());
    }

    // Several files through a playlist's add-music import (the dedup switch shown, the info
    // switch hidden), opened before anything read the folder: the shimmer stays 500 ms after the
    // reply; a tap, select all over everything and over a search, a folder row, the chosen
    // songs' sheet, the search sheet with the picker's hooks, then " 确定 ".
    void pickerSeveral()
    {
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        QVERIFY(!m_cloud->seedFile(7, writeSong(u"three.mp3"_s, 64 * 1024, '3'), u"Third Song"_s, u"Tester"_s).isEmpty());
        PluginsCloud::to()->clearRootDir();
        QElapsedTimer sinceRootDir;
        m_cloud->onRequest = [&sinceRootDir](const FakeRequest &r) {
            if (r.path == u"/api/cloud/rootDir/get"_s)
                sinceRootDir.start();
        };
        const int readsBefore = rootDirReads();

        auto dedup = std::make_shared<MyObj_c<bool>>(true);
        QVERIFY(SongPickers_c::musicCloud());
        auto picked = std::make_shared<Picked>();
        myDetach(pickInto(picked, SongPickers_c::musicCloud()(dedup)), QStringLiteral("cloud picker"));
        QTRY_VERIFY_WITH_TIMEOUT(picker(), 10000);
        MusicCloudSelectCtrl *select = picker();
        QTRY_VERIFY_WITH_TIMEOUT(sinceRootDir.isValid() && !select->store()->isAllShimmer(), 20000);
        QVERIFY2(sinceRootDir.elapsed() >= 500, qPrintable(QString::number(sinceRootDir.elapsed())));
        m_cloud->onRequest = nullptr;
        QCOMPARE(rootDirReads(), readsBefore + 1);
        QCOMPARE(select->store()->count(), 3);
        QVERIFY(select->multiple() && select->dedup());
        QVERIFY(find(u"dedupRow"_s) && !find(u"loadInfoRow"_s));
        QVERIFY(!find(u"musicCloudUpload"_s));
        QCOMPARE(select->list()->editOpenState(), int(MyListCtrlBtnState_e::Hide));

        // A tap on a row chooses its file and draws it selected; the position control finds it.
        const int third = rowOf(select, u"Third Song"_s);
        QVERIFY(third >= 0);
        select->list()->itemTap(third);
        QTRY_COMPARE(find(u"selectedCount"_s)->property("text").toString(), u"已选（1）"_s);
        QVERIFY(select->store()->isSelected(third));
        shot(u"select-sheet"_s);

        // " 全选 ": all three, the button then "取消全选"; over a search showing two, just those.
        click(u"selectAll"_s);
        QTRY_COMPARE(select->selectedCount(), 3);
        QTRY_COMPARE(find(u"selectAll"_s)->property("text").toString(), u"取消全选"_s);
        select->search(u"生成"_s);
        QCOMPARE(select->store()->count(), 2);
        QVERIFY(!select->allSelected());
        for (int i = 0; i < 2; ++i)
            QVERIFY(select->store()->isSelected(i));   // still chosen in the result
        click(u"selectAll"_s);
        QTRY_COMPARE(select->selectedCount(), 2);
        QCOMPARE(namesOf(select->selected()).contains(u"Third Song"_s), false);
        select->search(QString());
        QCOMPARE(select->store()->count(), 3);
        QVERIFY(!select->store()->isSelected(rowOf(select, u"Third Song"_s)));

        // A folder row cannot be chosen.
        QList<MusicCloudListItem_c> rows = select->store()->list();
        MusicCloudEntity_c folder;
        folder.name = u"子目录"_s;
        rows << MusicCloudListItem_c::ofDir(folder);
        select->store()->update_list(rows);
        select->list()->itemTap(3);
        QTRY_COMPARE(MyPopup::instance()->text(), u"不可选择这一项"_s);
        QCOMPARE(select->selectedCount(), 2);
        select->search(QString());

        // The chosen songs' sheet: "subtract" on one of its rows unchooses that file here too.
        click(u"selectedRow"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"selectedSongs"_s), 10000);
        const QStringList before = namesOf(select->selected());
        click(u"selectedSubtract"_s);
        QTRY_COMPARE(select->selectedCount(), 1);
        const QString kept = select->selected().constFirst().name;
        QVERIFY(before.contains(kept));
        for (const QString &name : before)
            QCOMPARE(select->store()->isSelected(rowOf(select, name)), name == kept);
        shot(u"select-chosen-sheet"_s, false);
        MyRoute_c::back();
        QTRY_VERIFY(settled() && picker());

        // The list's "搜索": its results choose through the picker and draw its choice.
        emit select->list()->searchRequested();
        QTRY_VERIFY_WITH_TIMEOUT(find(u"musicCloudSearch"_s), 10000);
        auto *results = qobject_cast<MusicCloudListCtrl *>(
            find(u"musicCloudSearchResults"_s)->property("listCtrl").value<QObject *>());
        QVERIFY(results);
        QCOMPARE(results->store()->count(), 3);
        const int inResults = 0;
        const bool wasChosen = results->store()->isSelected(inResults);
        results->itemTap(inResults);
        QTRY_COMPARE(results->store()->isSelected(inResults), !wasChosen);
        QCOMPARE(select->selectedCount(), wasChosen ? 0 : 2);
        if (select->selectedCount() == 0)
            select->list()->itemTap(rowOf(select, u"Third Song"_s));
        MyRoute_c::back();
        QTRY_VERIFY(settled() && picker());

        // " 确定 ": the chosen songs, the dedup switch written to its holder; the import adds them.
        const QStringList chosen = namesOf(select->selected());
        select->setDedup(false);
        click(u"selectConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(picked->done, 10000);
        QVERIFY(!picker());
        QCOMPARE(namesOf(picked->songs.value()), chosen);
        QCOMPARE(dedup->value, std::optional<bool>(false));
        for (const SongEntity_c &song : *picked->songs) {
            QCOMPARE(song.audio.constFirst().info.type, MySrcType_e::MyId);
            QCOMPARE(song.audio.constFirst().src.size(), 73);
        }
    }

    // One file, the folder held: rows at once without a request. A start song naming a file
    // draws it chosen and comes back unchanged; A then B answers B; A twice leaves nothing
    // ("请选择歌曲"); cancelling answers none and leaves the holders.
    void pickerOne()
    {
        QVERIFY(PluginsCloud::to()->hasRootDir());
        const int readsBefore = rootDirReads();
        const std::optional<QList<MusicCloudListItem_c>> rows = PluginsCloud::to()->rootRows();
        QVERIFY(rows && rows->size() == 3);
        SongEntity_c start{.sid = 5, .name = u"我改过名字"_s, .type = 101};
        start.audio = {SongAudioSrc_c(rows->at(1).file->fileNameId)};   // only the value names the file
        auto loadInfo = std::make_shared<MyObj_c<bool>>(false);
        auto dedup = std::make_shared<MyObj_c<bool>>(true);

        const auto open = [&](QList<SongEntity_c> startSongs) {
            SongSelectOptions_c o;
            o.reDoLoadInfo = loadInfo;
            o.reDoDedup = dedup;
            o.startSongs = std::move(startSongs);
            auto picked = std::make_shared<Picked>();
            myDetach(pickInto(picked, PluginBottomSheet::showSelectMusicCloudSong(std::move(o))), QStringLiteral("cloud picker"));
            return picked;
        };

        std::shared_ptr<Picked> picked = open({start});
        QTRY_VERIFY_WITH_TIMEOUT(picker() && picker()->store()->count() == 3, 10000);
        MusicCloudSelectCtrl *select = picker();
        QVERIFY(!select->store()->isAllShimmer());
        QCOMPARE(rootDirReads(), readsBefore);
        QVERIFY(find(u"loadInfoRow"_s) && !find(u"dedupRow"_s) && !find(u"selectedRow"_s));
        QVERIFY(select->store()->isSelected(1));
        select->setLoadInfo(true);
        select->setDedup(false);
        click(u"selectConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(picked->done, 10000);
        QCOMPARE(picked->songs, std::optional<QList<SongEntity_c>>(QList<SongEntity_c>{start}));
        QCOMPARE(loadInfo->value, std::optional<bool>(true));
        QCOMPARE(dedup->value, std::optional<bool>(false));   // written although its row was hidden

        picked = open({start});
        QTRY_VERIFY_WITH_TIMEOUT(picker() && picker()->store()->count() == 3, 10000);
        select = picker();
        select->list()->itemTap(1);   // un-chooses the start song
        QCOMPARE(select->selectedCount(), 0);
        select->list()->itemTap(0);
        select->list()->itemTap(0);
        click(u"selectConfirm"_s);
        QTRY_COMPARE(MyPopup::instance()->text(), u"请选择歌曲"_s);
        QVERIFY(picker() && !picked->done);
        select->position();
        QCOMPARE(MyPopup::instance()->text(), u"还没有选择歌曲"_s);
        select->list()->itemTap(0);
        select->list()->itemTap(2);
        QCOMPARE(select->selectedCount(), 1);
        QVERIFY(select->store()->isSelected(2) && !select->store()->isSelected(0));
        shot(u"select-sheet-one"_s);
        select->setLoadInfo(false);
        click(u"selectCancel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(picked->done, 10000);
        QCOMPARE(picked->songs, std::nullopt);
        QCOMPARE(loadInfo->value, std::optional<bool>(true));

        picked = open({});
        QTRY_VERIFY_WITH_TIMEOUT(picker() && picker()->store()->count() == 3, 10000);
        select = picker();
        select->list()->itemTap(0);
        select->list()->itemTap(2);
        click(u"selectConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(picked->done, 10000);
        QCOMPARE(picked->songs.value().size(), 1);
        QCOMPARE(picked->songs->constFirst(), rows->at(2).toSong().value());
    }

    // Without a folder the service gives: the shimmer ends, the empty view shows and the search
    // finds nothing.
    void pickerWithoutFolder()
    {
        PluginsCloud::to()->clearRootDir();
        m_cloud->failWith(5000, u"/api/cloud/rootDir/get"_s);
        auto picked = std::make_shared<Picked>();
        myDetach(pickInto(picked, PluginBottomSheet::showSelectMusicCloudSong({})), QStringLiteral("cloud picker"));
        QTRY_VERIFY_WITH_TIMEOUT(picker(), 10000);
        MusicCloudSelectCtrl *select = picker();
        QTRY_VERIFY_WITH_TIMEOUT(!select->store()->isAllShimmer(), 20000);
        QTRY_VERIFY(find(u"musicCloudEmpty"_s));
        select->search(QString());
        QCOMPARE(select->store()->count(), 0);
        m_cloud->failWith(std::nullopt, u"/api/cloud/rootDir/get"_s);
        MyRoute_c::back();   // closed without a choice
        QTRY_VERIFY_WITH_TIMEOUT(picked->done, 10000);
        QCOMPARE(picked->songs, std::nullopt);
    }

    // A file this machine does not have: a tap on its row asks the service for its address
    // ("download/geturl") and plays it from the storage, read by ranges; its row is drawn playing.
    void playCloudFile()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs with-pulse.sh");
        const QString tone = QDir::tempPath() + u"/cloud-tone.flac"_s;
        QProcess ff;
        ff.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=660:sample_rate=44100:duration=20"_s, tone});
        if (!ff.waitForStarted(10000))
            QSKIP("ffmpeg is not installed");
        QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
        const QString name = m_cloud->seedFile(7, tone, u"云端的歌"_s, u"Tester"_s);
        QVERIFY(!name.isEmpty());
        QVERIFY(QFile::remove(tone));
        m_cloud->storage().resetCounts();
        const qsizetype asked = m_svc->requestsTo(u"/api/proxy/cloud/download/geturl"_s).size();

        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(pageCtrl()->store()->count(), 4, 20000);
        int row = -1;
        for (int i = 0; i < pageCtrl()->store()->count(); ++i)
            if (pageCtrl()->store()->at(i).file && pageCtrl()->store()->at(i).file->fileNameId == name)
                row = i;
        QVERIFY(row >= 0);
        pageCtrl()->list()->itemTap(row);

        PlaylistStore *queue = GlobalStore::playlist_s();
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, u"云端的歌"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 300, 20000);
        MySoundRecorder recorder(QDir::tempPath() + u"/heard.raw"_s);
        QTest::qWait(1500);
        const MyHeard heard = recorder.stop();
        QVERIFY2(qAbs(heard.frequency - 660) < 60, qPrintable(QString::number(heard.frequency)));

        const QList<FakeRequest> addresses = m_svc->requestsTo(u"/api/proxy/cloud/download/geturl"_s);
        QVERIFY(addresses.size() > asked);
        QCOMPARE(addresses.constLast().query.queryItemValue(u"name"_s), name);
        QVERIFY(m_cloud->storage().gets >= 1);
        QVERIFY(std::any_of(m_cloud->storage().lastRanges.cbegin(), m_cloud->storage().lastRanges.cend(),
                            [](const QByteArray &range) { return range.startsWith("bytes="); }));
        QTRY_VERIFY(pageCtrl()->store()->isSelected(row));
        shot(u"page-playing"_s, false);
        // In the grid the playing cell's square is smaller: its picture shrinks with it and stays
        // above the name.
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        GlobalStore::setting_s()->setListLayoutType(MyListLayoutType_e::GridBox);
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(pageCtrl()->store()->count(), 4, 20000);
        QVERIFY(pageCtrl()->store()->isGrid());
        for (int i = 0; i < pageCtrl()->store()->count(); ++i)
            if (pageCtrl()->store()->at(i).file && pageCtrl()->store()->at(i).file->fileNameId == name)
                row = i;
        QTRY_VERIFY(pageCtrl()->store()->isSelected(row));
        QTRY_VERIFY(find(QStringLiteral("musicCloudNoCover")));
        QList<QQuickItem *> pictures;
        collect(root(), QStringLiteral("musicCloudNoCover"), pictures);
        int shown = 0;
        for (QQuickItem *picture : std::as_const(pictures)) {
            if (!picture->isVisible())
                continue;
            ++shown;
            QVERIFY2(picture->height() <= picture->parentItem()->height() + 0.5,
                     qPrintable(u"%1 > %2"_s.arg(picture->height()).arg(picture->parentItem()->height())));
        }
        QVERIFY(shown > 1);
        GlobalStore::setting_s()->setListLayoutType(MyListLayoutType_e::ListBox);
        player->playOrPauseClick();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() != MyAudioState_e::Play, 20000);
    }
};

QTEST_MAIN(TestMusicCloudViews)
#include "tst_musiccloudviews.moc"
