/*
 * Drives the list widgets through real windows: a test puts a QML scene into its own QQuickView,
 * sends it mouse or key events or sets its properties, then reads back items by object name and
 * store state by evaluating QML expressions. The views share one engine and theme from the
 * environment member, while the list environment and the navigator are singletons that are reset
 * around each test. Changes reach the items through bindings, promises and animations, so a step
 * is mostly awaited with a QTRY macro before the next event is sent. Plain checks follow a wait
 * that already proves the scene has caught up. Data-driven tests run one body over several scenes,
 * sizes or themes.
 */
#include "ListTestSupport.h"
#include "ListViewTestSupport.h"
#include "QuickTestSupport.h"
#include "WindowWait.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include "MyDirListCtrl.h"

#include <QtQml/qqmlextensionplugin.h>

// The two imports refer to the plugins by symbol; without such a reference a linker may drop
// statically linked QML plugins, and their types would then be unknown to the engine.
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

// The list views as a user meets them: empty, loading, header; taps in and out of edit mode, long
// press, the bar and menu of a bare list, refresh, a drag by the handle and by keys, the grid, the
// same small list built in QML and in C++, and a list at rest that draws nothing.
class TestListView : public QObject {
    Q_OBJECT
    ListSceneEnv m_env;

    // A pure QML list over a JS array, with hooks recording into scene properties.
    static QString qmlList(const QString &extra = {})
    {
        // Both place markers are filled in one arg() call, so text in the extra part that looks
        // like a marker is not expanded again. The extra part lands inside MyListWidget, so it can
        // hold hooks or properties of the list but not of the scene.
        return QStringLiteral(R"(
    property var tapped: []
    property var rows: [%1]
    MyListStore { id: jsStore; items: scene.rows }
    MyListWidget {
        id: list
        objectName: "list"
        anchors.fill: parent
        store: jsStore
        itemInfo: Component { Text { property var item; property int index; objectName: "info"; text: item.name; font.pixelSize: 20 } }
        onItemTap: (item, index) => { scene.tapped = scene.tapped.concat([item.name]) }
        %2
    }
)").arg(QStringLiteral("{name: 'A'}, {name: 'B'}, {name: 'C'}, {name: 'D'}, {name: 'E'}"), extra);
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        useChineseTexts();
        m_env.setUp(this);
    }
    void init()
    {
        // The environment is one shared instance, so a test that changed it would otherwise pass
        // its state on to the next one.
        MyListEnv::instance()->reset();
        MyListEnv::instance()->setViewSize(1280, 800);
    }
    // Menus, dialogs and popups are entries of a shared navigator. Qt Test runs cleanup() after a
    // failed test too, so an entry left open cannot disturb the depth checks of later tests.
    void cleanup() { MyNavigator_c::instance()->reset(); }

    // Empty: the header and "空空如也~"; loading: the header and five placeholder rows.
    void emptyShimmerAndHeader()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, QStringLiteral(R"(
    MyListStore { id: jsStore }
    MyListWidget {
        id: list
        anchors.fill: parent
        store: jsStore
        itemInfo: Component { Text { property var item; text: item.name } }
        header: Component { Text { objectName: "head"; text: "歌单头" } }
    }
)")));
        // The store has neither items nor a loading flag here, which is the state that gives the
        // empty text.
        QTRY_VERIFY(findItem(view, QStringLiteral("emptyText")));
        QCOMPARE(findItem(view, QStringLiteral("emptyText"))->property("text").toString(), QStringLiteral("空空如也~"));
        QVERIFY(findItem(view, QStringLiteral("head"))->isVisible());

        evalIn(view, QStringLiteral("jsStore.startShimmer = true"));
        // The wait for the placeholder rows also covers the switch of state, so the two checks
        // after it can be plain ones: the header stays and the empty text is gone.
        QTRY_COMPARE(findItems(view, QStringLiteral("shimmerRow")).size(), 5);
        QVERIFY(findItem(view, QStringLiteral("head")));
        QVERIFY(!findItem(view, QStringLiteral("emptyText")));

