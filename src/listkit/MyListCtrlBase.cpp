/*
 * Turns taps, drags and menu choices on one list into calls on its store and on the hooks resolved
 * at init. Edit, add and remove actions share one shape: a public entry takes the store's lock
 * through withLock, and a "Locked" body then awaits the hook or a question and writes the outcome
 * to the store. Because a hook may outlive the controller or the store, the bodies hold QPointers
 * and test them after waiting before touching members. The menu builders wrap the same actions in
 * rows, and barChanged tells the view to read the derived state again. Options and store must be
 * set before init(), which freezes them.
 */
#include "MyListCtrlBase.h"

#include "MyListUi.h"
#include "MyLogger.h"
#include "MyStackTrace.h"
#include "MyViewStr.h"

#include <QTimer>

#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyList"));
    return logger;
}

// Runs a hook that may fail; a failure is logged and counts as `fallback`.
template <typename T>
QCoro::Task<T> guarded(QCoro::Task<T> task, QString what, T fallback)
{
    // Awaiting the task rethrows here whatever the hook threw, so callers see an ordinary answer
    // and their steps after the wait, such as resetting a flag, still run.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(what, QStringList{info.text, info.trace}));
        co_return fallback;
    }
}

} // namespace

MyListCtrlBase::MyListCtrlBase(QObject *parent) : QObject(parent) {}

MyListCtrlBase::~MyListCtrlBase()
{
    // The store is not owned and may live longer than the controller, so the selection function
    // handed over in init() is taken back. The edit functions given to it can stay, since they
    // test a QPointer before acting.
    if (m_store)
        m_store->setSelectedFun({});
}

