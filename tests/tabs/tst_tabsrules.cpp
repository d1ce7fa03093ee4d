// The main pages' rules without QML or a database: the tab index, the tab frame's layout rules,
// the keys of the tab frame and of the full-screen video, the home grid, the song filter and the
// welcome page's entries.
#include "FullScreenVideo.h"
#include "HelloPage.h"
#include "HomePage.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyViewStr.h"
#include "PlaylistSongs.h"
#include "SearchPage.h"
#include "TabsPage.h"

#include <QTest>

namespace {

// One key event of a sequence: press (with its auto-repeat flag) or release.
struct KeyEv {
    // A negative key stands for lost focus, whatever press says; play() tests for it first. mods
    // holds Qt's modifier flags as a plain int, so that a row can write Ctrl | Pad.
    bool press = true;
    int key = 0;
    int mods = 0;
    bool repeat = false;
};
// The three helpers fill KeyEv by position, so their values must keep the order of its fields:
// press, key, mods, repeat.
KeyEv P(int key, int mods = 0) { return {true, key, mods, false}; }
KeyEv Rep(int key, int mods = 0) { return {true, key, mods, true}; }
KeyEv R(int key, int mods = 0) { return {false, key, mods, false}; }
// The page loses the keyboard focus.
KeyEv Blur() { return {false, -1, 0, false}; }

// Plain ints rather than Qt flags: they combine with | into the int that KeyEv::mods takes.
constexpr int Ctrl = Qt::ControlModifier;
constexpr int Pad = Qt::KeypadModifier;

using TabsKey = TabsPage::Key_e;
using VideoKey = FullScreenVideo::Key_e;

} // namespace

// A type needs to be known to the meta-type system to serve as a data column through addColumn and
// QFETCH. The macro has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<KeyEv>)
Q_DECLARE_METATYPE(QList<TabsPage::Key_e>)
Q_DECLARE_METATYPE(QList<FullScreenVideo::KeyAction>)
Q_DECLARE_METATYPE(QList<HomeSrcEntry_c>)

class TestTabsRules : public QObject {
    Q_OBJECT

    template <typename Page>
    static void play(Page *page, const QList<KeyEv> &events)
    {
        // Feeds the events to the page's own handlers in order. The focus case comes first because
        // Blur() also has press == false: further down it would pass as the release of key -1 and
        // the held keys would stay.
        for (const KeyEv &e : events) {
            if (e.key < 0)
                page->clearKeys();
            else if (e.press)
                page->keyPressed(e.key, e.mods, e.repeat);
            else
                page->keyReleased(e.key, e.mods, e.repeat);
        }
    }

private slots:
    // The locale is fixed before the other tests run: several of them compare Chinese labels
    // literally, such as 本地 and 请先登录账号.
    void initTestCase() { MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN"))); }

    void toTabsPage_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("after");
        QTest::addRow("0 selects home") << 1 << 0 << 0;
        QTest::addRow("1 selects music") << 0 << 1 << 1;
        // An index outside the two tabs is ignored, not clamped: clamping 2 would give 1 here, and
        // clamping -1 in the last row would give 0 instead of 1.
        QTest::addRow("2 leaves home") << 0 << 2 << 0;
        QTest::addRow("2 leaves music") << 1 << 2 << 1;
        QTest::addRow("-1 leaves music") << 1 << -1 << 1;
    }
    void toTabsPage()
    {
        QFETCH(int, before);
        QFETCH(int, index);
        QFETCH(int, after);
        // The index is static and outlives a row, so each row sets its own start, and the
        // comparison makes sure of it before the index under test is applied.
        TabsPage::toTabsPage(before);
        QCOMPARE(TabsPage::currentIndex(), before);
        TabsPage::toTabsPage(index);
        QCOMPARE(TabsPage::currentIndex(), after);
        // Read by name through the meta-object, as a binding would see it. An unknown name would
        // yield an invalid variant and so 0, which means that the rows ending at 1 are the ones
        // that prove the property exists.
        QCOMPARE(TabsPage::instance()->property("currentIndex").toInt(), after);
    }

