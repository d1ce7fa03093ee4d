/*
 * Runs the list controller over a real store and a fake UI that records menus, questions and
 * toasts, so no window is needed. A test fills the controller's options with small coroutine
 * hooks, builds store, model tester and controller from them, and then calls the controller's
 * actions as a user's taps would. Results are read back from the store, the fake UI's records and
 * the scroll controller's signal. Actions are run to their end with runTask, started and polled
 * for, or held on a gate so that the state during the wait can be checked.
 */
#include "ListTestSupport.h"
#include "MyListCtrl.h"
#include "MyListEnv.h"
#include "MyListStore.h"
#include "SongEntity.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The list frame: its controls by hook state, the edit actions with their questions, the "更多"
// menu with the jump strip, refresh, long press, and the lock around awaited actions.
namespace {

using Store = MyListStore<QString>;
using Ctrl = MyListWidgetCtrl<QString>;
using AsyncFn = MyListCtrlBase::AsyncFn;
using Btn = MyListCtrlBtn_c<AsyncFn>;

// Items are named after their starting position, s0 to s(n-1), so an item's text still tells where
// it stood after a move or removal. A count of 0 gives an empty list.
QStringList numbered(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("s%1").arg(i));
    return out;
}

// Builds a hook with a fixed answer. The counter is captured as a pointer, so the int it points to
// must outlive the last run of the hook.
AsyncFn answering(bool answer, int *calls = nullptr)
{
    // The body has no co_await and a QCoro task starts running at once, so the captures are read
    // before the call returns and cannot dangle.
    return [answer, calls]() -> QCoro::Task<bool> {
        if (calls)
            ++*calls;
        co_return answer;
    };
}

// A controller over a fresh store, with its model under the tester.
struct Fixture {
    // The order of these members matters: the tester reads the store's model and the controller
    // gets a pointer to the store, so the store has to be built first and destroyed last.
    Store store;
    QAbstractItemModelTester tester;
    Ctrl ctrl;
    Fixture(int n, Ctrl::Options options = Ctrl::Options())
        : store(numbered(n)), tester(store.model(), QAbstractItemModelTester::FailureReportingMode::QtTest),
          ctrl(&store, std::move(options))
    {
        // The tester is already attached at this point, so any change that init makes to the model
        // is checked too.
        ctrl.init();
    }
};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot it is
// named after. Expected texts are written out in full, so a changed wording fails here.
class TestListCtrl : public QObject {
    Q_OBJECT

private slots:
    // The titles, questions and toasts compared below are Chinese literals, so the texts are set
    // once before the first test.
    void initTestCase() { useChineseTexts(); }
    // Qt Test calls this before each test function and again before each data row, so settings
    // left in the shared environment do not carry over to the next row.
    void init() { MyListEnv::instance()->reset(); }