void MyListCtrlBase::setStoreObject(MyListBaseStore *store)
{
    // The store is fixed once init() has connected to it and given it functions; a later change is
    // dropped without a signal.
    if (m_inited || m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void MyListCtrlBase::setStore(MyListBaseStore *store)
{
    // A null store skips the type test, so before init() it can be used to detach the current one.
    if (store && !acceptsStore(store)) {
        mylog().severe(MyLogItem(QStringLiteral("列表数据类型不符"), QStringList{QString::fromUtf8(metaObject()->className()),
                                                                 QString::fromUtf8(store->metaObject()->className())}));
        return;
    }
    setStoreObject(store);
}

void MyListCtrlBase::init()
{
    if (m_inited) {
        mylog().warning(MyLogItem(QStringLiteral("列表钩子已经确定"), QStringList{QString::fromUtf8(metaObject()->className())}));
        return;
    }
    // Set before the hooks are resolved, so a nested init() or an option setter called from
    // initFunction() has no effect.
    m_inited = true;
    initFunction();
    // Without a store the hooks are resolved but nothing is wired, and setStoreObject() refuses
    // one from now on. The store therefore has to be in place before init().
    if (!m_store)
        return;
    m_store->setIsFixedSize(m_isFixedSize);
    if (use_selected) {
        auto selected = use_selected;
        m_store->setSelectedFun(selected);
    }
    if (m_isFrame) {
        QPointer<MyListCtrlBase> self(this);
        // Wraps a body for use by the store. The QPointer makes a call after the controller's end
        // give false, and going through forOwner() instead of withLock() lets a running remove
        // hook save, cancel or add without being refused by its own lock.
        auto bound = [self](QCoro::Task<bool> (MyListCtrlBase::*action)()) {
            return [self, action]() -> QCoro::Task<bool> {
                if (!self)
                    co_return false;
                co_return co_await self->forOwner(action);
            };
        };
        m_store->onEditSaveDoFun = bound(&MyListCtrlBase::editSaveLocked);
        m_store->onEditCancleDoFun = bound(&MyListCtrlBase::editCancelLocked);
        m_store->onAddTapDoFun = bound(&MyListCtrlBase::addLocked);
    }
    // Connected before onInit(), so that changes the store announces while starting already reach
    // the bar.
    m_storeUpdated = connect(m_store, &MyListBaseStore::updated, this, &MyListCtrlBase::barChanged);
    connect(m_store, &MyListBaseStore::countChanged, this, &MyListCtrlBase::barChanged);
    m_store->onInit();
    // The control states come from the hooks just resolved, so the bar must be read again even if
    // the store announced nothing.
    emit barChanged();
}

// ------------------------------------------------------------------------------------- options

#define MY_LIST_OPTION_SETTER(setter, field)       \
    void MyListCtrlBase::setter(bool on)           \
    {                                              \
        if (m_inited || field == on)               \
            return;                                \
        field = on;                                \
        emit optionsChanged();                     \
    }
// Each setter leaves the field alone after init() and stays silent when the value is unchanged, so
// a binding that writes the same value causes no signal.
MY_LIST_OPTION_SETTER(setIsFrame, m_isFrame)
MY_LIST_OPTION_SETTER(setEnableCheck, m_enableCheck)
MY_LIST_OPTION_SETTER(setEnableDrop, m_enableDrop)
MY_LIST_OPTION_SETTER(setIsFixedSize, m_isFixedSize)
MY_LIST_OPTION_SETTER(setShrinkWrap, m_shrinkWrap)
MY_LIST_OPTION_SETTER(setShowBtnTipCount, m_showBtnTipCount)
#undef MY_LIST_OPTION_SETTER

void MyListCtrlBase::setRemoveTipTitle(const QString &title)
{
    if (m_inited)
        return;
    // An empty title is kept as "no title", which lets value_or() in the question and in the menu
    // row pick their own defaults.
    m_removeTipTitle = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    emit optionsChanged();
}

QString MyListCtrlBase::countText() const
{
    if (!m_store)
        return QStringLiteral("0");
    // With 12 items and 3 checked this gives "3/12" in edit mode, and "12" outside it or with
    // nothing checked.
    const int n = m_store->count();
    if (m_store->isEditing() && m_store->checkedCount() > 0)
        return QStringLiteral("%1/%2").arg(m_store->checkedCount()).arg(n);
    return QString::number(n);
}

bool MyListCtrlBase::allChecked() const
{
    // The count test keeps an empty list from passing as fully checked, since 0 equals 0.
    return m_store && m_store->count() > 0 && m_store->checkedCount() == m_store->count();
}

void MyListCtrlBase::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit barChanged();
}

bool MyListCtrlBase::hookFailed(const QString &what)
{
    // Reads the exception being handled, so this may be called only from inside a catch block.
    const MyErrorInfo info = myErrorInfo(std::current_exception());
    mylog().severe(MyLogItem(what, QStringList{info.text, info.trace}));
    return false;
}

// ----------------------------------------------------------------------------------------- body

void MyListCtrlBase::itemTap(int index)
{
    if (!m_store || index < 0 || index >= m_store->count())
        return;
    // In edit mode the tap ends here even when the toggle is refused; the tap hook does not run as
    // a substitute.
    if (m_store->isEditing()) {
        toggleCheckOf(index);
        return;
    }
    if (use_onItemTap)
        use_onItemTap(index);
}

void MyListCtrlBase::itemLongPress(int index)
{
    if (!m_store || index < 0 || index >= m_store->count())
        return;
    if (use_onLongPress)
        use_onLongPress(index);
}

void MyListCtrlBase::itemCheck(int index)
{
    if (!m_store || index < 0 || index >= m_store->count())
        return;
    toggleCheckOf(index);
}

void MyListCtrlBase::toggleCheckOf(int index)
{
    // The single gate for check changes by row tap and by check box: while an action holds the
    // lock, the set of checked rows it works on must not shift.
    if (m_store->busy() || !use_onItemCheck)
        return;
    use_onItemCheck(index);
}

std::function<void(int)> MyListCtrlBase::defaultLongPress()
{
    // Captures the controller directly, so the returned function must not be called after the
    // controller is gone.
    return [this](int) {
        if (!m_store || m_store->isEditing() || !use_onEditOpen.isShow())
            return;
        // The controller is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would vanish with this temporary lambda at the first
        // wait. The lock lives in the same frame and is held until the edit-open hook has
        // answered.
        [](MyListCtrlBase *self) -> QCoro::Task<> {
            MyListActionLock lock(self->m_store);
            if (!lock.locked())
                co_return;
            co_await self->editOpenLocked();
        }(this);
    };
}

QCoro::Task<std::optional<bool>> MyListCtrlBase::reflushDo()
{
    // No value means that no refresh was started, which callers can tell apart from false, a
    // refresh that failed.
    if (!m_store || !use_onReflush)
        co_return std::nullopt;
    if (m_store->isReflush())
        co_return std::nullopt;   // a second pull while one runs ends at once
    // The store is remembered on its own, so its refresh flag is reset even when the controller is
    // destroyed during the wait.
    QPointer<MyListBaseStore> store(m_store);
    QPointer<MyListCtrlBase> self(this);
    // Must come before the hook is called: the hook runs up to its first wait at once, and a pull
    // arriving meanwhile has to find the flag set.
    store->setIsReflush(true);
    const bool ok = co_await guarded(use_onReflush(), QStringLiteral("列表刷新失败"), false);
    if (store)
        store->setIsReflush(false);
    if (self)
        emit reflushEnded(ok);
    co_return ok;
}

MyQmlTask MyListCtrlBase::reflush()
{
    return [](MyListCtrlBase *self) -> QCoro::Task<QVariant> {
        const std::optional<bool> r = co_await self->reflushDo();
        // A refresh that did not start becomes an invalid QVariant, which QML sees as undefined.
        co_return r ? QVariant(*r) : QVariant();
    }(this);
}

bool MyListCtrlBase::dragItem(int from, int to)
{
    if (!m_store || !m_store->isEditing() || !m_enableDrop || m_store->busy())
        return false;
    // A refused move leaves the change flag as it was, so cancelling afterwards does not ask about
    // a change that never happened.
    if (!moveStoreItem(from, to))
        return false;
    m_store->setEditChange(true);
    return true;
}

// ------------------------------------------------------------------------------- frame actions

// Lends the store's lock, held by the running remove action, to its hook for the loan's life.
class MyListCtrlBase::LockLoan {
public:
    // Counts instead of setting a flag, so that one loan ending does not end another. The QPointer
    // covers a controller destroyed while the hook still waits.
    explicit LockLoan(MyListCtrlBase *ctrl) : m_ctrl(ctrl) { ++ctrl->m_lockLent; }
    ~LockLoan()
    {
        if (m_ctrl)
            --m_ctrl->m_lockLent;
    }
    LockLoan(const LockLoan &) = delete;
    LockLoan &operator=(const LockLoan &) = delete;

private:
    QPointer<MyListCtrlBase> m_ctrl;
};

QCoro::Task<bool> MyListCtrlBase::withLock(QCoro::Task<bool> (MyListCtrlBase::*body)())
{
    if (!m_store)
        co_return false;
    // The lock sits in this coroutine's frame and is released when the body has finished, not at
    // its first wait. A second action does not queue; it gets false at once.
    MyListActionLock lock(m_store);
    if (!lock.locked())
        co_return false;
    co_return co_await (this->*body)();
}

QCoro::Task<bool> MyListCtrlBase::forOwner(QCoro::Task<bool> (MyListCtrlBase::*body)())
{
    // During a loan the lock is already held on the caller's behalf, so the body runs directly.
    // Taking the lock again would fail and the remove hook's save would come back false.
    if (m_lockLent > 0 && m_store && m_store->busy())
        co_return co_await (this->*body)();
    co_return co_await withLock(body);
}

QCoro::Task<bool> MyListCtrlBase::editOpenLocked()
{
    QPointer<MyListCtrlBase> self(this);
    if (use_onEditOpen.fun) {
        const bool answer = co_await guarded(use_onEditOpen.fun(), QStringLiteral("列表打开编辑失败"), false);
        // The controller is tested first, because after the wait even reading m_store is invalid
        // if the controller is gone.
        if (!self || !answer)
            co_return false;
    }
    if (!m_store)
        co_return false;
    m_store->editOpen(true, true);
    co_return true;
}

QCoro::Task<bool> MyListCtrlBase::onEditOpenDo()
{
    return withLock(&MyListCtrlBase::editOpenLocked);
}

QCoro::Task<bool> MyListCtrlBase::editSaveLocked()
{
    if (!m_store)
        co_return false;
    QPointer<MyListCtrlBase> self(this);
    setSaving(true);
    // The store performs the save and gets the hook as a parameter; the hook may be empty, as for
    // a control shown without a function.
    const bool ok = co_await m_store->editSaveWith(use_onEditSave.fun);
    // The save's result still holds when the controller has gone meanwhile; only the saving flag
    // and the update are skipped.
    if (!self)
        co_return ok;
    setSaving(false);
    if (m_store)
        m_store->update();
    co_return ok;
}

QCoro::Task<bool> MyListCtrlBase::onEditSaveDo()
{
    return withLock(&MyListCtrlBase::editSaveLocked);
}

QCoro::Task<bool> MyListCtrlBase::onEditCancleDo()
{
    return withLock(&MyListCtrlBase::editCancelLocked);
}

QCoro::Task<bool> MyListCtrlBase::editCancelLocked()
{
    if (!m_store)
        co_return false;
    // With nothing changed there is nothing to lose, so edit mode ends without a question and
    // counts as a successful cancel.
    if (!m_store->isChange()) {
        m_store->editExit();
        co_return true;
    }
    QPointer<MyListCtrlBase> self(this);
    // The hook's answer lives with the hook: it never writes into this frame. The question
    // answers only once the hook has ended, so the lock holds as long as it runs.
    auto result = std::make_shared<bool>(false);
    // Named first: GCC 12 destroys a capturing lambda passed inside a co_await expression twice.
    std::function<QCoro::Task<>()> onConfirm = [self, result]() -> QCoro::Task<> {
        // Runs only after the user has answered, when controller or store may be gone; the result
        // then stays false.
        if (!self || !self->m_store)
            co_return;
        *result = co_await self->m_store->editCancleWith(self->use_onEditCancel.fun);
        if (self && self->m_store)
            self->m_store->update();
    };
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(MyViewStr_e::alert_list_editCancle(), QString(), std::move(onConfirm));
    co_await std::move(asking);
    // Still false if the question was dismissed, because only the confirm function writes it.
    co_return *result;
}

QCoro::Task<bool> MyListCtrlBase::addLocked()
{
    // Adding has no built-in step, so unlike open, save and cancel it gives false without a
    // function.
    if (!use_onAddTap.fun)
        co_return false;
    QPointer<MyListCtrlBase> self(this);
    const bool answer = co_await guarded(use_onAddTap.fun(), QStringLiteral("列表添加失败"), false);
    if (!self || !m_store || !answer)
        co_return false;
    m_store->setEditChange(true);
    if (m_store->enableAddScroll()) {
        QPointer<MyListBaseStore> store(m_store);
        // The action reports success without waiting for this scroll. The count is read when the
        // timer fires, so rows arriving within the 300 ms are included.
        QTimer::singleShot(300, m_store, [store] {
            if (store)
                store->scrollToIndex(store->count());
        });
    }
    co_return true;
}

QCoro::Task<bool> MyListCtrlBase::onAddTapDo()
{
    return withLock(&MyListCtrlBase::addLocked);
}

QString MyListCtrlBase::removeQuestionTitle(const std::optional<QString> &title, qsizetype checked)
{
    return title.value_or(MyViewStr_e::alert_MyList_remove()) + QStringLiteral("（%1）").arg(checked);
}

QString MyListCtrlBase::removeQuestionText(const QStringList &tips)
{
    QString text;
    // Two tips "A" and "B" give "1. A" and "2. B", each ending in a line break; no tips give an
    // empty text.
    for (qsizetype i = 0; i < tips.size(); ++i)
        text += QStringLiteral("%1. %2\n").arg(i + 1).arg(tips.at(i));
    return text;
}

QCoro::Task<bool> MyListCtrlBase::removeLocked()
{
    if (!use_onRemoveDo.fun || !m_store)
        co_return false;
    if (m_store->checkedCount() == 0) {
        MyListUi::instance()->toast(MyViewStr_e::tip_noCheckMyListItem());
        co_return false;
    }
    // Tips and title are fixed before the question opens, in the order the checks have at that
    // moment; sorting happens only on confirmation.
    QStringList tips;
    if (use_onRemoveDoItemTip)
        for (int index : m_store->checkIndexList())
            tips.append(use_onRemoveDoItemTip(index));
    const QString title = removeQuestionTitle(m_removeTipTitle, m_store->checkedCount());
    QPointer<MyListCtrlBase> self(this);
    auto answer = std::make_shared<bool>(false);   // as in onEditCancleDo
    std::function<QCoro::Task<>()> onConfirm = [self, answer]() -> QCoro::Task<> {
        if (!self || !self->m_store)
            co_return;
        // Sorted before the list is read, so the hook receives the indices in the store's sorted
        // order and not in the order of ticking.
        self->m_store->sortChecks();
        const LockLoan loan(self.data());   // before the hook starts: it runs to its first wait at once
        *answer = co_await guarded(self->use_onRemoveDo.fun(self->m_store->checkIndexList()),
                                   QStringLiteral("列表删除失败"), false);
    };
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(title, removeQuestionText(tips), std::move(onConfirm));
    co_await std::move(asking);
    // A refusal, a failed hook or a dismissed question leaves the checks in place, so the user can
    // try again. Taking the items out is the hook's task; this method only tidies up afterwards.
    if (!self || !m_store || !*answer)
        co_return false;
    m_store->clearChecks(false);
    // A hook that saved the list has left edit mode already: nothing is left unsaved.
    if (m_store->isEditing())
        m_store->setEditChange(true);
    else
        m_store->update();
    co_return true;
}

QCoro::Task<bool> MyListCtrlBase::onRemoveTapDo()
{
    return withLock(&MyListCtrlBase::removeLocked);
}

QCoro::Task<> MyListCtrlBase::onScrollToTopDo()
{
    if (m_store)
        co_await m_store->scrollToIndex(0);
}

QCoro::Task<> MyListCtrlBase::onScrollToDownDo()
{
    // The position one past the last item stands for the end of the list, as in the scroll after
    // an add.
    if (m_store)
        co_await m_store->scrollToIndex(m_store->count());
}

void MyListCtrlBase::tapCheckAll()
{
    if (!m_store || m_store->busy())
        return;
    // A partly checked list is completed first; a second tap then clears it.
    if (allChecked())
        m_store->clearChecks();
    else
        m_store->checkAll();
}

void MyListCtrlBase::tapPosition()
{
    if (use_onPositionTap.acts() && use_onPositionTap.fun)
        use_onPositionTap.fun();
}

// ----------------------------------------------------------------------------------------- menu

QList<int> MyListCtrlBase::jumpTargets(qsizetype n)
{
    QList<int> targets;
    if (n <= 100)
        return targets;
    // The step grows with the list so the strip stays short: 650 items give step 200 and targets
    // 200, 400, 600; 1799 give step 300 and five targets up to 1500; 1800 give step 400 and four
    // up to 1600. The step is always more than a sixth of n, so n ÷ step never exceeds 5.
    const qsizetype step = (n / 600) * 100 + 100;
    const qsizetype count = n < 1800 ? 5 : n / step;
    for (qsizetype i = 1; i <= count; ++i) {
        const qsizetype target = step * i;
        // Also needed for long lists: 2000 items give step 400 and a count of 5, but the fifth
        // target, 2000, is past the last index.
        if (target >= n)
            break;
        targets.append(int(target));
    }
    return targets;
}

int MyListCtrlBase::gridColumns(double widthUnits)
{
    // Written as a negated comparison so that NaN, as well as zero and negative widths, gives one
    // column.
    if (!(widthUnits > 0))
        return 1;
    // The small subtraction keeps rounding noise at an exact multiple from adding a column: 1300
    // gives 2, while 1301 gives 3. The lower bound covers tiny widths that would round to 0.
    return std::max(1, int(std::ceil(widthUnits / 650.0 - 1e-9)));
}

MyListCtrlBase::MenuFn MyListCtrlBase::defOnMenuTap()
{
    return [](MenuRows rows, bool) -> QCoro::Task<std::optional<MenuRows>> { co_return rows; };
}

MyListCtrlBase::MenuRows MyListCtrlBase::buildMenuListBase_union()
{
    MenuRows rows;
    // The rows stay in the menu after this call returns, so their actions hold a QPointer instead
    // of the bare controller.
    QPointer<MyListCtrlBase> self(this);
    if (!use_onAddTap.isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("add"),
                            .title = QStringLiteral("添加"),
                            .subtitle = QStringLiteral("新的不来，旧的不去"),
                            .svgName = QStringLiteral("addtion"),
                            .emphasis = use_onAddTap.state != MyListCtrlBtnState_e::Disable,
                            .pointRight = true};
        // A disabled row is still listed, but without emphasis and without a tap function. The tap
        // does not close the menu itself; menuAddRow() does so once it has the lock, so a refused
        // tap leaves the menu open.
        if (use_onAddTap.acts())
            row.onTap = [self] {
                if (self)
                    self->menuAddRow();
            };
        rows.append(row);
    }
    if (!use_onRemoveDo.isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("remove"),
                            .title = m_removeTipTitle.value_or(QStringLiteral("删除")),
                            .subtitle = QStringLiteral("旧的不去，新的不来"),
                            .svgName = QStringLiteral("subtract"),
                            .emphasis = use_onRemoveDo.state != MyListCtrlBtnState_e::Disable,
                            .pointRight = true};
        if (use_onRemoveDo.acts())
            row.onTap = [self] {
                if (self)
                    self->menuRemoveRow();
            };
        rows.append(row);
    }
    return rows;
}

