/*
 * Keeps a list's state apart from its items: edit mode, checks, selected marks, layout, busy flags
 * and scrolling, mirrored to the view by a model. Row changes arrive as mutate callbacks, which
 * are wrapped in the model signals Qt needs. Checks live twice, as an index list in check order
 * and as one flag per row, and syncChecks rebuilds the flags from the list. Selected marks are
 * cached per row and hidden while editing. An edit starts with editOpen and ends in editSaveWith,
 * editCancleWith or editExit, which differ in what becomes of the backup.
 */
#include "MyListBaseStore.h"

#include "MyListEnv.h"
#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyListBaseStore"));
    return logger;
}

} // namespace

// ---------------------------------------------------------------------------------------- model

MyListModel::MyListModel(MyListBaseStore *store) : QAbstractListModel(store), m_store(store) {}

int MyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index; a valid parent is a row and has no
    // children.
    return parent.isValid() ? 0 : m_store->count();
}

QVariant MyListModel::data(const QModelIndex &index, int role) const
{
    // A stale or foreign index gives an empty value instead of reaching the store with a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case CheckedRole:
        return m_store->isChecked(row);
    case SelectedRole:
        return m_store->isSelected(row);
    default:
        return m_store->itemData(row, role);
    }
}

QHash<int, QByteArray> MyListModel::roleNames() const
{
    // The item's own names go in first, so the three shared roles win if a role number is used
    // twice.
    QHash<int, QByteArray> names = m_store->itemRoleNames();
    names.insert(ItemRole, "item");
    names.insert(CheckedRole, "checked");
    names.insert(SelectedRole, "selected");
    return names;
}

// ---------------------------------------------------------------------------------------- store

MyListBaseStore::MyListBaseStore(Options options, QObject *parent)
    : QObject(parent), m_model(this), m_scroll(this), m_menu(this)
{
    m_enableAddScroll = options.enableAddScroll;
    m_isAllShimmer = options.isAllShimmer;
    m_onInitFun = std::move(options.onInitFun);
    m_onScrollFun = std::move(options.onScrollFun);
    m_scrollObserverTypes = std::move(options.scrollObserverTypes);
    settleLayout(options.layoutType);
    // settleLayout has just marked the layout as settled. A layout that was left out is opened
    // again here, so one later call may still choose it; a given one is final.
    m_layoutSettled = options.layoutType.kind != MyListLayoutArg_c::Kind::LeftOut;
}

MyListBaseStore::~MyListBaseStore()
{
    onClose();
}

void MyListBaseStore::settleLayout(const MyListLayoutArg_c &arg)
{
    if (m_layoutSettled) {
        mylog().warning(MyLogItem(QStringLiteral("列表布局只能确定一次"), QStringList{}));
        return;
    }
    MyListLayoutType_e type = MyListLayoutType_e::ListBox;
    switch (arg.kind) {
    case MyListLayoutArg_c::Kind::LeftOut:
        type = MyListLayoutType_e::ListBox;
        break;
    case MyListLayoutArg_c::Kind::Given:
        type = arg.value;   // an explicit Auto stays Auto and behaves as the list
        break;
    case MyListLayoutArg_c::Kind::UserDefault: {
        const MyListEnv *env = MyListEnv::instance();
        // A type other than Auto is taken as it is; Auto is decided by the view's shape at this
        // moment and not followed later. A 400 by 800 view gives 0.5 and the list, an 800 by 600
        // view about 1.33 and the grid.
        type = env->listLayoutType();
        if (type == MyListLayoutType_e::Auto) {
            // Below 0.68 (a phone held upright) the list; at or above it, and for a ratio that is
            // not a number, the grid.
            const double ratio = env->viewWidth() / env->viewHeight();
            type = ratio < 0.68 ? MyListLayoutType_e::ListBox : MyListLayoutType_e::GridBox;
        }
        break;
    }
    }
    m_layoutSettled = true;
    // The signal is sent only for a real change, so settling on the type already in use is silent.
    if (m_layoutType != type) {
        m_layoutType = type;
        emit optionsChanged();
    }
}

void MyListBaseStore::setEnableAddScroll(bool on)
{
    if (m_enableAddScroll == on)
        return;
    m_enableAddScroll = on;
    emit optionsChanged();
}

void MyListBaseStore::setScrollOptions(std::function<void(int)> onScroll, std::optional<QList<MyListScrollEvent_e>> types)
{
    m_onScrollFun = std::move(onScroll);
    m_scrollObserverTypes = std::move(types);
}

void MyListBaseStore::setIsFixedSize(bool on)
{
    if (m_isFixedSize == on)
        return;
    m_isFixedSize = on;
    emit optionsChanged();
}

// ------------------------------------------------------------------------------------ edit mode