    void homePictureIsDrawnOnce()
    {
        // Which of the three pictures comes up is open, so the test only holds the first answer
        // against the later ones.
        const QString picture = TabsPage::homePicture();
        QVERIFY(QStringList({"home_1", "home_2", "home_3"}).contains(picture));
        // Leaving the home tab, or coming back to it, must not draw another picture.
        TabsPage::toTabsPage(0);
        TabsPage::toTabsPage(1);
        // Twenty reads make a lucky pass unlikely: with an even draw on each call, all of them
        // would match about once in 3^20, or 3.5 billion, runs.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(TabsPage::homePicture(), picture);
    }

    void body_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("row");
        // The limit itself belongs to the row layout: 800 / 800 = 1.0 is a row, while 792 / 800 =
        // 0.99 is already a column.
        QTest::addRow("ratio 1.0: row body") << 800.0 << 800.0 << true;
        QTest::addRow("ratio 0.99: column body") << 792.0 << 800.0 << false;
        QTest::addRow("ratio 1.6: row body") << 1280.0 << 800.0 << true;
        QTest::addRow("tall: column body") << 540.0 << 960.0 << false;
    }
    void body()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, row);
        QCOMPARE(TabsPage::isRowBody(width, height), row);
    }

    void railButton_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("base");
        // Below the cap the base is the height less 500: 700 gives 200 and 850 gives 350. At 1000
        // that would be 500, which the cap holds at 400.
        QTest::addRow("700") << 700.0 << 200.0;
        QTest::addRow("850") << 850.0 << 350.0;
        QTest::addRow("1000: the 400 cap") << 1000.0 << 400.0;
        QTest::addRow("1200: no further 150") << 1200.0 << 400.0;
        // Even with 650 taken off, 1300 leaves 650, still above the cap, so the result stays 400.
        QTest::addRow("1300: less 650, capped") << 1300.0 << 400.0;
    }
    void railButton()
    {
        QFETCH(double, height);
        QFETCH(double, base);
        // QCOMPARE compares doubles with a small relative tolerance, so rounding in the last
        // digits does not fail a row.
        QCOMPARE(TabsPage::railButtonBase(height), base);
    }

    void drawer_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("slide");
        // A window at least as wide as it is high slides by half its width, the square one
        // included. A taller one slides by 0.8 of it: 600 * 0.8 = 480.
        QTest::addRow("wide: half") << 1000.0 << 600.0 << 500.0;
        QTest::addRow("square: half") << 800.0 << 800.0 << 400.0;
        QTest::addRow("tall: 0.8") << 600.0 << 1000.0 << 480.0;
    }
    void drawer()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, slide);
        QCOMPARE(TabsPage::drawerSlideWidth(width, height), slide);
        // The drag zone: left of 0.6 of the width while closed, right of it while open.
        QVERIFY(TabsPage::dragMovesDrawer(false, width * 0.59, width));
        // The probes lie just on either side of 0.6: for a width of 1000, a drag at 590 moves the
        // closed drawer and one at 610 the open one, never the other way round.
        QVERIFY(!TabsPage::dragMovesDrawer(false, width * 0.61, width));
        QVERIFY(TabsPage::dragMovesDrawer(true, width * 0.61, width));
        QVERIFY(!TabsPage::dragMovesDrawer(true, width * 0.59, width));
    }

    void tabsKeys_data()
    {
        QTest::addColumn<QList<KeyEv>>("events");
        QTest::addColumn<QList<TabsKey>>("actions");
        // Control arrives as a press of its own before Enter, as from a keyboard, and must run
        // nothing: two presses, one action.
        QTest::addRow("Ctrl+Enter only opens now playing")
            << QList<KeyEv>{P(Qt::Key_Control, Ctrl), P(Qt::Key_Return, Ctrl)} << QList<TabsKey>{TabsKey::OpenMusicWarp};
        // The keypad's Enter has a key code of its own, Key_Enter, where the main one sends
        // Key_Return. It also carries the keypad modifier, which must not stop the match.
        QTest::addRow("Ctrl + keypad Enter")
            << QList<KeyEv>{P(Qt::Key_Control, Ctrl), P(Qt::Key_Enter, Ctrl | Pad)} << QList<TabsKey>{TabsKey::OpenMusicWarp};
        QTest::addRow("Enter without Ctrl") << QList<KeyEv>{P(Qt::Key_Return)} << QList<TabsKey>{};
        QTest::addRow("F12") << QList<KeyEv>{P(Qt::Key_F12)} << QList<TabsKey>{TabsKey::SwitchTheme};
        QTest::addRow("Ctrl+F12 still switches the theme")
            << QList<KeyEv>{P(Qt::Key_Control, Ctrl), P(Qt::Key_F12, Ctrl)} << QList<TabsKey>{TabsKey::SwitchTheme};
        QTest::addRow("/") << QList<KeyEv>{P(Qt::Key_Slash)} << QList<TabsKey>{TabsKey::OpenSearch};
        QTest::addRow("Escape") << QList<KeyEv>{P(Qt::Key_Escape)} << QList<TabsKey>{TabsKey::ToggleDrawer};
        // An auto-repeated press counts like a first one: one press and two repeats toggle the
        // drawer three times.
        QTest::addRow("auto-repeat repeats")
            << QList<KeyEv>{P(Qt::Key_Escape), Rep(Qt::Key_Escape), Rep(Qt::Key_Escape)}
            << QList<TabsKey>{TabsKey::ToggleDrawer, TabsKey::ToggleDrawer, TabsKey::ToggleDrawer};
        // The release of Escape comes without a press before it, and that runs nothing either.
        QTest::addRow("releases fire nothing")
            << QList<KeyEv>{P(Qt::Key_Slash), R(Qt::Key_Slash), R(Qt::Key_Escape)} << QList<TabsKey>{TabsKey::OpenSearch};
        // The rules are matched against all held keys at each press, not against the newest key
        // alone. Pressing A while / is down therefore opens the search a second time; the two
        // releases add nothing.
        QTest::addRow("another key's release while / is held fires nothing")
            << QList<KeyEv>{P(Qt::Key_Slash), P(Qt::Key_A), R(Qt::Key_A), R(Qt::Key_Slash)}
            << QList<TabsKey>{TabsKey::OpenSearch, TabsKey::OpenSearch};
        // At the first press only Escape is held, so the drawer toggles. At the second both keys
        // are held and both rules would match, but a press runs one action at most, and / comes
        // before Escape.
        QTest::addRow("the first rule wins: / before Escape")
            << QList<KeyEv>{P(Qt::Key_Escape), P(Qt::Key_Slash)} << QList<TabsKey>{TabsKey::ToggleDrawer, TabsKey::OpenSearch};
        // Without the forgetting, / would still count as held when Escape comes, and by the order
        // of the rules the search would open again instead of the drawer.
        QTest::addRow("a key released elsewhere is forgotten with the focus")
            << QList<KeyEv>{P(Qt::Key_Slash), Blur(), P(Qt::Key_Escape)}
            << QList<TabsKey>{TabsKey::OpenSearch, TabsKey::ToggleDrawer};
        QTest::addRow("other keys") << QList<KeyEv>{P(Qt::Key_A), P(Qt::Key_Space)} << QList<TabsKey>{};
    }
    void tabsKeys()
    {
        QFETCH(QList<KeyEv>, events);
        QFETCH(QList<TabsKey>, actions);
        TabsPage *page = TabsPage::instance();
        QList<TabsKey> ran;
        // The page is a shared instance, so its hook is replaced to record the actions instead of
        // running them.
        page->runKey = [&ran](TabsKey a) { ran << a; };
        // Rows may end with keys still down, as "Escape" does, and these would take part in the
        // next row's matches.
        page->clearKeys();
        play(page, events);
        // The hook refers to the local list, so it must be emptied before the function ends. It
        // comes before QCOMPARE because a failed comparison returns at once.
        page->runKey = {};
        QCOMPARE(ran, actions);
    }

    void videoKeys_data()
    {
        // The step is in seconds and the action carries signed milliseconds: 5 becomes 5000 for
        // Right and -5000 for Left. Actions that don't seek keep the default offset.
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<KeyEv>>("events");
        QTest::addColumn<QList<FullScreenVideo::KeyAction>>("actions");
        using A = FullScreenVideo::KeyAction;
        QTest::addRow("Space") << 5.0 << QList<KeyEv>{P(Qt::Key_Space)} << QList<A>{{VideoKey::PlayPause}};
        QTest::addRow("Escape") << 5.0 << QList<KeyEv>{P(Qt::Key_Escape)} << QList<A>{{VideoKey::Back}};
        QTest::addRow("Left at 5") << 5.0 << QList<KeyEv>{P(Qt::Key_Left)} << QList<A>{{VideoKey::SeekBack, -5000}};
        QTest::addRow("Right at 5") << 5.0 << QList<KeyEv>{P(Qt::Key_Right)} << QList<A>{{VideoKey::SeekForward, 5000}};
        QTest::addRow("Left at 2.5") << 2.5 << QList<KeyEv>{P(Qt::Key_Left)} << QList<A>{{VideoKey::SeekBack, -2500}};
        QTest::addRow("Right at 2.5, repeated")
            << 2.5 << QList<KeyEv>{P(Qt::Key_Right), Rep(Qt::Key_Right)}
            << QList<A>{{VideoKey::SeekForward, 2500}, {VideoKey::SeekForward, 2500}};
        // 0.0015 s is 1.5 ms and is cut to 1; rounding would give 2.
        QTest::addRow("a step cut to whole ms") << 0.0015 << QList<KeyEv>{P(Qt::Key_Right)} << QList<A>{{VideoKey::SeekForward, 1}};
        QTest::addRow("Up") << 5.0 << QList<KeyEv>{P(Qt::Key_Up)} << QList<A>{{VideoKey::Prev}};
        QTest::addRow("Down") << 5.0 << QList<KeyEv>{P(Qt::Key_Down)} << QList<A>{{VideoKey::Next}};
        QTest::addRow("F11") << 5.0 << QList<KeyEv>{P(Qt::Key_F11)} << QList<A>{{VideoKey::Immersion}};
        QTest::addRow("Ctrl+A") << 5.0 << QList<KeyEv>{P(Qt::Key_Control, Ctrl), P(Qt::Key_A, Ctrl)}
                                << QList<A>{{VideoKey::Anime4K}};
        QTest::addRow("A alone") << 5.0 << QList<KeyEv>{P(Qt::Key_A)} << QList<A>{};
        // Frame stepping hangs on the keypad modifier, not on the key code alone: the same + and -
        // without it must do nothing, as the row after the next one checks.
        QTest::addRow("keypad +") << 5.0 << QList<KeyEv>{P(Qt::Key_Plus, Pad)} << QList<A>{{VideoKey::FrameStep}};
        QTest::addRow("keypad −") << 5.0 << QList<KeyEv>{P(Qt::Key_Minus, Pad)} << QList<A>{{VideoKey::FrameBackStep}};
        QTest::addRow("main + and − do nothing")
            << 5.0 << QList<KeyEv>{P(Qt::Key_Plus, Qt::ShiftModifier), P(Qt::Key_Minus)} << QList<A>{};
        // Space is still held when Left is pressed and its rule comes first, so the second press
        // gives PlayPause again and no seek.
        QTest::addRow("releases fire nothing")
            << 5.0 << QList<KeyEv>{P(Qt::Key_Space), P(Qt::Key_Left), R(Qt::Key_Left), R(Qt::Key_Space)}
            << QList<A>{{VideoKey::PlayPause}, {VideoKey::PlayPause}};
    }
    void videoKeys()
    {
        QFETCH(double, step);
        QFETCH(QList<KeyEv>, events);
        QFETCH(QList<FullScreenVideo::KeyAction>, actions);
        FullScreenVideo *page = FullScreenVideo::instance();
        // A fresh set of held keys for each row tests the rule table by itself, apart from the
        // state of the page.
        MyHeldKeys keys;
        QList<FullScreenVideo::KeyAction> ran;
        for (const KeyEv &e : events) {
            // A release only updates the held keys and never looks up an action. Blur() has no
            // case of its own in this loop: it would count as the release of key -1, so the rows
            // here do without it.
            if (!e.press) {
                keys.release(e.key, Qt::KeyboardModifiers(e.mods), e.repeat);
                continue;
            }
            // The press has to be recorded before the lookup, since keyAction() sees nothing but
            // the held keys and the step.
            keys.press(e.key, Qt::KeyboardModifiers(e.mods), e.repeat);
            const FullScreenVideo::KeyAction a = FullScreenVideo::keyAction(keys, step);
            // None means that no rule matched. It is left out so that the list reads like the one
            // gathered from the page's hook below.
            if (a.key != VideoKey::None)
                ran << a;
        }
        QCOMPARE(ran, actions);
        // The page's own handler runs the same table (the default step is 5 without an audio store).
        if (step == 5.0) {
            QList<FullScreenVideo::KeyAction> byPage;
            page->runKey = [&byPage](FullScreenVideo::KeyAction a) { byPage << a; };
            // The instance is shared between rows, so keys that an earlier one left down are
            // dropped first.
            page->clearKeys();
            play(page, events);
            // Emptied before the comparison, which may return early: the hook refers to a list
            // local to this block.
            page->runKey = {};
            QCOMPARE(byPage, actions);
        }
    }

    void homeGrid_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("routes");
        QTest::addRow("switches off: five")
            << false << QStringList{"/songs/local", "/song/history", "/lyrics", "/plugins/manager", "/DownloadSrc"};
        // The three switched entries go between the lyrics and the plugin manager, not at the end;
        // the comparison covers the order too.
        QTest::addRow("switches on: eight")
            << true
            << QStringList{"/songs/local", "/song/history", "/lyrics", "/webdav", "/plugins/cloud", "/plugins/screenMask",
                           "/plugins/manager", "/DownloadSrc"};
    }
    void homeGrid()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, routes);
        // All three switches get the same value, so a row sees either none of the optional entries
        // or all of them.
        const QList<HomeSrcEntry_c> entries = HomePage::srcEntries(on, on, on);
        QStringList got;
        for (const HomeSrcEntry_c &e : entries)
            got << e.route;
        QCOMPARE(got, routes);
        // The first three entries are the same with the switches on or off, so fixed positions do
        // for both rows. The comparison of the routes above has already made sure that they exist.
        QCOMPARE(entries.first().text, QStringLiteral("本地"));
        QCOMPARE(entries.at(2).text, QStringLiteral("歌词"));
    }

    void homeSignIn_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("opens");
        QTest::addRow("webdav, signed out: toast") << "/webdav" << false << false;
        QTest::addRow("music cloud, signed out: toast") << "/plugins/cloud" << false << false;
        QTest::addRow("webdav, signed in") << "/webdav" << true << true;
        QTest::addRow("screen mask needs nobody") << "/plugins/screenMask" << false << true;
        QTest::addRow("local songs") << "/songs/local" << false << true;
    }
    void homeSignIn()
    {
        QFETCH(QString, route);
        QFETCH(bool, signedIn);
        QFETCH(bool, opens);
        // The popup is shared and keeps its state between rows: a toast left by a signed-out row
        // would fail the check for no toast in a row that opens its page.
        MyPopup::closeEasy();
        QStringList opened;
        for (const HomeSrcEntry_c &e : HomePage::srcEntries(true, true, true)) {
            if (e.route != route)
                continue;
            QCOMPARE(HomePage::tapEntry(e, signedIn, [&opened](const QString &r) { opened << r; }), opens);
        }
        // This also covers the search by route: if no entry had it, nothing would be opened and no
        // toast shown, so one of the two checks would fail in either kind of row.
        QCOMPARE(opened, opens ? QStringList{route} : QStringList{});
        QCOMPARE(MyPopup::instance()->kind() == MyPopup::Kind::Toast, !opens);
        if (!opens)
            QCOMPARE(MyPopup::instance()->text(), QStringLiteral("请先登录账号"));
    }

    void searchSongs_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QList<qint64>>("sids");
        QTest::addRow("empty keeps all") << "" << QList<qint64>{1, 2, 3, 4, 5};
        // The match ignores case and takes parts of words: "lovers" contains "love", so song 4 is
        // found along with song 1.
        QTest::addRow("name, any case") << "LOVE" << QList<qint64>{1, 4};
        // The match also runs the other way: "Love Song" lies within the longer keyword, while
        // "lovers" does not.
        QTest::addRow("the name inside the keyword") << "Love Song Remix" << QList<qint64>{1};
        QTest::addRow("artist when the name fails") << "周杰" << QList<qint64>{2, 3};
        // An empty string is contained in every string, so without a rule of its own the match of
        // a name inside the keyword would return songs 3 and 5 for anything typed.
        QTest::addRow("empty fields never match") << "x" << QList<qint64>{};
        // The keyword is not trimmed: trimmed it would be empty and keep all five songs, whereas a
        // space is found only in "Love Song".
        QTest::addRow("spaces are a keyword") << " " << QList<qint64>{1};
    }
    void searchSongs()
    {
        QFETCH(QString, keyword);
        QFETCH(QList<qint64>, sids);
        const QList<SongEntity_c> songs{
            {.sid = 1, .name = QStringLiteral("Love Song"), .artist = QStringLiteral("A")},
            {.sid = 2, .name = QStringLiteral("晴天"), .artist = QStringLiteral("周杰伦")},
            {.sid = 3, .name = QString(), .artist = QStringLiteral("周杰伦")},
            {.sid = 4, .name = QStringLiteral("lovers"), .artist = QString()},
            {.sid = 5, .name = QString(), .artist = QString()},
        };
        // The result comes out twice, as the return value and through the callback; both must hold
        // the same songs in the order of the list.
        QList<qint64> handed;
        const QList<SongEntity_c> found = PlaylistSongs::searchSongs(songs, keyword, [&handed](const QList<SongEntity_c> &r) {
            for (const SongEntity_c &s : r)
                handed << s.sid;
        });
        QList<qint64> got;
        for (const SongEntity_c &s : found)
            got << s.sid;
        QCOMPARE(got, sids);
        QCOMPARE(handed, sids);
    }

    void searchTypeCodes()
    {
        // Each type must survive the way to its code and back. fromCode() returns an optional, so
        // the expected value is wrapped to match.
        for (SearchType_e t : {SearchType_e::Playlist, SearchType_e::LocalSong, SearchType_e::Lyric, SearchType_e::User,
                               SearchType_e::BiliVideo})
            QCOMPARE(SearchPage::fromCode(SearchPage::codeOf(t)), std::optional<SearchType_e>(t));
        // These codes are pinned as literals because they are what gets stored: the end-to-end
        // test expects "2" on disk for local songs. Other codes would change the meaning of
        // settings already saved.
        QCOMPARE(SearchPage::codeOf(SearchType_e::BiliVideo), QStringLiteral("1"));
        QCOMPARE(SearchPage::codeOf(SearchType_e::LocalSong), QStringLiteral("2"));
        // The parentheses around the list keep the macro from splitting its arguments at the
        // commas inside the braces.
        QCOMPARE(SearchPage::barTypes(false), (QList<SearchType_e>{SearchType_e::LocalSong, SearchType_e::Playlist,
                                                                   SearchType_e::Lyric, SearchType_e::User}));
        QCOMPARE(SearchPage::barTypes(true).first(), SearchType_e::BiliVideo);
        QCOMPARE(SearchPage::labelOf(SearchType_e::BiliVideo), QStringLiteral("Bili歌曲"));
    }

    void welcomeEntries_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("number");   // from 1, as the lists count them
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<QString>("effect");   // "route …", "url …", "sheet <action> …" or ""
        // The base address is taken from the page itself, so the help rows pin only the article
        // names behind it.
        const QString help = HelloPage::helpBaseUrl();
        QTest::addRow("help 1: the index of the articles") << 0 << 1 << true << "url " + help + "index.html";
        QTest::addRow("help 10: no second line, still an arrow") << 0 << 10 << true << "url " + help + "bili-uploader.html";
        QTest::addRow("recommend 1") << 1 << 1 << true << "route /serverManage/app/download";
        // The trailing space is part of the expected text: this action has an empty heading, and
        // "sheet %1 %2" leaves the blank before it.
        QTest::addRow("recommend 2: 减少卡顿") << 1 << 2 << true << "sheet 1 ";
        QTest::addRow("recommend 3") << 1 << 3 << true << "sheet 2 车机/电视 使用指南";
        // An entry without an arrow must also do nothing when tapped, hence the empty effect.
        QTest::addRow("recommend 12") << 1 << 12 << false << "";
        QTest::addRow("recommend 13") << 1 << 13 << false << "";
        QTest::addRow("recommend 19") << 1 << 19 << true << "route /setting/ui/windowPadding";
        QTest::addRow("recommend 23") << 1 << 23 << false << "";
        QTest::addRow("recommend 24") << 1 << 24 << false << "";
        QTest::addRow("recommend 26: 音频焦点 opens its sheet only") << 1 << 26 << true << "sheet 2 音频焦点";
        QTest::addRow("new 1") << 2 << 1 << false << "";
        QTest::addRow("new 2") << 2 << 2 << false << "";
        QTest::addRow("new 3") << 2 << 3 << true << "route /setting/lyric";
        QTest::addRow("new 4") << 2 << 4 << false << "";
    }
    void welcomeEntries()
    {
        QFETCH(int, tab);
        QFETCH(int, number);
        QFETCH(bool, arrow);
        QFETCH(QString, effect);
        const QList<_MyTipObj_c> entries = HelloPage::entries(HelloPageShowType_e(tab));
        // The sizes are checked before the entry is fetched: at() does not allow an index beyond
        // the end, and a changed list would shift the numbers of the rows.
        QCOMPARE(entries.size(), QList<int>({11, 26, 4}).at(tab));
        const _MyTipObj_c &entry = entries.at(number - 1);
        QCOMPARE(entry.hasArrow(), arrow);

        // openers() hands out a reference to shared state, so a copy is kept to put back after the
        // tap.
        HelloPage::Openers saved = HelloPage::openers();
        QStringList done;
        HelloPage::openers() = {
            .openRoute = [&done](const QString &r) { done << QStringLiteral("route ") + r; },
            .openUrl = [&done](const QUrl &u) { done << QStringLiteral("url ") + u.toString(); return true; },
            .runAction = [&done](HelloAction_e a, const QString &s) { done << QStringLiteral("sheet %1 %2").arg(int(a)).arg(s); },
        };
        // The rows count from 1, tap() from 0.
        HelloPage::instance()->tap(tab, number - 1);
        // Restored before the comparison, which returns on failure and would leave openers that
        // refer to a list no longer there.
        HelloPage::openers() = saved;
        // No effect means an empty list, not a list holding one empty string.
        QCOMPARE(done, effect.isEmpty() ? QStringList{} : QStringList{effect});
    }

    void guideSheetsHaveTheirHeadings()
    {
        const QList<std::pair<QString, QStringList>> sheets{
            {"车机/电视 使用指南", {"扫描外部存储卡", "降低卡顿", "网格布局", "无网络建议配置", "开机自启动和自动播放", "便捷操作",
                                   "电视遥控器", "播放无声音", "屏幕缩放、边距调整"}},
            {"Webdav 使用指南", {"添加 webdav支持", "无法播放", "自签名证书"}},
            {"音乐云盘 使用指南", {"添加 音乐云盘支持"}},
            {"多端同步与跨设备播放音乐", {"多端同步", "跨设备播放音乐"}},
            {"音频焦点", {"音频焦点", "不被其他应用打断播放", "不打断其他应用播放"}},
        };
        for (const auto &[sheet, headings] : sheets) {
            QStringList found;
            // Only second-level headings count: a line starting with "###" has no space in third
            // place and is passed over. mid(3) cuts off the marker, and the headings must come in
            // the listed order.
            for (const QString &line : HelloPage::guideMarkdown(sheet).split(u'\n'))
                if (line.startsWith(QStringLiteral("## ")))
                    found << line.mid(3);
            QCOMPARE(found, headings);
        }
        QVERIFY(HelloPage::guideMarkdown(QStringLiteral("音乐云盘 使用指南"))
                    .contains(QStringLiteral("您需要在 设置-插件 中安装 [音乐云盘支持]；安装完成后，在 功能主页 即可看到快捷入口。")));
    }
};

// Runs on a core application without a window system, so unlike the end-to-end test these rules
// need no display.
QTEST_GUILESS_MAIN(TestTabsRules)
#include "tst_tabsrules.moc"
