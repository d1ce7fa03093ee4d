/*
 * Checks the store's list, checks, backup and change flag against values worked out by hand,
 * calling the store directly or through a controller where drags, taps and options matter. Edit
 * mode works on a list of its own beside a backup; save keeps the working list and cancel goes
 * back to the backup. ModelMirror keeps rows from the model's signals, so comparing it with the
 * store shows whether a view would stay in step. The last test restates the rules as a plain
 * reference and runs both side by side through seeded random actions.
 */
#include "ListTestSupport.h"
#include "MyListBuilder.h"
#include "MyListCtrl.h"
#include "MyListEnv.h"
#include "MyListStore.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The list store: edit mode over a shared list, checks, updates, scroll requests, the layout and
// the row model as a view sees it (every test wraps the model in QAbstractItemModelTester).
namespace {

using Store = MyListStore<QString>;
using Ctrl = MyListWidgetCtrl<QString>;

// One letter becomes one item, so a table row can spell a whole order as BCDA.
QStringList letters(const QString &s)
{
    QStringList out;
    for (QChar c : s)
        out.append(QString(c));
    return out;
}

QStringList numbered(const QString &prefix, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

// Keeps the order as written, so "3,2" gives 3 and then 2. Skipping empty parts matters for the
// empty string: split would otherwise return one empty part, which toInt would turn into a false
// index 0.
QList<int> ints(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        out.append(part.toInt());
    return out;
}

// The tester is a QObject and cannot be copied, hence the pointer. Callers keep it in a local
// declared after the store, so it is gone before the model it watches.
std::unique_ptr<QAbstractItemModelTester> testerOf(Store &store)
{
    return std::make_unique<QAbstractItemModelTester>(store.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Turns the items into the form in which ModelMirror keeps its rows, so that both can be compared
// directly.
QVariantList variants(const QStringList &list)
{
    QVariantList out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// Builds the expected check state row by row: with n = 4 and checks 3,2 it gives false, false,
// true, true. The order of checking is lost here, so tests compare checkIndexList separately.
QVariantList checkedRows(int n, const QList<int> &checks)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(checks.contains(i));
    return out;
}

// An object with the `updated` signal of a domain store.
class FakeDomainStore : public QObject {
    Q_OBJECT
signals:
    void updated();
};

// None stands for a hook that is absent, not for one that does nothing. Throws records its
// arguments like the others before it fails.
enum class Hook { None, True, False, Throws };

// Makes a hook that adds three entries to seen on each run: the list, the backup and a word for
// the change flag. All are string lists so that one container can hold them. seen must outlive the
// hook's last run.
Store::EditHook editHook(Hook hook, QList<QStringList> *seen)
{
    if (hook == Hook::None)
        return {};
    return [hook, seen](const QStringList &list, const std::optional<QStringList> &backup, bool changed) -> QCoro::Task<bool> {
        seen->append(list);
        // A missing backup is recorded as one marker item, so it cannot be mistaken for a backup
        // that is an empty list.
        seen->append(backup.value_or(QStringList{QStringLiteral("<none>")}));
        seen->append(QStringList{changed ? QStringLiteral("changed") : QStringLiteral("unchanged")});
        // The body is a coroutine, so the exception is stored in the task and comes out where the
        // task is awaited, not at the call of the hook.
        if (hook == Hook::Throws)
            throw std::runtime_error("hook failed");
        co_return hook == Hook::True;
    };
}

} // namespace

// The tests go from single rules, such as layout, edit mode, drags, checks, updates and scrolling,
// to the random run that mixes them. Data columns hold lists as strings, which letters and ints
// turn back into items and indexes.
class TestListStore : public QObject {
    Q_OBJECT

private slots:
    // Default layout, view size and animation level live in this shared environment and are
    // changed by tests below, so each data row has to start from a reset one.
    void init() { MyListEnv::instance()->reset(); }

    void layoutIsSettledOnce_data()
    {
        QTest::addColumn<int>("kind");   // MyListLayoutArg_c::Kind
        QTest::addColumn<int>("given");  // code when given
        QTest::addColumn<int>("userDefault");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("expected");
        const int leftOut = int(MyListLayoutArg_c::Kind::LeftOut), user = int(MyListLayoutArg_c::Kind::UserDefault),
                  given = int(MyListLayoutArg_c::Kind::Given);
        // Leaving the layout out does not fall back on the user's default: that default is the
        // grid and the view is wide, yet the list code 10 is expected.
        QTest::addRow("left out, user default grid") << leftOut << 0 << 20 << 1000.0 << 800.0 << 10;
        QTest::addRow("user Auto, ratio 1.25") << user << 0 << 1 << 1000.0 << 800.0 << 20;
        QTest::addRow("user Auto, ratio 0.6") << user << 0 << 1 << 600.0 << 1000.0 << 10;
        // Together with the row before, this fixes the side of the limit: 600 / 1000 gives a list,
        // while exactly 0.68 already gives a grid.
        QTest::addRow("user Auto, ratio exactly 0.68") << user << 0 << 1 << 680.0 << 1000.0 << 20;
        // 0 / 0 is not a number and every ordering comparison with it is false, so the outcome
        // depends on how the condition is written. This row pins it to the grid.
        QTest::addRow("user Auto, ratio not a number") << user << 0 << 1 << 0.0 << 0.0 << 20;
        QTest::addRow("user list on a wide view") << user << 0 << 10 << 1000.0 << 500.0 << 10;
        QTest::addRow("user grid on a narrow view") << user << 0 << 20 << 500.0 << 1000.0 << 20;
        // An Auto that is given outright is not worked out from the view. Its code stays 1,
        // although the same view turns the user's Auto into a grid.
        QTest::addRow("given Auto stays Auto") << given << 1 << 20 << 1000.0 << 800.0 << 1;
        QTest::addRow("given grid") << given << 20 << 10 << 500.0 << 1000.0 << 20;
    }
    void layoutIsSettledOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, given);
        QFETCH(int, userDefault);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, expected);
        MyListEnv *env = MyListEnv::instance();
        // toEnum returns an optional. It may be dereferenced unchecked here because the table
        // holds valid codes only in this column.
        env->setListLayoutType(*MyListLayoutType_c::toEnum(userDefault));
        env->setViewSize(width, height);
        Store::Options options;
        options.layoutType.kind = MyListLayoutArg_c::Kind(kind);
        // 0 is not a layout code, so it can mark rows without a given value. It must not go
        // through toEnum, whose empty optional would then be dereferenced.
        if (given)
            options.layoutType.value = *MyListLayoutType_c::toEnum(given);
        Store store({}, options);
        QCOMPARE(store.layoutCode(), expected);
        QCOMPARE(store.isGrid(), expected == 20);
        // Never revisited: not when the window turns, not when the user's default changes.
        env->setViewSize(height, width);
        // The default is set to the opposite of the expected layout, so a store that read it again
        // would now give a different code.
        env->setListLayoutType(expected == 20 ? MyListLayoutType_e::ListBox : MyListLayoutType_e::GridBox);
        QCOMPARE(store.layoutCode(), expected);
    }