QCoro::Task<> MyListCtrlBase::menuAddRow()
{
    if (!m_store)
        co_return;
    // Taken here and not through onAddTapDo(), because opening edit mode and adding must happen
    // under one lock; the body is then called directly.
    MyListActionLock lock(m_store);
    if (!lock.locked())
        co_return;
    QPointer<MyListCtrlBase> self(this);
    // Remembers whether edit mode was opened by this call, so a failed add does not end an edit
    // the user had already begun.
    const bool opened = !m_store->isEditing();
    if (opened)
        m_store->editOpen();
    MyListUi::instance()->closeMenu();
    const bool added = co_await addLocked();
    if (!self || !m_store)
        co_return;
    if (!added && opened)
        co_await m_store->editSaveWith({});   // edit mode closes again, keeping the list
}

QCoro::Task<> MyListCtrlBase::menuRemoveRow()
{
    if (!m_store)
        co_return;
    MyListActionLock lock(m_store);
    if (!lock.locked())
        co_return;
    if (!m_store->isEditing())
        m_store->editOpen();
    MyListUi::instance()->closeMenu();
    // With nothing checked this only shows the toast, and edit mode stays open so the user can
    // tick rows and remove again.
    co_await removeLocked();
}

std::optional<MyListMenuRow_c> MyListCtrlBase::buildMenuListBase_ScrollLevelList()
{
    if (!m_store)
        return std::nullopt;
    // The targets are computed when the menu is built and do not follow later changes of the
    // count.
    const QList<int> targets = jumpTargets(m_store->count());
    if (targets.isEmpty())
        return std::nullopt;
    QPointer<MyListBaseStore> store(m_store);
    MyListMenuRow_c row{.id = QStringLiteral("jump"), .title = QStringLiteral("滚动到"), .svgName = QStringLiteral("sort"),
                        .jumpTargets = targets};
    row.onJump = [store](int target) {
        if (!store)
            return;
        store->scrollToIndex(target, false);
        MyListUi::instance()->closeMenu();
    };
    return row;
}

