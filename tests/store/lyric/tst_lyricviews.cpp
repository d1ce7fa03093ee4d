// The lyric library's views in the application frame, in a real window over the real stores and
// the fake lyric service on 127.0.0.1, signed in: the library's two tabs, the scan sheet, the
// upload's confirmation and progress sheets (two files sent), the add and edit forms, and the
// selection sheet with its offset sheet, and the search page's lyric results. Every view loads without a QML warning. With
// TESSELO_SHOTS set to a folder, each view leaves screenshots there in a light and a night theme.
#include "FakeLyricService.h"
#include "GlobalStore.h"
#include "LyricLocalLibrary.h"
#include "LyricSelectBottomsheet.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "LyricUploadFlow.h"
#include "LyricsPageCtrl.h"
#include "MyApp.h"
#include "MyNet_c.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "ProgramStart.h"
#include "SearchPage.h"
#include "SearchPageCtrl.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// One window and one signed-in session serve every slot, and Qt Test runs the slots in the order
// they are declared, so each one starts from what the earlier ones left. The library page opened
// by the first slot is the one the upload slot works on, and the two lyrics uploaded there raise
// the user's own list from two to four. Most steps start an action without waiting for it and then
// poll the item tree by object name until the expected view appears or goes. Moving a slot, or
// running one alone, changes its starting state.
class TestLyricViews : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> m_svc;
    // It is built on the raw pointer of m_svc, so it must be destroyed first. Members are
    // destroyed in reverse order of declaration, which gives app, engine, lyric service, then base
    // service.
    std::unique_ptr<FakeLyricService> m_lyrics;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    // Not owned: this is the engine's first root object, so it is valid only while m_engine lives.
    QQuickWindow *m_view = nullptr;

    QQuickItem *root() { return m_view->contentItem(); }
    // Walks the visual tree depth first, a parent before its children. The starting item itself is
    // not tested, and matches are appended to whatever `out` already holds.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // Searches from the end of the tree order, so when several visible items share a name the last
    // one wins. Null means no visible match, which is how the tests check that a sheet or page has
    // gone.
    QQuickItem *find(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(root(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    // A missing route stack counts as not settled, so this can be polled before the stack exists.
    bool settled()
    {
        QObject *stack = m_view->findChild<QObject *>(QStringLiteral("routeStack"));
        return stack && !stack->property("busy").toBool();
    }
    // Each round waits a second and counts the frames swapped in it; the first round without a
    // frame means the picture is at rest. After 20 busy rounds, about 20 seconds, it gives up with
    // false.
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
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        // Returning here keeps an ordinary run free of theme changes and of the long waits in
        // settle().
        if (folder.isEmpty())
            return;
        ThemeStore *theme = GlobalStore::theme_s();
        // Each name gives two files, for example library-mine-light.png and
        // library-mine-night.png.
        for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
            theme->setUseModel(model);
            settle();
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
        }
        // The steps that follow expect the light theme set in initTestCase, so it is put back
        // before returning.
        theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    // The texts of the shown items of that name below `under`, in the tree's order.
    static QStringList textsUnder(QQuickItem *under, const QString &name)
    {
        QList<QQuickItem *> all;
        collect(under, name, all);
        QStringList out;
        // Hidden items are left out, so an empty result means either that no such item exists or
        // that none is shown.
        for (QQuickItem *it : std::as_const(all))
            if (it->isVisible())
                out << it->property("text").toString();
        return out;
    }
    // Gives null both when the item is not visible and when the property holds an object of
    // another type, so callers check the result before using it.
    template <typename T>
    T *ctrlOf(const QString &item, const char *property)
    {
        QQuickItem *it = find(item);
        return it ? qobject_cast<T *>(it->property(property).value<QObject *>()) : nullptr;
    }
    QPoint centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // The seeded files and the configured scan path both come from here and so stay in step. There
    // is no trailing slash; callers add it.
    QString home() const { return QDir::homePath() + u"/lyrics"_s; }

private slots:
    void initTestCase()
    {
        // QML messages begin with the URL of the file concerned, so the pattern catches those and
        // leaves other warnings alone. It must be set before the engine loads anything.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        m_svc = std::make_unique<FakeService>();
        // The token and the id 7 must match the sign-in further down; any other token maps to -1.
        m_lyrics = std::make_unique<FakeLyricService>(m_svc.get(), [](const QString &token) {
            return token == u"lyric-view-token"_s ? qint64(7) : qint64(-1);
        });
        // Two lyrics belong to user 7 and one to user 8. The own list therefore starts at 2, while
        // a search for "晴天" also finds 2, one from each user.
        m_lyrics->addLyric(7, u"晴天"_s, u"歌手甲"_s, {{1, u"故事的小黄花"_s}, {4, u"从出生那年就飘着"_s}});
        m_lyrics->addLyric(7, u"夜曲"_s, u"歌手乙"_s, {{2, u"一群嗜血的蚂蚁"_s}});
        m_lyrics->addLyric(8, u"晴天 (别人的)"_s, u"歌手丙"_s, {{3, u"刮风这天"_s}});
        // These three files are the count libraryTabs waits for. Opening with WriteOnly truncates,
        // so a repeated run leaves the same content.
        for (const QString &name : {u"本地一"_s, u"本地二"_s, u"本地三"_s}) {
            QDir().mkpath(home());
            QFile f(home() + u'/' + name + u".lrc"_s);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[00:01.00]%1 第一行\n[00:03.00]%1 第二行\n").arg(name).toUtf8());
        }
        // Set before the program starts, so that the address is already in the environment for any
        // start-up code that reads it.
        qputenv("TESSELO_SERVICE_URL", (m_svc->base() + u'/').toUtf8());
        startAgreedProgram(m_engine, m_app);
        // A failed check inside a helper returns only from that helper, so the failure has to be
        // looked up here before the engine's root objects are used.
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view, myWindowWaitMs));
        // A constant answer keeps the machine's own dark setting out of the test.
        GlobalStore::theme_s()->setSystemDarkSource([] { return false; });
        GlobalStore::theme_s()->setUseModel(MyThemeUseModel_e::Light);
        UserStore *user = GlobalStore::user_s();
        user->setUser(7, u"tester"_s);
        QCoro::waitFor(user->signIn_todo(u"lyric-view-token"_s));
        QTRY_VERIFY_WITH_TIMEOUT(user->isLogin(), 10000);
        QVERIFY(QCoro::waitFor(GlobalStore::lyric_s()->service()->load_created()));
        // The whole path list is replaced, leaving the seeded folder as the only entry.
        GlobalStore::lyric_s()->local()->localLyricConfigRef().paths = {home()};
        m_view->resize(540, 960);
        // A resize may reach the content item later, so the width is polled before any view is
        // opened.
        QTRY_COMPARE(int(root()->width()), 540);
    }
    void cleanupTestCase()
    {
        // Cleanup also runs after a failed initTestCase, when there may be no app yet.
        if (m_app)
            m_app->closeStores();
    }

    // The library: the user's lyrics, then the local files after their scan; the scan sheet.
    void libraryTabs()
    {
        myDetach(MyRoute_c::toNamed(u"/lyrics"_s), u"open the lyric library"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(u"lyricsPage"_s), 20000);
        LyricsPageCtrl *page = qobject_cast<LyricsPageCtrl *>(find(u"lyricsPage"_s)->property("pageCtrl").value<QObject *>());
        QVERIFY(page);
        QTRY_VERIFY(find(u"lyricsUserList"_s));
        QTRY_COMPARE(page->userStore()->count(), 2);
        shot(u"library-mine"_s);
        page->setShowType(LyricsPageCtrl::showLocal);
        QTRY_VERIFY(find(u"lyricsLocalList"_s));
        QTRY_COMPARE_WITH_TIMEOUT(page->localList()->lyricStore()->count(), 3, 20000);
        // Reaching three entries does not show that the scan has ended, so the busy flag is
        // awaited as well.
        QTRY_VERIFY_WITH_TIMEOUT(!page->localList()->busy(), 20000);
        shot(u"library-local"_s);
        page->localList()->loadLocal(true);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricScanSheet"_s), 10000);
        shot(u"scan-sheet"_s);
        // Closes only the sheet; the library page stays open, on its local tab, for uploadTwo.
        MyRoute_c::back();
        QTRY_VERIFY(!find(u"lyricScanSheet"_s));
    }

    // Two ticked files: the confirmation sheet, the run, " 已完成 "; the user's list grows by two.
    void uploadTwo()
    {
        // Nothing is opened here: the page and its three loaded local entries come from
        // libraryTabs.
        LyricsPageCtrl *page = qobject_cast<LyricsPageCtrl *>(find(u"lyricsPage"_s)->property("pageCtrl").value<QObject *>());
        QVERIFY(page);
        LyricLocalList *local = page->localList();
        local->lyricStore()->editOpen();
        local->itemCheck(0);
        local->itemCheck(1);
        myDetach(local->uploadLyric(), u"upload"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricUploadConfirm"_s), 10000);
        // The flow is fetched once from the confirmation sheet and then followed through the run
        // to finish().
        LyricUploadFlow *flow = ctrlOf<LyricUploadFlow>(u"lyricUploadConfirm"_s, "flow");
        QVERIFY(flow);
        QCOMPARE(flow->uploadableCount(), 2);
        shot(u"upload-confirm"_s);
        flow->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricUploadDone"_s), 20000);
        QCOMPARE(flow->successCount(), 2);
        shot(u"upload-progress"_s);
        flow->finish();
        QTRY_VERIFY_WITH_TIMEOUT(!find(u"lyricUploadProgress"_s) && !find(u"lyricUploadConfirm"_s), 10000);
        QTest::qWait(200);
        // The two seeded lyrics plus the two uploads.
        QTRY_COMPARE(GlobalStore::lyric_s()->lrcs_my().size(), 4);
        QTRY_VERIFY(!local->busy());
        local->lyricStore()->editExit();
    }

    void forms()
    {
        myDetach(MyRoute_c::toNamed(u"/lyric/addlyric"_s), u"add"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(u"addLyricPage"_s), 20000);
        shot(u"add-lyric"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled() && !find(u"addLyricPage"_s));
        // Needs a non-empty own list. The entity is copied and handed to the edit route as its
        // argument.
        const LyricEntity_c mine = GlobalStore::lyric_s()->lrcs_my().first();
        myDetach(MyRoute_c::toNamed(u"/lyric/editlyric"_s, QVariant::fromValue(mine)), u"edit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(u"editLyricPage"_s), 20000);
        QQuickItem *name = find(u"lyricFormName"_s);
        QVERIFY(name);
        shot(u"edit-lyric"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled() && !find(u"editLyricPage"_s));
    }

    // The selection sheet searching "晴天", the service lyric chosen, then its offset sheet.
    void selectionSheets()
    {
        // Captured by reference in the callback, so it has to outlive the sheet; the last check
        // waits for both the callback and the sheet's closing.
        bool confirmed = false;
        myDetach(LyricSelectBottomsheet::showSelectLyric(SongLyricSrc_c(), [&](LyricEntity_c, SongLyricSrc_c) {
            confirmed = true;
            MyRoute_c::back();
        }, u"晴天"_s), u"select"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricSelectSheet"_s), 10000);
        LyricSelectBottomsheet *sheet = ctrlOf<LyricSelectBottomsheet>(u"lyricSelectSheet"_s, "selector");
        QVERIFY(sheet);
        // The null test comes first because the results may not exist yet while the search is
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->results() && sheet->results()->size() == 2, 10000);
        sheet->itemTap(sheet->results()->first());
        QVERIFY(sheet->hasChoice());
        shot(u"select-sheet"_s);
        myDetach(sheet->offsetTapDo(), u"offset"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricOffsetSheet"_s), 10000);
        shot(u"offset-sheet"_s);
        // Takes away the offset sheet alone; the selection sheet beneath is still used below.
        MyRoute_c::back();
        QTRY_VERIFY(!find(u"lyricOffsetSheet"_s));
        sheet->setShowType(LyricSelectBottomsheet::showLocal);
        QTRY_VERIFY(find(u"lyricSelectLocal"_s));
        // Nothing is picked on the local tab, yet confirming from it must still reach the
        // callback.
        sheet->confirm();
        QTRY_VERIFY(confirmed && !find(u"lyricSelectSheet"_s));
    }

    // The search page's lyric results are a lyric list over the service's answer: the rows'
    // titles and access tags, its own count tag, and no way into edit mode (a search result must
    // never be sent as the user's own order) nor the rows' edit buttons.
    void searchPageLyricResults()
    {
        SearchPage::instance()->enableBili = [] { return false; };
        myDetach(MyRoute_c::toNamed(u"/search"_s), u"search"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(u"searchPage"_s), 20000);
        QTRY_COMPARE(SearchPage::searchType(), SearchType_e::LocalSong);   // restored by the guard
        auto *page = qobject_cast<SearchPageCtrl *>(find(u"searchPage"_s)->property("searchCtrl").value<QObject *>());
        QVERIFY(page);
        // A real mouse click, so the item's own input handling is tested and not just the
        // controller.
        QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(find(u"searchType2"_s)));
        QTRY_COMPARE(SearchPage::searchType(), SearchType_e::Lyric);
        page->setKeyword(u"晴天"_s);
        QTest::mouseClick(m_view, Qt::LeftButton, {}, centre(find(u"searchButton"_s)));
        // The list can be visible while it still holds only placeholder rows, so both conditions
        // are awaited before any text is read.
        QTRY_VERIFY_WITH_TIMEOUT(find(u"lyricResults"_s) && !page->storeOf(int(SearchType_e::Lyric))->isAllShimmer(), 10000);
        QQuickItem *results = find(u"lyricResults"_s);
        // Looking only below the results keeps out same-named rows of other pages. A title row
        // joins name and singer, as in "晴天 - 歌手甲".
        QTRY_COMPARE(textsUnder(results, u"lyricRowTitle"_s), (QStringList{u"晴天 - 歌手甲"_s, u"晴天 (别人的) - 歌手丙"_s}));
        QCOMPARE(textsUnder(results, u"lyricRowAccess"_s), (QStringList{u"公开"_s, u"公开"_s}));
        QCOMPARE(textsUnder(results, u"lyricListCount"_s), QStringList{u"2"_s});
        QVERIFY(textsUnder(results, u"btnEditOpen"_s).isEmpty());
        QVERIFY(textsUnder(results, u"lyricRowEdit"_s).isEmpty());
        QVERIFY(textsUnder(results, u"lyricListAdd"_s).isEmpty());
        shot(u"search-lyrics"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled() && !find(u"searchPage"_s));
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TestLyricViews)
#include "tst_lyricviews.moc"