    // 100 is the last count without a strip. In the other rows the targets are evenly spaced
    // multiples of 100 that stay below the count: 1800 gives steps of 400 up to 1600, and 6000
    // gives steps of 1100 up to 5500.
    void jumpStrip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("targets");
        QTest::addRow("100") << 100 << QList<int>{};
        QTest::addRow("101") << 101 << QList<int>{100};
        QTest::addRow("150") << 150 << QList<int>{100};
        QTest::addRow("1000") << 1000 << QList<int>{200, 400, 600, 800};
        QTest::addRow("1800") << 1800 << QList<int>{400, 800, 1200, 1600};
        QTest::addRow("2000") << 2000 << QList<int>{400, 800, 1200, 1600};
        QTest::addRow("6000") << 6000 << QList<int>{1100, 2200, 3300, 4400, 5500};
    }
    void jumpStrip()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, targets);
        QCOMPARE(MyListCtrlBase::jumpTargets(count), targets);
        Fixture f(count);
        const MyListMenuRow_c *row = nullptr;
        // row will point into this list, so the list is kept in a local that lives until onJump
        // has been called. Looping over the call's result directly would leave row dangling.
        const auto rows = f.ctrl.buildMenuRows();
        for (const MyListMenuRow_c &r : rows)
            if (r.id == QLatin1String("jump"))
                row = &r;
        // Without targets the row has to be missing altogether, not present with an empty strip.
        // The test then ends early, since there is no button to try.
        QCOMPARE(row != nullptr, !targets.isEmpty());
        if (!row)
            return;
        QCOMPARE(row->title, QStringLiteral("滚动到"));
        QCOMPARE(row->jumpTargets, targets);
        // A button jumps without animation, then the menu closes.
        FakeListUi ui;
        // In list layout an unattached scroll controller sends no request at all, so the spy would
        // stay empty without this.
        f.store.scrollController()->setAttached(true);
        QSignalSpy requests(f.store.scrollController(), &MyListScrollCtrl::scrollRequested);
        row->onJump(targets.constLast());
        QCOMPARE(requests.count(), 1);
        // Rows count from 0, so target 800 of a 1000-item list asks for row 799, which is the
        // 800th item.
        QCOMPARE(requests.at(0).at(0).toInt(), targets.constLast() - 1);
        QCOMPARE(requests.at(0).at(1).toBool(), false);
        QCOMPARE(ui.menusClosed, 1);
    }

    // 1951 is the first whole width with a fourth column, as 1950 still gives three. Widths of 300
    // and 0 both give one column, because a grid with zero columns would have nowhere to put its
    // cells.
    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("1900") << 1900.0 << 3;
        QTest::addRow("1950") << 1950.0 << 3;
        QTest::addRow("1951") << 1951.0 << 4;
        QTest::addRow("narrower than a cell") << 300.0 << 1;
        QTest::addRow("no width") << 0.0 << 1;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(MyListCtrlBase::gridColumns(width), columns);
    }

    // The menu's rows by hook state and edit mode.
    void menuRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("add");      // -1 absent, else MyListCtrlBtnState_e
        QTest::addColumn<int>("remove");
        QTest::addColumn<QString>("removeTitle");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("emphasised");
        const int show = int(MyListCtrlBtnState_e::Show), disable = int(MyListCtrlBtnState_e::Disable);
        QTest::addRow("defaults") << 100 << false << -1 << -1 << QString()
                                  << QStringList{"多选 | 修改", "滚动回顶部", "滚动到底部"} << "多选 | 修改";
        // One item more than 100 brings in the jump row, and its place is between the two scroll
        // rows.
        QTest::addRow("defaults, 101 items") << 101 << false << -1 << -1 << QString()
                                             << QStringList{"多选 | 修改", "滚动回顶部", "滚动到", "滚动到底部"} << "多选 | 修改";
        // Edit mode replaces the single edit row with two, save and cancel, and both are
        // emphasised.
        QTest::addRow("defaults, editing") << 5 << true << -1 << -1 << QString()
                                           << QStringList{"保存修改", "取消修改", "滚动回顶部", "滚动到底部"} << "保存修改,取消修改";
        QTest::addRow("add and remove") << 5 << false << show << show << QString()
                                        << QStringList{"添加", "删除", "多选 | 修改", "滚动回顶部", "滚动到底部"}
                                        << "添加,删除,多选 | 修改";
        // A set removeTipTitle replaces the standard title of the remove row, while the row keeps
        // its place and emphasis.
        QTest::addRow("remove titled") << 5 << true << -1 << show << QStringLiteral("取消选择")
                                       << QStringList{"取消选择", "保存修改", "取消修改", "滚动回顶部", "滚动到底部"}
                                       << "取消选择,保存修改,取消修改";
        // Disable keeps the add row in the menu, but the row loses its emphasis and its tap. Only
        // the save and cancel rows are left emphasised.
        QTest::addRow("add disabled") << 5 << true << disable << -1 << QString()
                                      << QStringList{"添加", "保存修改", "取消修改", "滚动回顶部", "滚动到底部"} << "保存修改,取消修改";
    }
    void menuRows()
    {
        QFETCH(int, count);
        QFETCH(bool, editing);
        QFETCH(int, add);
        QFETCH(int, remove);
        QFETCH(QString, removeTitle);
        QFETCH(QStringList, titles);
        QFETCH(QString, emphasised);
        Ctrl::Options options;
        // -1 leaves the option untouched, so the controller's own default decides. The values from
        // 0 up are cast back to the button state.
        if (add >= 0)
            options.onAddTap = Btn{MyListCtrlBtnState_e(add), answering(true)};
        if (remove >= 0)
            options.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>{MyListCtrlBtnState_e(remove),
                                                                 [](QList<int>) -> QCoro::Task<bool> { co_return true; }};
        if (!removeTitle.isEmpty())
            options.removeTipTitle = removeTitle;
        Fixture f(count, options);
        if (editing)
            f.store.editOpen();
        FakeListUi ui;
        // The menu goes through the tap action instead of buildMenuRows, so one call covers both
        // the showing and the rows handed to the store's menu controller.
        QVERIFY(runTask(f.ctrl.onMenuTapDo()));
        QCOMPARE(ui.menusShown, 1);
        MyListMenuModel *menu = f.store.menuController();
        QCOMPARE(menu->titles(), titles);
        QStringList emphasis;
        for (const MyListMenuRow_c &row : menu->rows())
            if (row.emphasis)
                emphasis.append(row.title);
        // Titles are joined in row order, so this checks the order of the emphasised rows as well
        // as which ones they are.
        QCOMPARE(emphasis.join(u','), emphasised);
        // Where an add row exists, it may be tapped in state Show only. Rows of the table without
        // an add hook skip this check.
        if (const MyListMenuRow_c *addRow = menu->find(QStringLiteral("add")))
            QCOMPARE(addRow->hasTap(), add == int(MyListCtrlBtnState_e::Show));
    }

    // The onMenuTap hook gets the finished rows and answers with the rows to show. An empty
    // optional means that no menu appears and the action itself answers false.
    void menuHookDecides()
    {
        FakeListUi ui;
        Ctrl::Options none;
        none.onMenuTap = [](MyListCtrlBase::MenuRows, bool) -> QCoro::Task<std::optional<MyListCtrlBase::MenuRows>> {
            co_return std::nullopt;
        };
        Fixture quiet(3, none);
        QVERIFY(!runTask(quiet.ctrl.onMenuTapDo()));
        QCOMPARE(ui.menusShown, 0);

        Ctrl::Options extra;
        // Starts as true so that the check below fails both when the hook is handed the wrong mode
        // and when it never runs.
        bool sawEditing = true;
        extra.onMenuTap = [&sawEditing](MyListCtrlBase::MenuRows rows, bool editing) -> QCoro::Task<std::optional<MyListCtrlBase::MenuRows>> {
            sawEditing = editing;
            rows.prepend({.id = QStringLiteral("search"), .title = QStringLiteral("搜索")});
            co_return rows;
        };
        Fixture own(3, extra);
        QVERIFY(runTask(own.ctrl.onMenuTapDo()));
        QVERIFY(!sawEditing);
        QCOMPARE(own.store.menuController()->titles().constFirst(), QStringLiteral("搜索"));
        QCOMPARE(ui.menusShown, 1);
    }

    // A bare list: scroll to top, count, edit open and menu; in edit mode save, cancel and check
    // all; long press opens edit mode; no refresh.
    void bareListControls()
    {
        Fixture f(4);
        QCOMPARE(f.ctrl.positionTapState(), int(MyListCtrlBtnState_e::Hide));
        QCOMPARE(f.ctrl.addTapState(), int(MyListCtrlBtnState_e::Hide));
        QCOMPARE(f.ctrl.removeDoState(), int(MyListCtrlBtnState_e::Hide));
        // These states do not follow the mode: save and cancel already report Show here, before
        // edit mode has been opened.
        QCOMPARE(f.ctrl.editOpenState(), int(MyListCtrlBtnState_e::Show));
        QCOMPARE(f.ctrl.editSaveState(), int(MyListCtrlBtnState_e::Show));
        QCOMPARE(f.ctrl.editCancelState(), int(MyListCtrlBtnState_e::Show));
        QVERIFY(!f.ctrl.hasReflush());
        // reflushDo answers with an optional, and the negation checks that it is empty, meaning
        // that no refresh ran. It does not test for an answer of false.
        QVERIFY(!runTask(f.ctrl.reflushDo()));
        QCOMPARE(f.ctrl.countText(), QStringLiteral("4"));
        f.ctrl.itemLongPress(2);
        // The long press is not awaited, so edit mode is polled for instead of being expected at
        // once.
        QTRY_VERIFY(f.store.isEditing());
        QVERIFY(f.ctrl.showCheck());
        f.ctrl.itemTap(1);
        f.ctrl.itemTap(3);
        // In edit mode the text is checked/total, where the same list showed a bare 4 before.
        QCOMPARE(f.ctrl.countText(), QStringLiteral("2/4"));
        // With 2 of 4 checked this fills in the rest. The second tap starts from all checked and
        // therefore clears them.
        f.ctrl.tapCheckAll();
        QVERIFY(f.ctrl.allChecked());
        f.ctrl.tapCheckAll();
        QCOMPARE(f.store.checkedCount(), 0);
        // In edit mode a long press opens nothing again and keeps the backup.
        f.ctrl.dragItem(0, 4);
        f.ctrl.itemLongPress(0);
        // The drag has made the working list s1, s2, s3, s0, so a backup taken again by the long
        // press would no longer equal the starting order.
        QCOMPARE(*f.store.backupList(), numbered(4));
        QVERIFY(runTask(f.ctrl.onEditSaveDo()));
        QVERIFY(!f.store.isEditing());
    }

    void tapsByMode()
    {
        QStringList tapped;
        Ctrl::Options options;
        options.onItemTap = [&tapped](const QString &s, int) { tapped.append(s); };
        Fixture f(3, options);
        f.ctrl.itemTap(1);
        QCOMPARE(tapped, QStringList{QStringLiteral("s1")});
        QCOMPARE(f.store.checkedCount(), 0);   // outside edit mode a tap never checks
        f.store.editOpen();
        f.ctrl.itemTap(2);
        QCOMPARE(tapped.size(), 1);            // in edit mode it never taps
        QCOMPARE(f.store.checkIndexList(), QList<int>{2});
    }

    // Covers two ways for a long press to leave edit mode closed: the hook is asked and answers
    // false, or the button is hidden.
    void longPressAsksEditOpen()
    {
        int calls = 0;
        Ctrl::Options refuse;
        refuse.onEditOpen = Btn::shown(answering(false, &calls));
        Fixture f(3, refuse);
        f.ctrl.itemLongPress(0);
        // Waiting for the hook's call comes first. Otherwise the next check could pass merely
        // because the press had not been handled yet.
        QTRY_COMPARE(calls, 1);
        QVERIFY(!f.store.isEditing());
        Ctrl::Options hidden;
        hidden.onEditOpen = Btn::hidden();
        Fixture g(3, hidden);
        g.ctrl.itemLongPress(0);
        QVERIFY(!g.store.isEditing());
    }

    // Checking item 7 then item 2: the question lists 7 then 2, the hook gets 2 then 7.
    void removeAsksAndHandsIndexes()
    {
        FakeListUi ui;
        QList<int> got;
        Ctrl::Options options;
        options.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>::shown([&got](QList<int> checked) -> QCoro::Task<bool> {
            got = checked;
            co_return true;
        });
        options.onRemoveDoItemTip = [](const QString &s, int) { return QStringLiteral("第") + s; };
        Fixture f(10, options);
        f.store.editOpen();
        f.ctrl.itemTap(7);
        f.ctrl.itemTap(2);
        QVERIFY(runTask(f.ctrl.onRemoveTapDo()));
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.at(0).title, QStringLiteral("确认删除?（2）"));
        // The question numbers the items from 1 in the order of the taps and takes each text from
        // onRemoveDoItemTip.
        QCOMPARE(ui.questions.at(0).text, QStringLiteral("1. 第s7\n2. 第s2\n"));
        QCOMPARE(got, (QList<int>{2, 7}));
        // This hook only records the indexes and removes nothing from the store, so it is the true
        // answer alone that clears the checks and marks the list as changed.
        QVERIFY(f.store.checkIndexList().isEmpty());
        QVERIFY(f.store.isChange());
        QCOMPARE(MyListCtrlBase::removeQuestionTitle(QStringLiteral("取消选择"), 2), QStringLiteral("取消选择（2）"));
    }

    void removeRefusals_data()
    {
        QTest::addColumn<bool>("checkSome");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("toast");
        // confirm and answer are both true here, so only the empty selection can stop the removal.
        // It is also the one refusal that shows a toast; the other two end without a message.
        QTest::addRow("nothing checked") << false << true << true << QStringLiteral("请选中要删除的内容");
        QTest::addRow("question dismissed") << true << false << true << QString();
        QTest::addRow("hook answers false") << true << true << false << QString();
    }
    void removeRefusals()
    {
        QFETCH(bool, checkSome);
        QFETCH(bool, confirm);
        QFETCH(bool, answer);
        QFETCH(QString, toast);
        FakeListUi ui;
        ui.confirm = confirm;
        Ctrl::Options options;
        options.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>::shown([answer](QList<int>) -> QCoro::Task<bool> { co_return answer; });
        Fixture f(5, options);
        f.store.editOpen();
        if (checkSome)
            f.ctrl.itemTap(3);
        QVERIFY(!runTask(f.ctrl.onRemoveTapDo()));
        QCOMPARE(ui.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        // A refused removal keeps the check, so the user can try again without selecting the item
        // anew.
        QCOMPARE(f.store.checkedCount(), checkSome ? 1 : 0);
        QVERIFY(!f.store.isChange());
    }

    void cancelAsksOnlyAfterAChange()
    {
        FakeListUi ui;
        Fixture f(4);
        f.store.editOpen();
        QVERIFY(runTask(f.ctrl.onEditCancleDo()));
        QVERIFY(!f.store.isEditing());
        // Nothing was changed since editOpen, so there is nothing to lose and the cancel goes
        // through without a question.
        QVERIFY(ui.questions.isEmpty());

        f.store.editOpen();
        // A real move is needed to raise the change flag, since the question depends on that flag.
        QVERIFY(f.ctrl.dragItem(0, 4));
        ui.confirm = false;
        QVERIFY(!runTask(f.ctrl.onEditCancleDo()));
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.at(0).title, QStringLiteral("确定放弃修改?"));
        QVERIFY(f.store.isEditing());
        ui.confirm = true;
        QVERIFY(runTask(f.ctrl.onEditCancleDo()));
        QVERIFY(!f.store.isEditing());
        // The order s1, s2, s3, s0 left by the drag is gone, and the items from before edit mode
        // are back.
        QCOMPARE(f.store.list(), numbered(4));
    }

    void addScrollsToTheEnd()
    {
        FakeListUi ui;
        QStringList more{QStringLiteral("x"), QStringLiteral("y")};
        // The hook needs the store, but the fixture takes the options before the store exists
        // outside it. The pointer is therefore captured by reference and filled in afterwards,
        // before the hook first runs.
        Store *storePtr = nullptr;
        Ctrl::Options options;
        options.onAddTap = Btn::shown([&]() -> QCoro::Task<bool> {
            storePtr->appendItems(more);
            co_return true;
        });
        Fixture f(3, options);
        storePtr = &f.store;
        f.store.scrollController()->setAttached(true);
        f.store.editOpen();
        QSignalSpy requests(f.store.scrollController(), &MyListScrollCtrl::scrollRequested);
        QVERIFY(runTask(f.ctrl.onAddTapDo()));
        QVERIFY(f.store.isChange());
        // QSignalSpy::wait notices only signals that arrive while it is waiting, so this also
        // demands that the scroll request comes after onAddTapDo has ended.
        QVERIFY(requests.wait(5000));
        QCOMPARE(requests.at(0).at(0).toInt(), 4);   // count 5, the last row in view

        int calls = 0;
        Ctrl::Options refused;
        refused.onAddTap = Btn::shown(answering(false, &calls));
        Fixture g(3, refused);
        g.store.editOpen();
        // A false answer means that nothing was added, so the change flag must stay down.
        QVERIFY(!runTask(g.ctrl.onAddTapDo()));
        QVERIFY(!g.store.isChange());
    }

    // The menu's add and remove rows outside edit mode open it first.
    void menuAddAndRemoveRows()
    {
        FakeListUi ui;
        Ctrl::Options options;
        options.onAddTap = Btn::shown(answering(false));
        options.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>::shown([](QList<int>) -> QCoro::Task<bool> { co_return true; });
        Fixture f(3, options);
        QVERIFY(runTask(f.ctrl.onMenuTapDo()));
        f.store.menuController()->tap(0);   // 添加, whose hook answers false
        // A tap on a menu row starts the action without a task to await, so its end is read from
        // the store's busy flag.
        QTRY_VERIFY(!f.store.busy());
        QVERIFY(!f.store.isEditing());
        QCOMPARE(f.store.list(), numbered(3));
        QCOMPARE(ui.menusClosed, 1);

        QVERIFY(runTask(f.ctrl.onMenuTapDo()));
        // The add row stands at 0 because its hook is set, which puts the remove row at 1.
        f.store.menuController()->tap(1);   // 删除 with nothing checked
        QTRY_COMPARE(ui.toasts, QStringList{QStringLiteral("请选中要删除的内容")});
        // Unlike the refused add, a removal with nothing checked leaves edit mode open, so items
        // can be checked right away.
        QVERIFY(f.store.isEditing());
    }

    // While an awaited action runs, other edit actions, drags and check toggles are ignored.
    void awaitedActionsLockTheList()
    {
        TestGate gate;
        Ctrl::Options options;
        options.onEditSave = MyListCtrlBtn_c<Store::EditHook>::shown(
            [&gate](const QStringList &, const std::optional<QStringList> &, bool) -> QCoro::Task<bool> {
                co_await gate.wait();
                co_return true;
            });
        Fixture f(6, options);
        f.store.editOpen();
        f.ctrl.itemTap(1);
        bool saved = false;
        // Starts the save without awaiting it, so control comes back here once the hook reaches
        // the gate. Controller and flag are parameters, not captures: a coroutine copies its
        // parameters into its frame, while captures would die with this temporary lambda.
        [](MyListCtrlBase *ctrl, bool *done) -> QCoro::Task<> { *done = co_await ctrl->onEditSaveDo(); }(&f.ctrl, &saved);
        // One waiter proves that the save has reached the hook and hangs there, so the checks that
        // follow really run during the wait.
        QCOMPARE(gate.waiting, 1);
        QVERIFY(f.store.busy());
        QVERIFY(f.ctrl.saving());
        f.ctrl.itemTap(2);
        f.ctrl.itemCheck(3);
        f.ctrl.tapCheckAll();
        QVERIFY(!f.ctrl.dragItem(0, 6));
        QVERIFY(!runTask(f.ctrl.onRemoveTapDo()));
        QVERIFY(!runTask(f.ctrl.onEditCancleDo()));
        // Only the check made before the save is left; had a later tap, check or check-all got
        // through, rows 2, 3 or all of them would be here too.
        QCOMPARE(f.store.checkIndexList(), QList<int>{1});
        QCOMPARE(f.store.list(), numbered(6));
        gate.open();
        QTRY_VERIFY(saved);
        QVERIFY(!f.store.busy());
        QVERIFY(!f.store.isEditing());

        // A drag while the removal question is open cannot move the confirmed items.
        FakeListUi ui;
        // The fake UI holds back its answer on this gate, so the removal stops at the open
        // question with item 4 already chosen.
        TestGate answer;
        ui.answerGate = &answer;
        QStringList removed;
        Store *storePtr = &f.store;
        Ctrl::Options removing;
        removing.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>::shown([&](QList<int> checked) -> QCoro::Task<bool> {
            for (int i : checked)
                removed.append(storePtr->at(i));
            co_return true;
        });
        Fixture g(6, removing);
        // The hook captured the pointer itself by reference, so turning it to the second store
        // here is enough and has to happen before the removal runs.
        storePtr = &g.store;
        g.store.editOpen();
        g.ctrl.itemTap(4);
        bool done = false;
        [](MyListCtrlBase *ctrl, bool *flag) -> QCoro::Task<> { *flag = co_await ctrl->onRemoveTapDo(); }(&g.ctrl, &done);
        // Moving s4 to the top would give s4, s0, s1, s2, s3, s5. Index 4, taken before the
        // question, would then name s3 and the wrong item would be removed.
        QVERIFY(!g.ctrl.dragItem(4, 0));
        answer.open();
        QTRY_VERIFY(done);
        QCOMPARE(removed, QStringList{QStringLiteral("s4")});
    }

    void refreshGuard()
    {
        TestGate gate;
        int calls = 0;
        Ctrl::Options options;
        options.onReflush = MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [&]() -> QCoro::Task<bool> {
                                                       ++calls;
                                                       co_await gate.wait();
                                                       co_return true;
                                                   }};
        Fixture f(3, options);
        QVERIFY(f.ctrl.hasReflush());
        // The outer optional stays empty until the coroutine has ended. The inner one is
        // reflushDo's own answer, which is empty when no refresh ran.
        std::optional<std::optional<bool>> first;
        [](MyListCtrlBase *ctrl, std::optional<std::optional<bool>> *out) -> QCoro::Task<> {
            *out = co_await ctrl->reflushDo();
        }(&f.ctrl, &first);
        QVERIFY(f.store.isReflush());
        QVERIFY(!runTask(f.ctrl.reflushDo()).has_value());   // a second pull ends at once
        // The second pull came back empty and never reached the hook, so the count is still that
        // of the first.
        QCOMPARE(calls, 1);
        gate.open();
        QTRY_VERIFY(first.has_value());
        QVERIFY(*first == std::optional<bool>(true));
        QVERIFY(!f.store.isReflush());

        Ctrl::Options disabled;
        // A disabled event keeps its hook but must not call it. The hook shares the counter of the
        // first part, which therefore has to stay at 1.
        disabled.onReflush = MyListEvent_c<AsyncFn>{MyListEventState_e::Disable, answering(true, &calls)};
        Fixture g(3, disabled);
        QVERIFY(!g.ctrl.hasReflush());
        QVERIFY(!runTask(g.ctrl.reflushDo()).has_value());
        QCOMPARE(calls, 1);
    }
};

// Gives the tests a QCoreApplication, whose event loop the waiting macros need, without a window
// system. The moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestListCtrl)
#include "tst_listctrl.moc"