namespace {

// A row that closes the menu and runs `action`.
MyListMenuRow_c closingRow(MyListMenuRow_c row, std::function<void()> action)
{
    row.onTap = [action = std::move(action)] {
        // The menu is told to close before the action starts, so a question the action asks comes
        // after that.
        MyListUi::instance()->closeMenu();
        action();
    };
    return row;
}

} // namespace

MyListCtrlBase::MenuRows MyListCtrlBase::buildMenuListBase_normal()
{
    MenuRows rows;
    QPointer<MyListCtrlBase> self(this);
    if (!use_onEditOpen.isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("multi"), .title = QStringLiteral("多选 | 修改"), .svgImg = QStringLiteral("multi"),
                            .emphasis = use_onEditOpen.state != MyListCtrlBtnState_e::Disable};
        // Disabled, the row does nothing, as the bar's control does.
        rows.append(use_onEditOpen.acts() ? closingRow(row, [self] { if (self) self->onEditOpenDo(); }) : row);
    }
    rows.append(closingRow({.id = QStringLiteral("top"), .title = QStringLiteral("滚动回顶部"),
                            .subtitle = QStringLiteral("回到梦开始的地方，但有些东西回不去了"), .svgImg = QStringLiteral("up")},
                           [self] { if (self) self->onScrollToTopDo(); }));
    if (auto jump = buildMenuListBase_ScrollLevelList())
        rows.append(*jump);
    rows.append(closingRow({.id = QStringLiteral("down"), .title = QStringLiteral("滚动到底部"),
                            .subtitle = QStringLiteral("或许那里有新风景"), .svgImg = QStringLiteral("down")},
                           [self] { if (self) self->onScrollToDownDo(); }));
    return rows;
}