void MyListBaseStore::editOpen(bool doListBackUp, bool doUpdate)
{
    // A second call must not take a new backup, which would replace the state from before the edit
    // with a half-edited one.
    if (m_isEditing)
        return;
    // Set before the marks are signalled, because the view answers the signal by reading
    // isSelected, which depends on this flag.
    m_isEditing = true;
    markEditOrigin();
    if (doListBackUp)
        backUp_list();
    emitSelectedOfAll();   // no row is marked in edit mode
    if (doUpdate)
        update();
}

void MyListBaseStore::backUp_list()
{
    keepBackup();
}

void MyListBaseStore::setEditChange(bool isChange)
{
    m_isChange = isChange;
    emit updated();
}

void MyListBaseStore::editExit(bool doUpdate)
{
    // Leaves edit mode without asking a hook. The old state is kept because the selected marks
    // need a signal only if edit mode had been hiding them.
    const bool wasEditing = m_isEditing;
    m_isEditing = false;
    // Unsaved changes are rolled back only when they were flagged through setEditChange and a
    // backup exists; otherwise the list stays as it is.
    if (m_isChange && hasBackup())
        restoreBackup();   // the edits are dropped
    setEditChange(false);
    clearChecks(false);
    clearEditOrigin();
    if (wasEditing)
        emitSelectedOfAll();
    if (doUpdate)
        update();
}

// Asks a save or cancel hook; none counts as yes, a failure (logged) as no.
static QCoro::Task<bool> askEditHook(std::function<QCoro::Task<bool>()> hook, QString what)
{
    if (!hook)
        co_return true;
    // The exception ends here as a plain no, so the callers stay in edit mode and the user's edits
    // are kept.
    try {
        co_return co_await hook();
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(what, QStringList{info.text, info.trace}));
        co_return false;
    }
}

QCoro::Task<bool> MyListBaseStore::editSaveWith(std::function<QCoro::Task<bool>()> hook)
{
    // The hook may take long and the store can be destroyed meanwhile; the guarded pointer is
    // tested after the wait, before any member is touched.
    QPointer<MyListBaseStore> self(this);
    QCoro::Task<bool> asking = askEditHook(std::move(hook), QStringLiteral("保存列表修改失败"));
    if (!co_await std::move(asking) || !self)
        co_return false;
    // The backup must go before editExit, which would otherwise see the change flag and restore
    // the old list over the edits just saved.
    dropBackup();
    editExit(false);
    setEditChange(false);
    co_return true;
}

QCoro::Task<bool> MyListBaseStore::editCancleWith(std::function<QCoro::Task<bool>()> hook)
{
    QPointer<MyListBaseStore> self(this);
    QCoro::Task<bool> asking = askEditHook(std::move(hook), QStringLiteral("取消列表修改失败"));
    if (!co_await std::move(asking) || !self)
        co_return false;
    // Cancelling restores whether or not a change was flagged, unlike editExit, so edits nobody
    // reported are undone as well.
    if (hasBackup())
        restoreBackup();
    editExit(false);
    setEditChange(false);
    co_return true;
}

// --------------------------------------------------------------------------------------- checks

bool MyListBaseStore::isChecked(int index) const
{
    return index >= 0 && index < m_checked.size() && m_checked.at(index);
}

void MyListBaseStore::setCheckIndexList(QList<int> checks, bool doUpdate)
{
    // Keeps the first of each repeated index and the order given: 3, 1, 3 becomes 3, 1. Indexes
    // outside the rows stay in the list, but syncChecks gives them no flag.
    QList<int> unique;
    unique.reserve(checks.size());
    for (int c : checks)
        if (!unique.contains(c))
            unique.append(c);
    m_checkIndexList = std::move(unique);
    syncChecks();
    if (doUpdate)
        emit updated();
}

void MyListBaseStore::toggleCheck(int index)
{
    const qsizetype at = m_checkIndexList.indexOf(index);
    if (at >= 0)
        m_checkIndexList.removeAt(at);
    else
        m_checkIndexList.append(index);
    if (index >= 0 && index < m_checked.size()) {
        // A negative position means the index was not in the list, so it has just been checked.
        // Only this row's flag is changed, which avoids a full rebuild.
        m_checked[index] = at < 0;
        const QModelIndex i = m_model.index(index);
        emit m_model.dataChanged(i, i, {MyListModel::CheckedRole});
    }
    emit updated();
}

void MyListBaseStore::checkAll()
{
    const int n = count();
    m_checkIndexList.clear();
    m_checkIndexList.reserve(n);
    for (int i = 0; i < n; ++i)
        m_checkIndexList.append(i);
    syncChecks();
    emit updated();
}

void MyListBaseStore::clearChecks(bool doUpdate)
{
    m_checkIndexList.clear();
    syncChecks();
    if (doUpdate)
        emit updated();
}