    void layoutCodes()
    {
        QCOMPARE(MyListLayoutType_c::toEnum(1), MyListLayoutType_e::Auto);
        QCOMPARE(MyListLayoutType_c::toEnum(10), MyListLayoutType_e::ListBox);
        QCOMPARE(MyListLayoutType_c::toEnum(20), MyListLayoutType_e::GridBox);
        // Unknown codes, among them the neighbours of valid ones, give an empty optional and not a
        // fallback layout.
        for (qint64 other : {0, 2, 11, 21, -1})
            QVERIFY(!MyListLayoutType_c::toEnum(other));
        QCOMPARE(MyListLayoutType_c::toName(MyListLayoutType_e::GridBox), QStringLiteral("网格布局"));
        QVERIFY(MyListLayoutType_c::toDepict(MyListLayoutType_e::ListBox).isEmpty());
    }

    // Edit mode after a drag (A to the end) with item 1 checked, left by save, cancel or exit with
    // a hook that is absent, answers true or false, or fails.
    void editEnds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("hook");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("checks");
        QTest::addRow("save, no hook") << "save" << int(Hook::None) << true << false << "BCDA" << false << "";
        QTest::addRow("save, true") << "save" << int(Hook::True) << true << false << "BCDA" << false << "";
        // A false answer and an exception end alike: still editing, with working copy, backup and
        // check kept, so the user can try again or cancel.
        QTest::addRow("save, false") << "save" << int(Hook::False) << false << true << "BCDA" << true << "0";
        QTest::addRow("save, failing") << "save" << int(Hook::Throws) << false << true << "BCDA" << true << "0";
        QTest::addRow("cancel, no hook") << "cancel" << int(Hook::None) << true << false << "ABCD" << false << "";
        QTest::addRow("cancel, true") << "cancel" << int(Hook::True) << true << false << "ABCD" << false << "";
        QTest::addRow("cancel, false") << "cancel" << int(Hook::False) << false << true << "BCDA" << true << "0";
        QTest::addRow("cancel, failing") << "cancel" << int(Hook::Throws) << false << true << "BCDA" << true << "0";
        // editExit takes no hook and asks nothing. After a change it drops the working copy just
        // as a cancel does.
        QTest::addRow("exit after a change") << "exit" << int(Hook::None) << true << false << "ABCD" << false << "";
    }
    void editEnds()
    {
        QFETCH(QString, action);
        QFETCH(int, hook);
        QFETCH(bool, result);
        QFETCH(bool, editing);
        QFETCH(QString, list);
        QFETCH(bool, backup);
        QFETCH(QString, checks);
        const QStringList owner = letters(QStringLiteral("ABCD"));
        Store store(owner);
        auto tester = testerOf(store);
        // The mirror is made before edit mode opens, so it has to follow the drag, the check and
        // the ending from signals to match the store at the end.
        ModelMirror mirror(store.model(), MyListModel::ItemRole);
        Ctrl ctrl(&store);
        ctrl.init();
        store.editOpen();
        // Position 4 is counted while A is still in place, so this puts A behind D and gives BCDA.
        QVERIFY(ctrl.dragItem(0, 4));
        store.toggleCheck(0);   // B, now first
        QCOMPARE(store.checkIndexList(), QList<int>{0});
        QCOMPARE(owner, letters(QStringLiteral("ABCD")));   // the drag changed the working copy only

        QList<QStringList> seen;
        bool got = false;
        if (action == QLatin1String("save"))
            got = runTask(store.editSave(editHook(Hook(hook), &seen)));
        else if (action == QLatin1String("cancel"))
            got = runTask(store.editCancle(editHook(Hook(hook), &seen)));
        else {
            store.editExit();
            got = true;
        }
        QCOMPARE(got, result);
        QCOMPARE(store.isEditing(), editing);
        QCOMPARE(store.list(), letters(list));
        QCOMPARE(store.hasBackup(), backup);
        QCOMPARE(store.checkIndexList(), ints(checks));
        // The drag raised the change flag, and in these cases only leaving edit mode takes it down
        // again, so the flag must match the mode.
        QCOMPARE(store.isChange(), editing);
        QCOMPARE(mirror.rows, variants(store.list()));
        // QList::value gives an empty list for a missing entry, so a hook that never ran shows up
        // below as a mismatch and not as an access out of range.
        if (Hook(hook) != Hook::None) {
            // The hook saw the working copy, the backup and the change flag.
            QCOMPARE(seen.value(0), letters(QStringLiteral("BCDA")));
            QCOMPARE(seen.value(1), owner);
            QCOMPARE(seen.value(2), QStringList{QStringLiteral("changed")});
        }
    }

    void editWithoutChangeOrBackup()
    {
        Store store(letters(QStringLiteral("ABC")));
        auto tester = testerOf(store);
        // Nothing changed: exit keeps the working copy and the backup until the next editOpen.
        store.editOpen();
        store.editExit();
        QVERIFY(!store.isEditing());
        // An unchanged exit restores nothing and so has no need to drop the backup.
        QVERIFY(store.hasBackup());
        QCOMPARE(store.list(), letters(QStringLiteral("ABC")));
        // Opened without a backup: cancel keeps the current items.
        Store bare(letters(QStringLiteral("XY")));
        bare.editOpen(false);
        QVERIFY(!bare.hasBackup());
        bare.appendItems({QStringLiteral("Z")});
        // The flag is set by hand because items are appended here without the controller's add
        // action. Cancel then meets a changed list for which there is no backup to restore.
        bare.setEditChange(true);
        QVERIFY(runTask(bare.editCancle()));
        QVERIFY(!bare.isEditing());
        QCOMPARE(bare.list(), letters(QStringLiteral("XYZ")));
        // A second editOpen while editing keeps the untouched backup.
        Store twice(letters(QStringLiteral("AB")));
        twice.editOpen();
        twice.moveItem(0, 2, true);
        twice.editOpen();
        // The two items have been moved in between, so a backup taken by the second editOpen would
        // not equal AB.
        QCOMPARE(*twice.backupList(), letters(QStringLiteral("AB")));
    }

    // A drag reported as (from, to), to counted before the item is taken out.
    void dragMovesOneRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("enableCheck");
        QTest::addColumn<QString>("checksBefore");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("checks");
        // B leaves row 1 and lands on row 3, since taking it out first lowers position 4 by one.
        // The checks go with their items: B's 1 becomes 3 and D's 3 becomes 2, in the order in
        // which they were checked.
        QTest::addRow("B after D") << 1 << 4 << true << "1,3" << "ACDB" << "3,2";
        // Moving up needs no correction of the target. D's check goes from 3 to 0, and A's from 0
        // to 1 because A is pushed down.
        QTest::addRow("D to the top") << 3 << 0 << true << "0,3" << "DABC" << "1,0";
        QTest::addRow("down one") << 0 << 2 << true << "0,1" << "BACD" << "1,0";
        // With check boxes switched off the item still moves, but the check indexes are left as
        // they were.
        QTest::addRow("without check boxes") << 1 << 4 << false << "1,3" << "ACDB" << "1,3";
        // Dropping C in front of position 3 is where it already stands, as 3 - 1 = 2. Such a drag
        // must count as no move.
        QTest::addRow("in place") << 2 << 3 << true << "2" << "ABCD" << "2";
        QTest::addRow("out of range") << 5 << 0 << true << "" << "ABCD" << "";
    }
    void dragMovesOneRow()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, enableCheck);
        QFETCH(QString, checksBefore);
        QFETCH(QString, list);
        QFETCH(QString, checks);
        Store store(letters(QStringLiteral("ABCD")));
        auto tester = testerOf(store);
        Ctrl::Options options;
        options.enableCheck = enableCheck;
        Ctrl ctrl(&store, options);
        ctrl.init();
        store.editOpen();
        store.setCheckIndexList(ints(checksBefore));
        ModelMirror items(store.model(), MyListModel::ItemRole);
        ModelMirror checked(store.model(), MyListModel::CheckedRole);
        // Derived from the expected order, so the rows for an in-place and an out-of-range drag
        // expect a false answer, no move signal and no change flag.
        const bool moved = letters(list) != letters(QStringLiteral("ABCD"));
        QCOMPARE(ctrl.dragItem(from, to), moved);
        QCOMPARE(store.list(), letters(list));
        QCOMPARE(store.checkIndexList(), ints(checks));
        QCOMPARE(store.isChange(), moved);
        // The drag has to be announced as exactly one row move. The next check rules out that it
        // was sent as a reset or as a removal with an insertion.
        QCOMPARE(items.moves, moved ? 1 : 0);
        QCOMPARE(items.resets + items.inserts + items.removes, 0);
        QCOMPARE(items.rows, items.truth());
        QCOMPARE(checked.rows, checked.truth());
        // Compares the mirror with the store's own check list too, so a mirror and a model that
        // agree on a wrong state would still fail.
        QCOMPARE(checked.rows, checkedRows(4, store.checkIndexList()));
    }

    void dragOutsideEditOrWithoutDrops()
    {
        Store store(letters(QStringLiteral("ABC")));
        Ctrl ctrl(&store);
        ctrl.init();
        // The controller allows the drag by its options, but edit mode has not been opened.
        QVERIFY(!ctrl.dragItem(0, 3));
        Store other(letters(QStringLiteral("ABC")));
        Ctrl::Options options;
        options.enableDrop = false;
        Ctrl noDrop(&other, options);
        noDrop.init();
        // Here edit mode is open, so enableDrop alone is what refuses the drag.
        other.editOpen();
        QVERIFY(!noDrop.dragItem(0, 3));
        QCOMPARE(other.list(), letters(QStringLiteral("ABC")));
        QVERIFY(!other.isChange());
    }

    void checksAreRowChanges()
    {
        Store store(numbered(QStringLiteral("s"), 50));
        auto tester = testerOf(store);
        QSignalSpy changed(store.model(), &QAbstractItemModel::dataChanged);
        store.toggleCheck(7);
        store.toggleCheck(2);
        // Checks are kept in the order of the taps, not sorted. The removal question relies on
        // this order.
        QCOMPARE(store.checkIndexList(), (QList<int>{7, 2}));
        QCOMPARE(changed.count(), 2);
        const QModelIndex first = changed.at(0).at(0).toModelIndex();
        QCOMPARE(first.row(), 7);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 7);
        // Only the check role is named, so a view knows that the rest of the row's data has not
        // changed.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{MyListModel::CheckedRole});
        store.toggleCheck(7);
        QCOMPARE(store.checkIndexList(), QList<int>{2});
        changed.clear();
        store.checkAll();
        QCOMPARE(store.checkedCount(), 50);
        // With row 2 checked, the others form the runs 0 to 1 and 3 to 49, which two signals can
        // cover.
        QVERIFY(changed.count() <= 2);   // the unchecked runs around row 2, not one signal per row
        Store empty;
        // Checking all of nothing must leave the check list empty instead of adding an index that
        // has no row.
        empty.checkAll();
        QVERIFY(empty.checkIndexList().isEmpty());
    }

    // update_list: lengths and checks, in and out of edit mode.
    void updateList_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("checksAfter");
        // When every item is checked, the selection is taken to mean the whole list and is carried
        // over to the new length, here 0 to 2.
        QTest::addRow("editing, all 5 checked, 3 items") << true << "0,1,2,3,4" << "XYZ" << "0,1,2";
        // With only some items checked, a new length drops all checks, even though index 1 would
        // still fit a list of three.
        QTest::addRow("editing, 2 of 5 checked, 3 items") << true << "1,3" << "XYZ" << "";
        // Here the length alone decides: none of the old items is left, yet the checks stay on the
        // same rows.
        QTest::addRow("editing, same length keeps checks") << true << "1,3" << "VWXYZ" << "1,3";
        QTest::addRow("editing, all checked, longer") << true << "0,1,2,3,4" << "ABCDEFG" << "0,1,2,3,4,5,6";
        // Outside edit mode the update does not look at the checks, whatever the new length.
        QTest::addRow("not editing, checks untouched") << false << "1" << "XYZ" << "1";
    }
    void updateList()
    {
        QFETCH(bool, editing);
        QFETCH(QString, checks);
        QFETCH(QString, next);
        QFETCH(QString, checksAfter);
        Store store(letters(QStringLiteral("ABCDE")));
        auto tester = testerOf(store);
        ModelMirror items(store.model(), MyListModel::ItemRole);
        ModelMirror checked(store.model(), MyListModel::CheckedRole);
        if (editing)
            store.editOpen();
        store.setCheckIndexList(ints(checks));
        const QStringList nextList = letters(next);
        store.update_list(nextList);
        QCOMPARE(store.list(), nextList);
        // isSharedWith holds only while both lists point to the same data. Comparing items, as the
        // line before does, could not tell a copy from the list itself.
        QVERIFY(store.list().isSharedWith(nextList));   // the owner's list itself, not a copy
        QCOMPARE(store.checkIndexList(), ints(checksAfter));
        QCOMPARE(items.resets, 0);
        QCOMPARE(items.rows, items.truth());
        QCOMPARE(checked.rows, checked.truth());
        if (editing)
            QCOMPARE(*store.backupList(), nextList);   // the reload is the new backup
    }

    void updateWithTheShownItemsChangesNoRow()
    {
        const QStringList owner = numbered(QStringLiteral("s"), 10000);
        Store store(owner);
        auto tester = testerOf(store);
        ModelMirror items(store.model(), MyListModel::ItemRole);
        store.update_list(owner);            // the same list
        // Building the list from iterators gives it a buffer of its own, so only a comparison of
        // the items can find that nothing changed.
        store.update_list(QStringList(owner.begin(), owner.end()));   // equal items, another list
        QCOMPARE(items.signalCount(), 0);

        // Filtering to a subset and back announces rows without a reset.
        QStringList subset;
        // Keeps each tenth item, 1000 out of 10000, so the rows to drop lie in 1000 separate runs
        // of nine.
        for (int i = 0; i < owner.size(); i += 10)
            subset.append(owner.at(i));
        store.update_list(subset);
        QCOMPARE(items.rows, variants(subset));
        store.update_list(owner);
        QCOMPARE(items.rows, variants(owner));
        QCOMPARE(items.resets, 0);
        // One signal per run would mean a thousand for each direction. At most four for both
        // updates together forces the changes to be announced in bulk, still without a reset.
        QVERIFY(items.signalCount() <= 4);
    }

    // While editing, an update with the items edit mode started from (the owner rebuilding on a
    // song change) leaves the working copy alone; other items replace it, and cancel returns to them.
    void updateWhileEditing()
    {
        const QStringList owner = letters(QStringLiteral("ABCD"));
        Store store(owner);
        auto tester = testerOf(store);
        Ctrl ctrl(&store);
        ctrl.init();
        store.editOpen();
        QVERIFY(ctrl.dragItem(0, 4));
        // The working copy is BCDA by now, so index 3 is the check on A, the item just moved.
        store.toggleCheck(3);
        ModelMirror items(store.model(), MyListModel::ItemRole);
        // ABCD differs from the working copy but equals the items edit mode started from. The
        // update must be compared with those, or the user's drag would be lost.
        store.update_list(QStringList(owner.begin(), owner.end()));
        QCOMPARE(store.list(), letters(QStringLiteral("BCDA")));
        QCOMPARE(store.checkIndexList(), QList<int>{3});
        QVERIFY(store.isChange());
        QCOMPARE(items.signalCount(), 0);

        // Three items where the working copy has four: both the items and the length differ, so
        // the drag is dropped and the single check goes with it.
        const QStringList reloaded = letters(QStringLiteral("ABD"));   // C removed by the owner
        store.update_list(reloaded);
        QCOMPARE(store.list(), reloaded);
        QCOMPARE(*store.backupList(), reloaded);
        QVERIFY(store.checkIndexList().isEmpty());   // 1 of 4 was checked and the length changed
        QCOMPARE(items.rows, variants(reloaded));
        // The backup was replaced by the reload, so cancel must end with ABD and not bring back
        // the ABCD of the start.
        QVERIFY(runTask(store.editCancle()));
        QCOMPARE(store.list(), reloaded);
    }

    // Scroll requests: targets, clamps, the 10-row rule and the animation level.
    void scrollTargets_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("offsetRows");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("animated");   // -1 none, 0 false, 1 true
        QTest::addColumn<int>("shift");      // 99: none
        QTest::addColumn<int>("duration");   // -1: none
        QTest::addColumn<int>("target");     // -1: no request
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<int>("ms");
        // Without a shift, the list layout aims one row before the index: 0 - 1 = -1, which is
        // raised to 0.
        QTest::addRow("index 0 clamps -1 to 0") << false << true << 20 << 40 << 0.0 << 0 << -1 << 99 << -1 << 0 << true << 700;
        QTest::addRow("index 5 targets 4") << false << true << 20 << 40 << 0.0 << 5 << -1 << 99 << -1 << 4 << true << 700;
        QTest::addRow("index 5 shift 0 targets 5") << false << true << 20 << 40 << 0.0 << 5 << -1 << 0 << -1 << 5 << true << 700;
        // The limit is inclusive: from row 0, target 10 is ten rows away and still animates, while
        // target 11 in the next row jumps.
        QTest::addRow("10 rows away animates") << false << true << 20 << 40 << 0.0 << 11 << -1 << 99 << -1 << 10 << true << 700;
        QTest::addRow("11 rows away jumps") << false << true << 20 << 40 << 0.0 << 12 << -1 << 99 << -1 << 11 << false << 0;
        // The view stands at row 25, so target 30 is five rows away and animates. Measured from
        // the top it would be 30 rows and jump.
        QTest::addRow("distance from the offset") << false << true << 40 << 40 << 25.0 << 31 << -1 << 99 << -1 << 30 << true << 700;
        QTest::addRow("level Low jumps") << false << true << 20 << 20 << 0.0 << 3 << -1 << 99 << -1 << 2 << false << 0;
        QTest::addRow("level Medium animates") << false << true << 20 << 30 << 0.0 << 3 << -1 << 99 << -1 << 2 << true << 700;
        QTest::addRow("doAnimated false jumps") << false << true << 20 << 40 << 0.0 << 3 << 0 << 99 << -1 << 2 << false << 0;
        // An explicit doAnimated wins over the animation level, and the given duration of 300
        // replaces the usual 700.
        QTest::addRow("doAnimated true at level Disable") << false << true << 20 << 10 << 0.0 << 3 << 1 << 99 << 300 << 2 << true << 300;
        // 99 - 1 = 98 is cut to the count, 20, and not to the last index, 19. In the next row 20 -
        // 1 = 19 needs no clamp.
        QTest::addRow("past the end clamps to the count") << false << true << 20 << 40 << 0.0 << 99 << 0 << 99 << -1 << 20 << false << 0;
        QTest::addRow("the count is the end") << false << true << 20 << 40 << 0.0 << 20 << 0 << 99 << -1 << 19 << false << 0;
        QTest::addRow("not attached") << false << false << 20 << 40 << 0.0 << 5 << -1 << 99 << -1 << -1 << false << 0;
        QTest::addRow("empty list") << false << true << 0 << 40 << 0.0 << 0 << -1 << 99 << -1 << -1 << false << 0;
        // The grid applies no shift of its own, so index 5 stays 5. It also jumps although
        // doAnimated is true.
        QTest::addRow("grid targets the index") << true << true << 20 << 40 << 0.0 << 5 << 1 << 99 << -1 << 5 << false << 0;
        // In list layout a missing view suppresses the request, but the grid sends it regardless.
        QTest::addRow("grid without a view still asks") << true << false << 20 << 40 << 0.0 << 20 << -1 << 99 << -1 << 20 << false << 0;
        // An explicit shift does count in the grid: 2 - 5 = -3, which is raised to 0.
        QTest::addRow("grid clamps below 0") << true << true << 20 << 40 << 0.0 << 2 << -1 << -5 << -1 << 0 << false << 0;
    }
    void scrollTargets()
    {
        QFETCH(bool, grid);
        QFETCH(bool, attached);
        QFETCH(int, count);
        QFETCH(int, level);
        QFETCH(double, offsetRows);
        QFETCH(int, index);
        QFETCH(int, animated);
        QFETCH(int, shift);
        QFETCH(int, duration);
        QFETCH(int, target);
        QFETCH(bool, smooth);
        QFETCH(int, ms);
        MyListEnv::instance()->setAnimatedLevel(level);
        Store::Options options;
        options.layoutType = MyListLayoutArg_c::of(grid ? MyListLayoutType_e::GridBox : MyListLayoutType_e::ListBox);
        Store store(numbered(QStringLiteral("s"), count), options);
        MyListScrollCtrl *scroll = store.scrollController();
        scroll->setAttached(attached);
        scroll->setRowExtent(55.0);
        // The offset is a length, not a row number: 25 rows of 55 make 1375. The row extent has to
        // be set as well, so that the distance in rows can be worked out from it.
        scroll->setOffset(offsetRows * 55.0);
        QSignalSpy requests(scroll, &MyListScrollCtrl::scrollRequested);
        // Turns the table's markers into empty optionals. The shift uses 99 as its marker because
        // negative numbers are real shifts, as -5 in the last row shows.
        runTask(store.scrollToIndex(index, animated < 0 ? std::nullopt : std::optional<bool>(animated == 1),
                                    duration < 0 ? std::nullopt : std::optional<int>(duration),
                                    shift == 99 ? std::nullopt : std::optional<int>(shift)));
        // No request is an outcome of its own, so the columns for animation and duration mean
        // nothing in these rows.
        if (target < 0) {
            QCOMPARE(requests.count(), 0);
            return;
        }
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), target);
        QCOMPARE(requests.at(0).at(1).toBool(), smooth);
        QCOMPARE(requests.at(0).at(2).toInt(), ms);
    }

    void scrollToFirstWhen()
    {
        Store store(letters(QStringLiteral("ABCDEFG")));
        store.scrollController()->setAttached(true);
        QSignalSpy requests(store.scrollController(), &MyListScrollCtrl::scrollRequested);
        // D, E, F and G all pass the test, so the expected row 3 shows that the first match wins.
        // The shift of 0 keeps the target on the match itself.
        runTask(store.scrollToFirstWhen([](const QString &s, int) { return s >= QStringLiteral("D"); }, 0));
        // Nothing matches Q, so this call must stay silent. That is why only one request is
        // counted for the two calls.
        runTask(store.scrollToFirstWhen([](const QString &s, int) { return s == QStringLiteral("Q"); }));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), 3);
    }

    // The playing mark: rows whose test holds, outside edit mode; update() moves it with one
    // dataChanged per row that changed.
    void selectedMarks()
    {
        Store store(numbered(QStringLiteral("s"), 100));
        auto tester = testerOf(store);
        QString playing = QStringLiteral("s10");
        Ctrl::Options options;
        // The test captures playing by reference, so assigning a new name is enough to move the
        // mark the next time the rows are looked at.
        options.selected = [&playing](const QString &s, int) { return s == playing; };
        Ctrl ctrl(&store, options);
        ctrl.init();
        ModelMirror marks(store.model(), MyListModel::SelectedRole);
        QCOMPARE(marks.truth().indexOf(QVariant(true)), 10);
        playing = QStringLiteral("s42");
        marks.clearCounts();
        // The model has no way to notice that the captured string changed, so the rows are not
        // announced until update() compares the marks.
        store.update();
        // Row 10 loses the mark and row 42 gains it. The other 98 rows must not be announced.
        QCOMPARE(marks.changes, 2);
        QCOMPARE(marks.rows, marks.truth());
        QCOMPARE(marks.rows.indexOf(QVariant(true)), 42);
        store.editOpen();   // never selected in edit mode
        QVERIFY(!marks.rows.contains(QVariant(true)));
        store.editExit();
        // Leaving edit mode must announce the mark again, since the mirror learns of it from
        // signals alone.
        QCOMPARE(marks.rows.indexOf(QVariant(true)), 42);
    }

    void startAndClose()
    {
        int inits = 0;
        Store::Options options;
        options.onInitFun = [&inits](MyListBaseStore *) { ++inits; };
        auto store = std::make_unique<Store>(QStringList(), options);
        FakeDomainStore domain;
        int redraws = 0;
        // The store takes over the connection, so that onClose can cut it later. The two workers
        // add 1 and 10, so the total of 11 proves that each ran exactly once.
        store->addWorker(connect(&domain, &FakeDomainStore::updated, [&redraws] { ++redraws; }));
        store->addWorker(connect(&domain, &FakeDomainStore::updated, [&redraws] { redraws += 10; }));
        // Called twice in a row to show that the init function runs on the first call only.
        store->onInit();
        store->onInit();
        QCOMPARE(inits, 1);
        emit domain.updated();
        QCOMPARE(redraws, 11);
        store->onClose();
        QCOMPARE(store->workerCount(), 0);
        // The sender is still alive and emits again, so the unchanged total shows that onClose cut
        // the connections.
        emit domain.updated();
        QCOMPARE(redraws, 11);
    }

    void contextValues()
    {
        Store store;
        store.setContext(QStringLiteral("bvid"), QStringLiteral("BV1xx"));
        QCOMPARE(store.getContext<QString>(QStringLiteral("bvid")), QStringLiteral("BV1xx"));
        // A key that was never set gives an empty result instead of a default string.
        QVERIFY(!store.getContext<QString>(QStringLiteral("missing")));
    }

    void builderCreatesOnceAndRefreshes()
    {
        FakeDomainStore domain;
        QObject page;
        MyObj_c<Store *> holder;
        int creates = 0, refreshes = 0, inits = 0;
        // The create callback hands out a raw pointer, so the stores are owned here and must live
        // as long as the holder may use them.
        std::vector<std::unique_ptr<Store>> made;
        myGetBuilder<FakeDomainStore, Store *>(
            &domain, &page,
            [&](FakeDomainStore *) {
                ++creates;
                made.push_back(std::make_unique<Store>());
                return made.back().get();
            },
            [&](FakeDomainStore *) { ++refreshes; }, holder, [&](Store *) { ++inits; });
        for (int i = 0; i < 5; ++i)
            emit domain.updated();
        QCOMPARE(creates, 1);
        // Creation happens once, but each of the five signals refreshes, including the one on
        // which the store first exists.
        QCOMPARE(refreshes, 5);
        QCOMPARE(inits, 1);
    }

    // A seeded random run of the user's and the owner's actions never leaves a plain reference
    // list, and the rows a view keeps from the signals always equal the store's.
    void randomRunMatchesReference_data()
    {
        // Fixed seeds make a run repeatable, so a failing step can be reached again with the same
        // actions.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 2024u, 99991u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomRunMatchesReference()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        FakeListUi ui;
        int nextName = 0;
        // The counter runs on through the whole test, so no name is made twice. With unique items,
        // comparing lists reveals any item that ended up in the wrong place.
        auto fresh = [&](int n) {
            QStringList out;
            for (int i = 0; i < n; ++i)
                out.append(QStringLiteral("n%1").arg(nextName++));
            return out;
        };

        // The reference: the same rules, written plainly.
        struct Ref {
            // owner is what was last handed in or saved, list is what is shown, and origin is what
            // edit mode started from or was last reloaded with. Drags change list but not origin,
            // which is how an unchanged update is told from a new one.
            QStringList owner, list, origin;
            std::optional<QStringList> backup;
            QList<int> checks;
            bool editing = false, change = false;
        } ref;
        ref.owner = fresh(12);
        ref.list = ref.owner;

        Store store(ref.owner);
        auto tester = testerOf(store);
        // The add hook reads this by reference, so it has to be filled before onAddTapDo is
        // called.
        QStringList pendingAdd;
        Ctrl::Options options;
        options.onAddTap = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::shown([&]() -> QCoro::Task<bool> {
            store.appendItems(pendingAdd);
            co_return true;
        });
        options.onRemoveDo = MyListCtrlBtn_c<Ctrl::RemoveFn>::shown([&](QList<int> checked) -> QCoro::Task<bool> {
            // The hook has to take the items out itself. The controller hands it the indexes and,
            // after a true answer, clears the checks and marks the change.
            store.removeAt(checked);
            co_return true;
        });
        Ctrl ctrl(&store, options);
        ctrl.init();
        ModelMirror items(store.model(), MyListModel::ItemRole);
        ModelMirror checked(store.model(), MyListModel::CheckedRole);

        // Store, controller and mirrors live through all 400 steps, so an error in state left
        // behind by one action can surface in a later one.
        for (int step = 0; step < 400; ++step) {
            const int op = int(rng.bounded(100));
            const int n = int(ref.list.size());
            QString what;
            if (op < 10) {
                what = QStringLiteral("open");
                runTask(ctrl.onEditOpenDo());
                if (!ref.editing) {
                    ref.editing = true;
                    // Copied only when edit mode was closed: a second open must not take a new
                    // backup of a list that has already been changed.
                    ref.origin = ref.list;
                    ref.backup = ref.list;
                }
            } else if (op < 35) {
                const int from = n ? int(rng.bounded(n)) : 0;
                // The upper bound is n + 1 so that to can be n, the position behind the last row.
                const int to = int(rng.bounded(n + 1));
                what = QStringLiteral("drag %1 %2").arg(from).arg(to);
                ctrl.dragItem(from, to);
                // to is counted with the item still in place, so a move down loses one: from 1 to
                // 4 ends at row 3.
                const int dest = from < to ? to - 1 : to;
                if (ref.editing && n && from != dest) {
                    ref.list.move(from, dest);
                    // The moved item's check goes to its new row, and the rows in between close
                    // the gap. From 1 to 3, check 1 becomes 3, check 2 becomes 1 and check 3
                    // becomes 2. The order of checking stays.
                    for (int &c : ref.checks) {
                        if (c == from)
                            c = dest;
                        else if (from < dest && c > from && c <= dest)
                            --c;
                        else if (dest < from && c >= dest && c < from)
                            ++c;
                    }
                    ref.change = true;
                }
            } else if (op < 55) {
                // An empty list still gets a tap on index 0, which both the store and the
                // reference must ignore.
                const int i = n ? int(rng.bounded(n)) : 0;
                what = QStringLiteral("tap %1").arg(i);
                ctrl.itemTap(i);
                if (ref.editing && n) {
                    if (ref.checks.contains(i))
                        ref.checks.removeOne(i);
                    else
                        ref.checks.append(i);
                }
            } else if (op < 62 && ref.editing) {
                // The upper bound is excluded, so one to three items are added.
                pendingAdd = fresh(int(rng.bounded(1, 4)));
                what = QStringLiteral("add");
                runTask(ctrl.onAddTapDo());
                ref.list.append(pendingAdd);
                ref.change = true;
            } else if (op < 70) {
                // Draws from 55 to 61 fall through to here when edit mode is closed. The reference
                // has no checks then, so the removal must change nothing.
                what = QStringLiteral("remove");
                runTask(ctrl.onRemoveTapDo());
                if (!ref.checks.isEmpty()) {
                    QList<int> sorted = ref.checks;
                    std::sort(sorted.begin(), sorted.end());
                    // Goes from the highest index down, so that a removal does not shift the
                    // indexes still to come.
                    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
                        ref.list.removeAt(*it);
                    ref.checks.clear();
                    ref.change = true;
                }
            } else if (op < 84) {
                // The owner: the same items again, a filtered or shuffled view, or new items.
                const int kind = int(rng.bounded(4));
                // While editing, the repeated update uses origin and not the working list, because
                // those are the items that must leave the working copy alone.
                QStringList next;
                if (kind == 0)
                    next = ref.editing ? ref.origin : ref.list;
                else if (kind == 1) {
                    // bounded(3) gives 0, 1 or 2, so about two thirds of the items are kept, in
                    // their old order.
                    for (const QString &s : ref.owner)
                        if (rng.bounded(3))
                            next.append(s);
                } else if (kind == 2) {
                    next = ref.owner;
                    // Swaps each position, from the back, with a random one at or before it. The
                    // items stay the same and only the order changes.
                    for (int i = next.size() - 1; i > 0; --i)
                        next.swapItemsAt(i, int(rng.bounded(i + 1)));
                } else {
                    // Keeps a random stretch from the start, possibly none of it, and adds up to
                    // three new items, so the list may grow, shrink or become empty.
                    next = ref.owner.mid(0, int(rng.bounded(ref.owner.size() + 1))) + fresh(int(rng.bounded(4)));
                }
                what = QStringLiteral("update %1").arg(next.size());
                ref.owner = next;
                store.update_list(next);
                if (ref.editing) {
                    if (next != ref.origin) {
                        // This has to be decided before ref.list is replaced, because it needs the
                        // old length and whether all the old items were checked.
                        if (next.size() != ref.list.size()) {
                            // An empty list has as many checks as items, namely none, but must not
                            // count as fully checked; the new items would otherwise all come out
                            // checked.
                            const bool all = !ref.list.isEmpty() && ref.checks.size() == ref.list.size();
                            ref.checks.clear();
                            if (all)
                                for (int i = 0; i < next.size(); ++i)
                                    ref.checks.append(i);
                        }
                        if (ref.backup)
                            ref.backup = next;
                        // The new items become the origin as well, so the same update sent again
                        // is ignored. The change flag is left alone: a list that was changed
                        // before the reload still counts as changed.
                        ref.origin = next;
                        ref.list = next;
                    }
                } else {
                    ref.list = next;
                }
            } else if (op < 92) {
                what = QStringLiteral("save");
                runTask(ctrl.onEditSaveDo());
                // Outside edit mode a save must have no effect, so the reference changes nothing.
                if (ref.editing) {
                    ref.editing = false;
                    ref.backup.reset();
                    ref.change = false;
                    ref.checks.clear();
                    ref.owner = ref.list;   // the owner keeps what was saved
                }
            } else {
                what = QStringLiteral("cancel");
                runTask(ctrl.onEditCancleDo());
                if (ref.editing) {
                    // Only a changed list is restored. After an unchanged cancel the backup is
                    // left in place, as it already equals the list.
                    if (ref.change && ref.backup) {
                        ref.list = *ref.backup;
                        ref.backup.reset();
                    }
                    ref.editing = false;
                    ref.change = false;
                    ref.checks.clear();
                }
            }
            // Names the step and the action in a failure message. The bytes are kept in a local
            // because QVERIFY2 gets a bare pointer into them.
            const QByteArray where = QStringLiteral("step %1: %2").arg(step).arg(what).toUtf8();
            QVERIFY2(store.list() == ref.list, where.constData());
            QVERIFY2(store.checkIndexList() == ref.checks, where.constData());
            QVERIFY2(store.isEditing() == ref.editing, where.constData());
            QVERIFY2(store.isChange() == ref.change, where.constData());
            // Backups are compared in edit mode only, since a leftover one may remain after an
            // unchanged exit and has no meaning until the next open.
            if (ref.editing)
                QVERIFY2(store.backupList() == ref.backup, where.constData());
            QVERIFY2(items.rows == variants(ref.list), where.constData());
            QVERIFY2(checked.rows == checkedRows(int(ref.list.size()), ref.checks), where.constData());
        }
        // The mirror has counted since before the first step, so the updates, drags, additions and
        // removals of the whole run were all announced as row changes.
        QCOMPARE(items.resets, 0);
    }
};

// No window system is started; the models and signals used here need only a core application. The
// moc file below covers both Q_OBJECT classes defined in this source.
QTEST_GUILESS_MAIN(TestListStore)
#include "tst_liststore.moc"