MyListCtrlBase::MenuRows MyListCtrlBase::buildMenuListBase_editing()
{
    MenuRows rows;
    QPointer<MyListCtrlBase> self(this);
    if (!use_onEditSave.isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("save"), .title = QStringLiteral("保存修改"), .svgName = QStringLiteral("right"),
                            .emphasis = use_onEditSave.state != MyListCtrlBtnState_e::Disable};
        rows.append(use_onEditSave.acts() ? closingRow(row, [self] { if (self) self->onEditSaveDo(); }) : row);
    }
    if (!use_onEditCancel.isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("cancel"), .title = QStringLiteral("取消修改"), .svgName = QStringLiteral("cancel"),
                            .emphasis = use_onEditCancel.state != MyListCtrlBtnState_e::Disable};
        rows.append(use_onEditCancel.acts() ? closingRow(row, [self] { if (self) self->onEditCancleDo(); }) : row);
    }
    // Reuses the normal rows for scrolling and leaves out the one that opens edit mode, since it
    // is already open. The id compared here must match the one set in buildMenuListBase_normal().
    const MenuRows scroll = buildMenuListBase_normal();
    for (const MyListMenuRow_c &row : scroll)
        if (row.id != QStringLiteral("multi"))
            rows.append(row);
    return rows;
}