void MyListBaseStore::sortChecks()
{
    // Only the check order changes. The row flags do not depend on it, so nothing is signalled.
    std::sort(m_checkIndexList.begin(), m_checkIndexList.end());
}

// Rebuilds the flags from the index list and signals only the rows that differ. With four rows and
// the list 2, 7 the flags become 0, 0, 1, 0; index 7 is skipped.
void MyListBaseStore::syncChecks()
{
    const int n = count();
    QVector<char> after(n, 0);
    for (int c : std::as_const(m_checkIndexList))
        if (c >= 0 && c < n)
            after[c] = 1;
    QVector<char> before = std::move(m_checked);
    // The old flags are fitted to the current row count, new places being zero, so that both sides
    // can be compared over every row.
    before.resize(n);
    m_checked = after;
    emitRuns(before, after, MyListModel::CheckedRole);
}

// Keeps the checks on their items after a move; here the target is the row where the item ends up.
// Moving row 1 to row 3 turns checks 1, 2, 3 into 3, 1, 2. The flags per row are not touched.
void MyListBaseStore::remapChecksForMove(int from, int to)
{
    for (int &c : m_checkIndexList) {
        if (c == from)
            c = to;
        else if (from < to && c > from && c <= to)
            c -= 1;
        else if (to < from && c >= to && c < from)
            c += 1;
    }
}