        // Both changes are made in one evaluation, so the list goes from loading to one row
        // without the test waiting in an empty state between them.
        evalIn(view, QStringLiteral("jsStore.startShimmer = false; jsStore.items = [{name: 'x'}]"));
        QTRY_COMPARE(shownRows(view).size(), 1);
        QVERIFY(findItem(view, QStringLiteral("head")));
    }

    // Outside edit mode a tap runs the tap hook; in edit mode it toggles the check; save leaves.
    void tapsInAndOutOfEditMode()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList()));
        QTRY_COMPARE(shownRows(view).size(), 5);
        // Row indexes start at 0, so the row at 1 is B.
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(1)));
        QTRY_COMPARE(evalIn(view, QStringLiteral("scene.tapped.join()")).toString(), QStringLiteral("B"));

        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnEditOpen"))));
        QTRY_VERIFY(evalIn(view, QStringLiteral("jsStore.isEditing")).toBool());
        // The store's flag can change before the rows have drawn their check marks, so the visible
        // mark is awaited as well before a row is tapped.
        QTRY_VERIFY(findItem(view, QStringLiteral("rowCheck"))->isVisible());
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(2)));
        // The store keeps the indexes of checked rows, not their items: the tap on C gives 2.
        QTRY_COMPARE(evalIn(view, QStringLiteral("jsStore.checkIndexList.join()")).toString(), QStringLiteral("2"));
        // Still only B: had the tap in edit mode also run the tap hook, this would read B,C.
        QCOMPARE(evalIn(view, QStringLiteral("scene.tapped.join()")).toString(), QStringLiteral("B"));
        QCOMPARE(shownRows(view).at(2)->property("checked").toBool(), true);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnSave"))));
        QTRY_VERIFY(!evalIn(view, QStringLiteral("jsStore.isEditing")).toBool());
    }

    // The button stays down until edit mode opens by itself, and only then is it released. The
    // release must not count as a tap on the row as well.
    void longPressOpensEditMode()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList()));
        QTRY_COMPARE(shownRows(view).size(), 5);
        // The point is taken once, before the press, so that press and release hit the same place
        // even if the rows are laid out anew when edit mode opens.
        const QPoint at = centerOf(shownRows(view).at(0));
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        // The macro runs the event loop while it polls, which is what lets the long press run its
        // time with the button held.
        QTRY_VERIFY_WITH_TIMEOUT(evalIn(view, QStringLiteral("jsStore.isEditing")).toBool(), 5000);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QCOMPARE(evalIn(view, QStringLiteral("scene.tapped.length")).toInt(), 0);
    }

    // A bare list: scroll to top, count, edit open and menu; the menu's rows; in edit mode save,
    // cancel and check all.
    void bareListBarAndMenu()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList()));
        QTRY_COMPARE(shownRows(view).size(), 5);
        // A missing item and a hidden one both count as not shown, so the negative checks below
        // hold whether the bar leaves a button out or only hides it.
        auto shown = [&view](const char *name) {
            QQuickItem *item = findItem(view, QString::fromLatin1(name));
            return item && item->isVisible();
        };
        QVERIFY(shown("btnScrollToTop"));
        QVERIFY(shown("countTag"));
        QVERIFY(shown("btnEditOpen"));
        QVERIFY(shown("btnMenu"));
        // The scene sets no position hook. The QML list in exampleListBothWays sets onPositionTap,
        // and there this button is visible.
        QVERIFY(!shown("btnFocus"));
        QVERIFY(!shown("btnSave"));
        QCOMPARE(findItem(view, QStringLiteral("countTag"))->property("text").toString(), QStringLiteral("5"));

        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnMenu"))));
        QTRY_VERIFY(findItem(view, QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(view, QStringLiteral("更多")));
        QTRY_VERIFY(findText(view, QStringLiteral("多选 | 修改")));
        QVERIFY(findText(view, QStringLiteral("滚动回顶部")));
        QVERIFY(findText(view, QStringLiteral("滚动到底部")));
        // This relies on findText matching a whole text: the row for scrolling to the bottom
        // begins with the same characters and would otherwise be found here.
        QVERIFY(!findText(view, QStringLiteral("滚动到")));
        // The menu comes in from below the window. Until the row's centre is above the lower edge,
        // a click on it would land outside the view.
        QTRY_VERIFY(centerOf(findText(view, QStringLiteral("多选 | 修改"))).y() < view.height());   // slid in
        // The check above is met as soon as the centre crosses the edge, while the row may still
        // be moving; the pause lets it come to rest so the click point stays right.
        QTest::qWait(500);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findText(view, QStringLiteral("多选 | 修改"))));
        // Picking the row has two effects, awaited one after the other: the menu entry goes away
        // and the list enters edit mode.
        QTRY_VERIFY(!findItem(view, QStringLiteral("myListMenu")));
        QTRY_VERIFY(evalIn(view, QStringLiteral("jsStore.isEditing")).toBool());
        QTRY_VERIFY(shown("btnSave"));
        QVERIFY(shown("btnCancel"));
        QVERIFY(shown("btnCheckAll"));
        // The scene gives the list no hook for adding or removing, and edit mode then shows
        // neither button.
        QVERIFY(!shown("btnAdd"));
        QVERIFY(!shown("btnRemove"));
        QVERIFY(!shown("btnEditOpen"));
    }

    // A pull while a refresh runs ends at once and does not run the hook again.
    void refreshIsGuarded()
    {
        QQuickView view(m_env.engine, nullptr);
        // The hook goes in as the extra part, but its counter and pending resolver belong to the
        // scene, so they are added by replacing the scene's first property line. That line's text
        // must stay the same as in qmlList(), or nothing is replaced. Keeping the resolver in the
        // scene lets the test decide when the refresh ends.
        QVERIFY(showListScene(view, qmlList(QStringLiteral(
            "onReflush: () => { scene.refreshCalls++; return new Promise(resolve => { scene.pending = resolve }) }")).replace(
            QStringLiteral("property var tapped: []"), QStringLiteral("property var tapped: []\n    property int refreshCalls: 0\n    property var pending: null"))));
        QTRY_COMPARE(shownRows(view).size(), 5);
        // Thirty moves of 15 pixels take the pointer from y 150 to 600. The small steps with a
        // delay between them make it a drag the list can follow, where a single jump would not
        // look like a pull.
        auto pullDown = [&view] {
            QPoint at(640, 150);
            QTest::mousePress(&view, Qt::LeftButton, {}, at);
            for (int i = 0; i < 30; ++i) {
                at.ry() += 15;
                QTest::mouseMove(&view, at, 10);
            }
            QTest::mouseRelease(&view, Qt::LeftButton, {}, at, 10);
        };
        pullDown();
        // The hook has returned a promise that nobody has resolved yet, so the store stays in its
        // refreshing state for the whole second pull.
        QTRY_VERIFY(evalIn(view, QStringLiteral("jsStore.isReflush")).toBool());
        QCOMPARE(evalIn(view, QStringLiteral("scene.refreshCalls")).toInt(), 1);
        QVERIFY(findItem(view, QStringLiteral("refreshHeader"))->isVisible());
        // The list must have come to rest first, or the next press would catch a moving list
        // instead of starting a new pull.
        QTRY_VERIFY(!evalIn(view, QStringLiteral("list.body.flick.moving")).toBool());
        pullDown();
        QTRY_VERIFY(!evalIn(view, QStringLiteral("list.body.flick.moving")).toBool());
        // The second pull has ended with the first refresh still open, so a count of 2 would mean
        // the guard had let it through.
        QCOMPARE(evalIn(view, QStringLiteral("scene.refreshCalls")).toInt(), 1);
        // Resolving the stored promise is the only thing in this test that ends the refresh; the
        // flag follows once the promise has settled.
        evalIn(view, QStringLiteral("scene.pending(true)"));
        QTRY_VERIFY(!evalIn(view, QStringLiteral("jsStore.isReflush")).toBool());
    }

    // The handle drags at once: one move of the model, the change flag set.
    void dragByTheHandle()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList()));
        QTRY_COMPARE(shownRows(view).size(), 5);
        evalIn(view, QStringLiteral("jsStore.editOpen()"));
        QTRY_VERIFY(findItem(view, QStringLiteral("rowHandle"))->isVisible());
        auto *model = qvariant_cast<QAbstractItemModel *>(evalIn(view, QStringLiteral("jsStore.model")));
        QVERIFY(model);
        // The two spies tell a real row move from a rebuilt list: after a reset the names could be
        // in the right order too, but the views would lose their rows.
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        const QList<QQuickItem *> rows = shownRows(view);
        QList<QQuickItem *> handles;
        // The handle is looked up inside the first row, since a search through the whole view
        // could give the handle of another row.
        collectItems(rows.at(0), QStringLiteral("rowHandle"), handles);
        QCOMPARE(handles.size(), 1);
        // The handle belongs in the right half of the view. Before layout it may still be at the
        // left, and the press would then miss it.
        QTRY_VERIFY(handles.at(0)->mapToScene(QPointF(0, 0)).x() > view.width() / 2);   // laid out
        QPoint at = centerOf(handles.at(0));
        // The goal is fixed before the drag starts, because rows may shift to make room while the
        // handle is held.
        const int target = centerOf(rows.at(3)).y();
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        while (at.y() < target) {
            // The last step is cut to end exactly on the goal: with 4 pixels left it moves 4, not
            // 10, so the drop falls on the centre of the fourth row.
            at.ry() = std::min(target, at.y() + 10);
            QTest::mouseMove(&view, at, 10);
        }
        // The moving picture of the row is checked while the button is still down, the only time
        // it is meant to be seen.
        QTRY_VERIFY(findItem(view, QStringLiteral("dragCopy"))->isVisible());
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at, 10);
        // A goes from index 0 to index 3, so B, C and D each move up one place and E keeps its
        // own.
        QTRY_COMPARE(evalIn(view, QStringLiteral("jsStore.items.map(i => i.name).join('')")).toString(), QStringLiteral("BCDAE"));
        // The rows passed on the way must not move the model one by one; the drop makes a single
        // move.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QVERIFY(evalIn(view, QStringLiteral("jsStore.isChange")).toBool());
        // The copy is hidden after the drop but not destroyed, so the lookup still finds an item
        // to ask.
        QVERIFY(!findItem(view, QStringLiteral("dragCopy"))->isVisible());
    }

    // The four moves of the handle by keys.
    void keysMoveAFocusedHandle()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList()));
        QTRY_COMPARE(shownRows(view).size(), 5);
        evalIn(view, QStringLiteral("jsStore.editOpen()"));
        QTRY_VERIFY(findItem(view, QStringLiteral("rowHandle"))->isVisible());
        QQuickItem *handle = nullptr;
        // The order in which handles are found says nothing about their rows, so the row is
        // identified by its index, three parents above the handle. A change in the nesting of the
        // row's items needs a change here. An ancestor without an index property reads as 0 and so
        // cannot pass for row 1.
        for (QQuickItem *h : findItems(view, QStringLiteral("rowHandle")))
            if (h->parentItem()->parentItem()->parentItem()->property("index").toInt() == 1)
                handle = h;
        QVERIFY(handle);
        // Keys go to the item with active focus. The focus is set once for all the moves below, so
        // they also show that it stays with B while its row changes place.
        handle->forceActiveFocus();
        const auto order = [&view] { return evalIn(view, QStringLiteral("jsStore.items.map(i => i.name).join('')")).toString(); };
        // B starts at index 1 of ABCDE and is the row moved in every step: one down, to the end,
        // to the top, then one down again.
        QTest::keyClick(&view, Qt::Key_Down);
        QTRY_COMPARE(order(), QStringLiteral("ACBDE"));
        QTest::keyClick(&view, Qt::Key_End);
        QTRY_COMPARE(order(), QStringLiteral("ACDEB"));
        QTest::keyClick(&view, Qt::Key_Home);
        QTRY_COMPARE(order(), QStringLiteral("BACDE"));
        // There is no change to wait for here, so the next comparison covers it: Down turns BACDE
        // into ABCDE only if Up left B at the top.
        QTest::keyClick(&view, Qt::Key_Up);   // at the top: nothing
        QTest::keyClick(&view, Qt::Key_Down);
        QTRY_COMPARE(order(), QStringLiteral("ABCDE"));
    }

    // Columns of the grid: the width ÷ 650 units, rounded up.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // At 1080 × 1920 one unit is one pixel; the list's padding is 50 units at each side.
        QTest::addRow("1900 units") << 2000 << 3;
        // The edge of the rule: 2050 less two paddings of 50 is 1950, exactly three times 650, so
        // three columns are enough. One unit more gives 3.002, which rounds up to four.
        QTest::addRow("1950 units") << 2050 << 3;
        QTest::addRow("1951 units") << 2051 << 4;
        // Even below 650 units there is one column: 600 ÷ 650 is 0.92, rounded up to 1.
        QTest::addRow("600 units") << 700 << 1;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QQuickView view(m_env.engine, nullptr);
        // Nine items are enough to fill the first row at four columns, the widest case, so the
        // count below is limited by the layout and not by the data.
        QVERIFY(showListScene(view, QStringLiteral(R"(
    MyListStore { id: jsStore; layoutType: MyListStore.GridBox; items: [1,2,3,4,5,6,7,8,9].map(n => ({name: "n" + n})) }
    MyListWidget {
        id: list
        anchors.fill: parent
        store: jsStore
        itemInfo: Component { Text { property var item; text: item.name } }
    }
)"), {}, QSize(width, 1500), QSize(1080, 1920)));
        QTRY_VERIFY(!shownRows(view, QStringLiteral("myGridCell")).isEmpty());
        const QList<QQuickItem *> cells = shownRows(view, QStringLiteral("myGridCell"));
        int inFirstRow = 0;
        // Cells with the same y as the first one form its row. The 1 is added because
        // qFuzzyCompare works relative to the values and fails to match near zero, where the first
        // row may lie.
        for (QQuickItem *cell : cells)
            if (qFuzzyCompare(cell->y() + 1, cells.constFirst()->y() + 1))
                ++inFirstRow;
        QCOMPARE(inFirstRow, columns);
    }

    // The same small list built as a C++ controller and in QML alone: a tap plays (marks) the song,
    // the playing row is marked, and removing two checked rows asks, then removes them.
    void exampleListBothWays_data()
    {
        // Each body defines playing() and shownNames() in the scene, so the test asks both builds
        // the same questions without knowing where the state is kept.
        QTest::addColumn<QString>("body");
        QTest::addRow("C++ controller") << QStringLiteral(R"(
    MyListWidget {
        id: list
        anchors.fill: parent
        controller: ExampleSongsCtrl { id: ctrl; store: songs }
        itemInfo: Component { Text { property var item; objectName: "info"; text: item.name; font.pixelSize: 20 } }
    }
    function playing() { return ctrl.playingSid }
    function shownNames() { const out = []; for (let i = 0; i < songs.count; ++i) out.push(songs.itemAt(i).name); return out.join(",") }
)");
        // Here the hooks do in the scene what the controller does in the other build. The tap hook
        // stores the sid and then calls update() on the store, so that the rows ask again whether
        // they are selected.
        QTest::addRow("QML only") << QStringLiteral(R"(
    property int playingSid: -1
    MyListStore { id: jsStore; items: [1,2,3,4,5,6,7,8].map(n => ({sid: n, name: "歌曲 " + n})) }
    MyListWidget {
        id: list
        anchors.fill: parent
        store: jsStore
        itemInfo: Component { Text { property var item; objectName: "info"; text: item.name; font.pixelSize: 20 } }
        selected: (item, index) => item.sid === scene.playingSid
        onItemTap: (item, index) => { scene.playingSid = item.sid; jsStore.update() }
        onRemoveDoItemTip: (item, index) => item.name
        onRemoveDo: indexes => { jsStore.remove(indexes); return Promise.resolve(true) }
        onPositionTap: () => jsStore.scrollTo(0, false)
    }
    function playing() { return scene.playingSid }
    function shownNames() { return jsStore.items.map(i => i.name).join(",") }
)");
    }
    void exampleListBothWays()
    {
        QFETCH(QString, body);
        // Declared before the view, so it is destroyed after it: the scene holds a plain pointer
        // to this store.
        MySongListStore songs(exampleSongs(8));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, body, {{QStringLiteral("songs"), QVariant::fromValue<QObject *>(&songs)}}));
        QTRY_COMPARE(shownRows(view).size(), 8);
        QVERIFY(findItem(view, QStringLiteral("btnFocus"))->isVisible());
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(2)));
        // The songs' sids start at 1, so the row at index 2 plays sid 3.
        QTRY_COMPARE(evalIn(view, QStringLiteral("scene.playing()")).toInt(), 3);
        QTRY_VERIFY(shownRows(view).at(2)->property("selected").toBool());
        QVERIFY(!shownRows(view).at(1)->property("selected").toBool());

        evalIn(view, QStringLiteral("list.ctrl.store.editOpen()"));
        QTRY_VERIFY(findItem(view, QStringLiteral("btnRemove"))->isVisible());
        QVERIFY(!shownRows(view).at(2)->property("selected").toBool());   // no mark in edit mode
        // The fifth row is checked before the first on purpose: the question below lists song 5
        // and then song 1, so it keeps the order of checking, not that of the list.
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(4)));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(0)));
        QTRY_COMPARE(findItem(view, QStringLiteral("countTag"))->property("text").toString(), QStringLiteral("2/8"));
        // A button not yet laid out can have its centre outside the window, where a click would
        // not reach it.
        QTRY_VERIFY(centerOf(findItem(view, QStringLiteral("btnRemove"))).x() < view.width());   // the bar laid out
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnRemove"))));
        QTRY_VERIFY(findItem(view, QStringLiteral("alertDialog")));
        QCOMPARE(findItem(view, QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("确认删除?（2）"));
        QVERIFY(findText(view, QStringLiteral("1. 歌曲 5\n2. 歌曲 1\n")));
        // The dialog item can exist before its button has a size; a click on a button of height 0
        // would hit nothing.
        QTRY_VERIFY(findItem(view, QStringLiteral("alertConfirm"))->height() > 0);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("alertConfirm"))));
        QTRY_VERIFY(!findItem(view, QStringLiteral("alertDialog")));
        // Indexes 4 and 0 are gone, and the other six names keep their order.
        QTRY_COMPARE(evalIn(view, QStringLiteral("scene.shownNames()")).toString(),
                     QStringLiteral("歌曲 2,歌曲 3,歌曲 4,歌曲 6,歌曲 7,歌曲 8"));
        QTRY_COMPARE(shownRows(view).size(), 6);
        // Marked changed once the removal's promise has settled, which may be a turn later.
        QTRY_VERIFY(evalIn(view, QStringLiteral("list.ctrl.store.isChange")).toBool());
    }

    // A removal question dismissed while its confirmed hook still runs: the list stays busy (no
    // drag, no other edit action) until the hook ends, and the removal then counts as done.
    void removalOutlivesItsQuestion()
    {
        QQuickView view(m_env.engine, nullptr);
        // The remove hook returns a promise and leaves a function in the scene that removes the
        // rows and then resolves it. The test calls that function later, so it can dismiss the
        // question in between.
        QVERIFY(showListScene(view, QStringLiteral(R"(
    property var finishRemove: null
    MyListStore { id: jsStore; items: [1,2,3,4,5,6].map(n => ({sid: n, name: "歌曲 " + n})) }
    MyListWidget {
        id: list
        anchors.fill: parent
        store: jsStore
        itemInfo: Component { Text { property var item; text: item.name; font.pixelSize: 20 } }
        onRemoveDoItemTip: (item, index) => item.name
        onRemoveDo: indexes => new Promise(resolve => {
            scene.finishRemove = () => { jsStore.remove(indexes); resolve(true) }
        })
    }
)")));
        QTRY_COMPARE(shownRows(view).size(), 6);
        evalIn(view, QStringLiteral("list.ctrl.store.editOpen()"));
        QTRY_VERIFY(findItem(view, QStringLiteral("btnRemove"))->isVisible());
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(1)));
        QTRY_COMPARE(findItem(view, QStringLiteral("countTag"))->property("text").toString(), QStringLiteral("1/6"));
        QTRY_VERIFY(centerOf(findItem(view, QStringLiteral("btnRemove"))).x() < view.width());
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnRemove"))));
        // The condition is evaluated again and again while the dialog is being built, so it first
        // checks that the button exists and only then asks for its height.
        QTRY_VERIFY(findItem(view, QStringLiteral("alertConfirm")) && findItem(view, QStringLiteral("alertConfirm"))->height() > 0);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("alertConfirm"))));
        // The stored function shows that the confirm click has reached the hook. Esc before this
        // point would only cancel the question, and nothing would be running.
        QTRY_VERIFY(evalIn(view, QStringLiteral("scene.finishRemove !== null")).toBool());
        // Dismissed (Esc) while the hook runs.
        view.requestActivate();
        // Esc is sent only once the window is active, since focus and shortcuts depend on that.
        QVERIFY(QTest::qWaitForWindowActive(&view, myWindowWaitMs));
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(view, QStringLiteral("alertDialog")));
        // A fixed wait, because the next check expects nothing to change: busy is already true,
        // and a polling check would pass at once, before the closed dialog could have cleared it.
        QTest::qWait(200);   // the question's end reaches the list
        QVERIFY(evalIn(view, QStringLiteral("list.ctrl.store.busy")).toBool());
        evalIn(view, QStringLiteral("scene.finishRemove()"));
        // Busy must end with the hook's promise, though the question that started the removal is
        // long closed.
        QTRY_VERIFY(!evalIn(view, QStringLiteral("list.ctrl.store.busy")).toBool());
        QTRY_COMPARE(shownRows(view).size(), 5);
        QVERIFY(evalIn(view, QStringLiteral("list.ctrl.store.isChange")).toBool());
        // The removed row was the checked one, so no stale check may remain on the rows that moved
        // up.
        QCOMPARE(evalIn(view, QStringLiteral("list.ctrl.store.checkedCount")).toInt(), 0);
    }

    // The folder list: a tap enters a folder, Esc goes back up first.
    void folderListGoesUpBeforeLeaving()
    {
        // The tree is built from the inside out, files first, then the folder, then the root, so
        // each entity has its children when it is handed to its parent.
        QList<MyDirEntity_c> inner;
        for (int i = 0; i < 3; ++i) {
            MyDirEntity_c file(QStringLiteral("/music/a/%1.mp3").arg(i), QStringLiteral("%1.mp3").arg(i), MyDirType_e::File);
            file.setSong(exampleSongs(1, i).constFirst());
            inner.append(file);
        }
        MyDirEntity_c folder(QStringLiteral("/music/a/"), QStringLiteral("a"), MyDirType_e::Dir);
        folder.setChildren(inner);
        MyDirEntity_c root(QStringLiteral("/music/"), QStringLiteral("music"), MyDirType_e::Dir);
        root.setChildren(QList<MyDirEntity_c>{folder, MyDirEntity_c(QStringLiteral("/music/b.txt"), QStringLiteral("b.txt"), MyDirType_e::File)});
        // The list is shown in a popup entry of the navigator, as it is in a page or a sheet.
        MyNavigator_c::instance()->openPopup(QUrl::fromLocalFile(qEnvironmentVariable("TESSELO_SOURCE_DIR")
                                                                  + QStringLiteral("/tests/listkit/EmptyPopup.qml")), {});
        // The popup gives Esc something to close at the root. Its QML file is read from the source
        // tree, so TESSELO_SOURCE_DIR has to be set for this test.
        QCOMPARE(MyNavigator_c::instance()->depth(), 1);
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, QStringLiteral(R"(
    MyDirListStore { id: dirStore }
    MyDirList { id: list; anchors.fill: parent; store: dirStore; Component.onCompleted: ctrl.initRoot(treeRoot) }
)"), {{QStringLiteral("treeRoot"), QVariant::fromValue(root)}}));
        // The root holds the folder and one text file, with the folder first, so the tap on row 0
        // below enters it and shows its three files.
        QTRY_COMPARE(shownRows(view).size(), 2);
        QCOMPARE(findItem(view, QStringLiteral("dirCount"))->property("text").toString(), QStringLiteral("2"));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(shownRows(view).at(0)));
        QTRY_COMPARE(shownRows(view).size(), 3);
        QTRY_COMPARE(findItem(view, QStringLiteral("dirCount"))->property("text").toString(), QStringLiteral("3"));
        QVERIFY(!evalIn(view, QStringLiteral("list.ctrl.isFolderRoot")).toBool());
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(shownRows(view).size(), 2);
        QVERIFY(evalIn(view, QStringLiteral("list.ctrl.isFolderRoot")).toBool());
        QCOMPARE(MyNavigator_c::instance()->depth(), 1);   // went up, stayed
        // The same key now has no folder to leave, so it passes to the navigator and the depth
        // falls from 1 to 0.
        QTest::keyClick(&view, Qt::Key_Escape);               // at the root the entry closes
        QTRY_COMPARE(MyNavigator_c::instance()->depth(), 0);
        // In edit mode the bar shows no folder-up button, count or path.
        evalIn(view, QStringLiteral("dirStore.editOpen()"));
        // The list lives in the test's own view, not in the popup, so it is still there to be
        // checked after the entry has closed.
        QTRY_VERIFY(!findItem(view, QStringLiteral("dirBar"))->isVisible());
    }

    // Rows scrolled out of the top of a list or a grid stay inside it: the list's control bar and
    // what lies above the list (a page's tab row) look as they did before the scroll.
    void scrolledRowsStayInside_data()
    {
        // The value is the name of the layout as QML spells it; it is put into the scene text and
        // also picks the object name of the cells.
        QTest::addColumn<QString>("layout");
        QTest::addRow("list") << QStringLiteral("ListBox");
        QTest::addRow("grid") << QStringLiteral("GridBox");
    }
    void scrolledRowsStayInside()
    {
        QFETCH(QString, layout);
        QQuickView view(m_env.engine, nullptr);
        // The list starts at y 200 under a line of text, and its rows carry solid coloured boxes,
        // so a row painted above its area would change the picture there.
        QVERIFY(showListScene(view, QStringLiteral(R"(
    Text { y: 60; x: 40; text: "歌曲 文件夹 艺术家 专辑"; font.pixelSize: 40; color: ThemeStore.mytheme.textMainColor }
    MyListStore { id: jsStore; layoutType: MyListStore.%1; items: Array.from({length: 80}, (_, n) => ({name: "row " + n})) }
    MyListWidget {
        id: list
        y: 200
        width: parent.width
        height: parent.height - 200
        store: jsStore
        itemInfo: Component { Rectangle { property var item; width: 300; height: 60; color: "#d04040"
                                          Text { anchors.centerIn: parent; text: parent.item.name; font.pixelSize: 30 } } }
    }
)").arg(layout)));
        const QString cell = layout == u"GridBox" ? QStringLiteral("myGridCell") : QStringLiteral("myListRow");
        QTRY_VERIFY(shownRows(view, cell).size() >= 2);
        auto *body = qobject_cast<QQuickItem *>(qvariant_cast<QObject *>(evalIn(view, QStringLiteral("list.body"))));
        auto *flick = qvariant_cast<QObject *>(evalIn(view, QStringLiteral("list.body.flick")));
        QVERIFY(body && flick);
        // A grabbed image is measured in device pixels while item positions are in scene units. At
        // a ratio of 2, a body starting at 260 is cut at 520.
        const qreal k = view.effectiveDevicePixelRatio();
        const int top = int(body->mapToScene(QPointF(0, 0)).y() * k);
        // The body must start below the list's own top at 200: the strip compared then holds both
        // the text above the list and its control bar.
        QVERIFY(top > 200 * k);
        quickSettle(&view);
        const QImage before = view.grabWindow().copy(0, 0, int(view.width() * k), top);
        const qreal start = flick->property("contentY").toReal();
        // The scroll is counted from the present position, since the content of a flickable need
        // not start at 0.
        flick->setProperty("contentY", start + 700);
        // A row must really lie above the list's top edge before the second picture is taken, or
        // equal pictures would prove nothing.
        QTRY_VERIFY(shownRows(view, cell).constFirst()->mapToScene(QPointF(0, 0)).y() < 200);
        quickSettle(&view);
        // The pictures are compared pixel by pixel, so both are taken only after the view has
        // settled.
        QCOMPARE(view.grabWindow().copy(0, 0, int(view.width() * k), top), before);
    }

    // A list of 10,000 songs that has stopped scrolling draws no frame.
    void stillAtRest()
    {
        MySongListStore songs(exampleSongs(10000));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, QStringLiteral(R"(
    MyListWidget {
        id: list
        anchors.fill: parent
        controller: ExampleSongsCtrl { store: songs }
        itemInfo: Component { Text { property var item; text: item.name + " · " + item.artist; font.pixelSize: 20 } }
    }
)"), {{QStringLiteral("songs"), QVariant::fromValue<QObject *>(&songs)}}));
        QTRY_VERIFY(!shownRows(view).isEmpty());
        auto *flick = qvariant_cast<QObject *>(evalIn(view, QStringLiteral("list.body.flick")));
        QVERIFY(flick);
        // The jump puts the list far from its top, where rows have to be filled from the middle of
        // the data, and the flick then lets it come to rest by itself.
        flick->setProperty("contentY", 40000);
        QMetaObject::invokeMethod(flick, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -4000));
        QTRY_VERIFY_WITH_TIMEOUT(!flick->property("moving").toBool(), 15000);
        QTest::qWait(800);   // the frame that shows the rest position
        int frames = 0;
        // Counting starts only after the list has settled, so frames of the flick are left out.
        // With this object as context the lambda runs on the test's thread, even if the render
        // thread emits the signal.
        connect(&view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(2000);
        // Even one frame in the two seconds fails the test: an animation or timer that keeps
        // repainting would show up here.
        QCOMPARE(frames, 0);
    }

    // The test scene of 10,000 songs in list and grid layout and in edit mode with checks, in a
    // light and a night theme; saved to TESSELO_SHOTS_DIR when it is set.
    void sceneShots_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addRow("light") << int(MyThemeIndex_e::tesseloLight);
        QTest::addRow("night") << int(MyThemeIndex_e::tesseloNight);
    }
    void sceneShots()
    {
        QFETCH(int, theme);
        m_env.theme->setIndex(MyThemeIndex_e(theme));
        const QString name = MyThemeIndex_c::name(MyThemeIndex_e(theme));
        const QString dir = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        // Each layout gets a new store, controller and view. They are declared in that order, so
        // the view is destroyed first, then the controller, then the store it points to.
        for (const bool grid : {false, true}) {
            MySongListStore::Options options;
            options.layoutType = MyListLayoutArg_c::of(grid ? MyListLayoutType_e::GridBox : MyListLayoutType_e::ListBox);
            MySongListStore songs(exampleSongs(10000), options);
            ExampleSongsCtrl ctrl(&songs);
            ctrl.init();
            // Song 3 is marked as playing, so the shots taken outside edit mode can show the
            // playing row near the top.
            ctrl.setPlayingSid(3);
            QQuickView view(m_env.engine, nullptr);
            QVERIFY(showListScene(view, QStringLiteral("SongListScene { anchors.fill: parent; songCtrl: cppCtrl }"),
                                  {{QStringLiteral("cppCtrl"), QVariant::fromValue<QObject *>(&ctrl)}}));
            const QString cell = grid ? QStringLiteral("myGridCell") : QStringLiteral("myListRow");
            QTRY_VERIFY(shownRows(view, cell).size() >= 4);
            QCOMPARE(findItem(view, QStringLiteral("countTag"))->property("text").toString(), QStringLiteral("10000"));
            QTest::qWait(300);
            // The picture is taken and checked for null even when no folder is set; only the
            // writing depends on it. A failed QVERIFY in here returns from the lambda alone, so
            // the steps after the call still run.
            auto save = [&](const QString &what) {
                const QImage shot = view.grabWindow();
                QVERIFY(!shot.isNull());
                if (!dir.isEmpty())
                    shot.save(QDir(dir).filePath(QStringLiteral("list-kit-%1-%2.png").arg(what, name)));
            };
            save(grid ? QStringLiteral("grid") : QStringLiteral("list"));
            if (!grid) {
                // The "更多" menu with its jump strip.
                QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnMenu"))));
                // The jump strip is built from the row count, and an entry such as 8500 shows that
                // it reaches far into the 10,000 rows.
                QTRY_VERIFY(findItem(view, QStringLiteral("jump_8500")));
                QTest::qWait(300);
                save(QStringLiteral("menu"));
                // Resetting the navigator closes the menu without picking a row, so the list is
                // still outside edit mode for the next step.
                MyNavigator_c::instance()->reset();
                QTRY_VERIFY(!findItem(view, QStringLiteral("myListMenu")));
            }
            songs.editOpen();
            // The rows are checked through the controller instead of by clicks, so the same three
            // checks work for list and grid alike.
            for (int i : {1, 2, 4})
                ctrl.itemCheck(i);
            QTRY_COMPARE(findItem(view, QStringLiteral("countTag"))->property("text").toString(), QStringLiteral("3/10000"));
            QTest::qWait(1500);
            save(grid ? QStringLiteral("grid-edit") : QStringLiteral("edit"));
        }
        // The theme belongs to the environment shared by the tests, so it goes back to light for
        // those that follow.
        m_env.theme->setIndex(MyThemeIndex_e::tesseloLight);
    }

    // The menu hook may give null in place of its rows; the list must then open no menu at all,
    // not an empty one.
    void menuHookGivingNoneOpensNothing()
    {
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showListScene(view, qmlList(QStringLiteral("onMenuTap: (rows, editing) => null"))));
        QTRY_COMPARE(shownRows(view).size(), 5);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(findItem(view, QStringLiteral("btnMenu"))));
        // Nothing is expected to happen, so there is no state to poll for; the pause gives a
        // wrongly opened menu time to appear.
        QTest::qWait(300);
        // The depth is checked as well as the item, since an entry could be on the navigator
        // without its menu being found in the view.
        QCOMPARE(MyNavigator_c::instance()->depth(), 0);
        QVERIFY(!findItem(view, QStringLiteral("myListMenu")));
    }
};

// The macro supplies main() with the application object that windows need. The class is declared
// in a source file, so its moc output is included after it, where the full class is known.
QTEST_MAIN(TestListView)
#include "tst_listview.moc"