MyListCtrlBase::MenuRows MyListCtrlBase::buildMenuRows()
{
    MenuRows rows = buildMenuListBase_union();
    rows.append(m_store && m_store->isEditing() ? buildMenuListBase_editing() : buildMenuListBase_normal());
    return rows;
}

QCoro::Task<bool> MyListCtrlBase::onMenuTapDo()
{
    if (!m_store)
        co_return false;
    QPointer<MyListCtrlBase> self(this);
    const bool editing = m_store->isEditing();
    // A copy kept in this frame, so the hook's captured values survive the wait even if the
    // controller is destroyed.
    MenuFn hook = use_onMenuTap ? use_onMenuTap : defOnMenuTap();
    std::optional<MenuRows> rows;
    try {
        // The hook is called inside the try block, so an exception thrown before it returns a task
        // is caught as well.
        rows = co_await hook(buildMenuRows(), editing);
    } catch (...) {
        co_return hookFailed(QStringLiteral("列表菜单失败"));
    }
    // A hook that gives no rows suppresses the menu; an empty list of rows still opens it.
    if (!self || !m_store || !rows)
        co_return false;
    // The rows are in place before the sheet is shown. Opening the menu takes no lock; the edit,
    // add and remove rows take it when tapped.
    m_store->menuController()->setRows(std::move(*rows));
    MyListUi::instance()->showMenu(QStringLiteral("更多"), this);
    co_return true;
}