// Joins neighbouring changed rows into one signal. Going from 0, 0, 0, 0, 0 to 1, 1, 0, 1, 0
// signals rows 0 to 1 and then row 3. Rows beyond the shorter array are not compared.
void MyListBaseStore::emitRuns(const QVector<char> &before, const QVector<char> &after, int role)
{
    const int n = int(std::min(before.size(), after.size()));
    int i = 0;
    while (i < n) {
        if (bool(before[i]) == bool(after[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && bool(before[j + 1]) != bool(after[j + 1]))
            ++j;
        emit m_model.dataChanged(m_model.index(i), m_model.index(j), {role});
        i = j + 1;
    }
}

// ------------------------------------------------------------------------------ selected marks

void MyListBaseStore::setSelectedFun(std::function<bool(int)> selected)
{
    m_selectedFun = std::move(selected);
    const QVector<char> before = m_selected;
    QVector<char> after(count(), 0);
    for (int i = 0; i < after.size(); ++i)
        after[i] = computeSelected(i);
    m_selected = after;
    // If the cached marks do not fit the row count they cannot be compared row by row, so all rows
    // are taken as unmarked before. In edit mode the marks are stored but not signalled.
    if (!m_isEditing)
        emitRuns(before.size() == after.size() ? before : QVector<char>(after.size(), 0), after, MyListModel::SelectedRole);
}

bool MyListBaseStore::isSelected(int index) const
{
    return !m_isEditing && index >= 0 && index < m_selected.size() && m_selected.at(index);
}

void MyListBaseStore::emitSelectedOfAll()
{
    // Edit mode turned on or off: every row whose test answers true changes its mark.
    emitRuns(QVector<char>(m_selected.size(), 0), m_selected, MyListModel::SelectedRole);
}

void MyListBaseStore::update()
{
    emit updated();
    // Without a test there is nothing to recompute, and the cached marks stay.
    if (!m_selectedFun)
        return;
    QVector<char> after(count(), 0);
    for (int i = 0; i < after.size(); ++i)
        after[i] = computeSelected(i);
    // The new marks are stored before the signals go out, so a view reading back gets the new
    // values.
    const QVector<char> before = std::exchange(m_selected, after);
    if (!m_isEditing)
        emitRuns(before, after, MyListModel::SelectedRole);
}

// ---------------------------------------------------------------------------------- row changes

void MyListBaseStore::rowsInsert(int first, int n, const std::function<void()> &mutate)
{
    if (n <= 0) {
        mutate();
        return;
    }
    // Qt requires the begin call before the data changes and the end call after it; the item
    // change and both flag arrays must fall between them so that row count and flags agree when
    // the view looks.
    m_model.beginInsertRows(QModelIndex(), first, first + n - 1);
    mutate();
    m_checked.insert(first, n, 0);
    m_selected.insert(first, n, 0);
    // Run after mutate, since the test has to see the new rows. New rows start unchecked, and the
    // index list of checks is not shifted here.
    for (int i = first; i < first + n; ++i)
        m_selected[i] = computeSelected(i);
    m_model.endInsertRows();
    emit countChanged();
}

void MyListBaseStore::rowsRemove(int first, int n, const std::function<void()> &mutate)
{
    if (n <= 0) {
        mutate();
        return;
    }
    m_model.beginRemoveRows(QModelIndex(), first, first + n - 1);
    mutate();
    // The flags go with their rows, but the index list of checks keeps its old numbers, so the two
    // must be brought together separately.
    m_checked.remove(first, n);
    m_selected.remove(first, n);
    m_model.endRemoveRows();
    emit countChanged();
}

bool MyListBaseStore::rowsMove(int from, int to, const std::function<void()> &mutate)
{
    // The target follows Qt's rule: the row to insert before, counted while the item is still in
    // place. Qt refuses a move that changes nothing, where the target is the row itself or the one
    // after it, and then mutate does not run.
    if (!m_model.beginMoveRows(QModelIndex(), from, from, QModelIndex(), to))
        return false;
    mutate();
    // Taking the item out shifts the later rows up by one. Moving row 1 before row 4 therefore
    // lands it on row 3, while moving row 4 before row 1 lands it on row 1.
    const int dest = from < to ? to - 1 : to;
    auto moveOne = [&](QVector<char> &v) {
        const char value = v.at(from);
        v.remove(from);
        v.insert(dest, value);
    };
    moveOne(m_checked);
    moveOne(m_selected);
    m_model.endMoveRows();
    return true;
}

void MyListBaseStore::rowsChange(int first, int n, const std::function<void()> &mutate)
{
    mutate();
    if (n <= 0)
        return;
    // The new items may answer the selected test differently, so their marks are renewed before
    // the signal, which names no role and so makes the view reread all of them.
    for (int i = first; i < first + n; ++i)
        m_selected[i] = computeSelected(i);
    emit m_model.dataChanged(m_model.index(first), m_model.index(first + n - 1));
}

// --------------------------------------------------------------------------------------- flags

void MyListBaseStore::setIsAllShimmer(bool on, bool doUpdate)
{
    m_isAllShimmer = on;
    if (doUpdate)
        update();
}

void MyListBaseStore::setIsReflush(bool on)
{
    m_isReflush = on;
    update();
}

bool MyListBaseStore::tryLock()
{
    // A false answer means someone else holds the lock, and that caller must not unlock. This is a
    // plain flag, not a lock between threads.
    if (m_busy)
        return false;
    m_busy = true;
    emit updated();
    return true;
}

void MyListBaseStore::unlock()
{
    if (!m_busy)
        return;
    m_busy = false;
    emit updated();
}

// -------------------------------------------------------------------------------------- scroll

QCoro::Task<> MyListBaseStore::scrollToIndex(int index, std::optional<bool> doAnimated,
                                             std::optional<int> durationMs, std::optional<int> shift)
{
    const int n = count();
    if (n == 0)
        co_return;
    if (isGrid()) {
        // The grid uses no shift by default and does not animate. The upper bound is the row count
        // itself, one past the last row.
        const int target = std::clamp(index + shift.value_or(0), 0, n);
        m_scroll.requestScroll(target, false, 0);
        co_return;
    }
    if (!m_scroll.attached())
        co_return;
    // Without a shift the list aims one row before the index, so index 5 scrolls to row 4 and
    // index 0 stays at 0.
    const int target = std::clamp(index + shift.value_or(-1), 0, n);
    const bool animated = doAnimated.value_or(MyListEnv::instance()->isUseAnimated(MyListEnv::levelMedium));
    if (!animated) {
        m_scroll.requestScroll(target, false, 0);
        co_return;
    }
    // The distance in standard rows from where the list is now; not a number (no row height yet)
    // counts as far.
    const double distance = std::abs(target - m_scroll.offset() / m_scroll.rowExtent());
    // The test for not a number has to be explicit, because comparing such a value with the limit
    // is false and would start an animation.
    if (std::isnan(distance) || std::isinf(distance) || distance > scrollAnimateRows)
        m_scroll.requestScroll(target, false, 0);
    else
        m_scroll.requestScroll(target, true, durationMs.value_or(scrollDefaultMs));
    co_return;
}

void MyListBaseStore::scrollTo(int index, bool animated)
{
    scrollToIndex(index, animated);
}

void MyListBaseStore::reportFirstShown(int index)
{
    // The event types are checked only for being set, not for which ones they hold; a negative
    // index is reported as 0.
    if (m_scrollObserverTypes && m_onScrollFun)
        m_onScrollFun(std::max(index, 0));
}

// ---------------------------------------------------------------------------------- lifecycle

void MyListBaseStore::onInit()
{
    if (m_started)
        return;
    // Marked before the callback runs, so a callback that leads back here does not start a second
    // round.
    m_started = true;
    if (m_onInitFun)
        m_onInitFun(this);
}

void MyListBaseStore::workersClear()
{
    while (!m_workers.isEmpty())
        QObject::disconnect(m_workers.takeLast());
}

void MyListBaseStore::onClose()
{
    // The destructor calls this too, so an earlier explicit close must make the second call do
    // nothing.
    if (m_closed)
        return;
    m_closed = true;
    workersClear();
    m_scroll.setAttached(false);
}
