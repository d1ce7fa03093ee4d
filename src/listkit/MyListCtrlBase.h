#pragma once

#include "MyListBaseStore.h"
#include "MyListMenuModel.h"
#include "MyListTypes.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <functional>
#include <optional>

// The controller of one list view: the body (rows, checks, drag, refresh) and, for a full list
// (`isFrame`), the frame with its control bar, edit actions, questions and "更多" menu. Its state
// lives in the store; the controller holds the options it was built with and the hooks.
//
// Hooks. A list is configured by hook methods (MyListCtrl<T>: `selectedFun`, `onItemTapFun`,
// `onAddTapFun` …) that `initFunction` resolves exactly once into the `use_` fields below, in this
// order: onItemCheck, selected, onItemTap, onLongPress, onReflush, then for a frame onPositionTap,
// onAddTap, onRemoveDoItemTip, onRemoveDo, onMenuTap, onEditOpen, onEditSave, onEditCancel.
// Resolution runs after construction, so overrides of subclasses count: QML runs it when the
// object is complete, C++ owners call init() once they have built the controller. The row views
// (info, leading, tags, actions, header, empty) are QML components of the view, not hooks here.
//
// A control is a MyListCtrlBtn_c: Hide leaves it out, Disable shows it without action, Show shows
// it and acts; a shown control without function runs the kit's own step (edit open, save, cancel
// proceed without asking anyone).
//
// Awaited actions (edit open, save, cancel, add, remove) hold the store's lock while they run;
// meanwhile the other edit actions, drags and check toggles are ignored (they give false). Scroll
// actions and taps outside edit mode are not locked. The remove hook holds the lock on loan: the
// save, cancel or add it runs through the store (onEditSaveDoFun …) is part of the removal and
// goes through at once, while the question is still open (a list that stores each removal saves
// there); the bar, the rows and the menu stay locked meanwhile.
class MyListCtrlBase : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(MyListBaseStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool isFrame READ isFrame WRITE setIsFrame NOTIFY optionsChanged)
    Q_PROPERTY(bool enableCheck READ enableCheck WRITE setEnableCheck NOTIFY optionsChanged)
    Q_PROPERTY(bool enableDrop READ enableDrop WRITE setEnableDrop NOTIFY optionsChanged)
    Q_PROPERTY(bool isFixedSize READ isFixedSize WRITE setIsFixedSize NOTIFY optionsChanged)
    Q_PROPERTY(bool shrinkWrap READ shrinkWrap WRITE setShrinkWrap NOTIFY optionsChanged)
    Q_PROPERTY(bool showBtnTipCount READ showBtnTipCount WRITE setShowBtnTipCount NOTIFY optionsChanged)
    Q_PROPERTY(QString removeTipTitle READ removeTipTitleText WRITE setRemoveTipTitle NOTIFY optionsChanged)
    // The bar, as the resolved hooks and the store's state say (NOTIFY barChanged).
    Q_PROPERTY(int positionTapState READ positionTapState NOTIFY barChanged)
    Q_PROPERTY(int addTapState READ addTapState NOTIFY barChanged)
    Q_PROPERTY(int removeDoState READ removeDoState NOTIFY barChanged)
    Q_PROPERTY(int editOpenState READ editOpenState NOTIFY barChanged)
    Q_PROPERTY(int editSaveState READ editSaveState NOTIFY barChanged)
    Q_PROPERTY(int editCancelState READ editCancelState NOTIFY barChanged)
    Q_PROPERTY(bool hasReflush READ hasReflush NOTIFY barChanged)
    Q_PROPERTY(bool hasItemTap READ hasItemTap NOTIFY barChanged)
    Q_PROPERTY(bool hasLongPress READ hasLongPress NOTIFY barChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY barChanged)
    Q_PROPERTY(bool allChecked READ allChecked NOTIFY barChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY barChanged)
    Q_PROPERTY(bool showDrag READ showDrag NOTIFY barChanged)
    Q_PROPERTY(bool showCheck READ showCheck NOTIFY barChanged)

public:
    using AsyncFn = std::function<QCoro::Task<bool>()>;
    using MenuRows = QList<MyListMenuRow_c>;
    using MenuFn = std::function<QCoro::Task<std::optional<MenuRows>>(MenuRows rows, bool editing)>;

    explicit MyListCtrlBase(QObject *parent = nullptr);
    ~MyListCtrlBase() override;

    // Resolves the hooks (once; see the class comment) and starts the store.
    void init();
    bool isInited() const { return m_inited; }

    MyListBaseStore *store() const { return m_store; }
    // Sets the store (before init); a store of another item type is refused (logged).
    void setStore(MyListBaseStore *store);
    bool isFrame() const { return m_isFrame; }
    bool enableCheck() const { return m_enableCheck; }
    bool enableDrop() const { return m_enableDrop; }
    bool isFixedSize() const { return m_isFixedSize; }
    bool shrinkWrap() const { return m_shrinkWrap; }
    bool showBtnTipCount() const { return m_showBtnTipCount; }
    const std::optional<QString> &removeTipTitle() const { return m_removeTipTitle; }
    QString removeTipTitleText() const { return m_removeTipTitle.value_or(QString()); }
    // Options are fixed at construction: setters after init() are ignored.
    void setIsFrame(bool on);
    void setEnableCheck(bool on);
    void setEnableDrop(bool on);
    void setIsFixedSize(bool on);
    void setShrinkWrap(bool on);
    void setShowBtnTipCount(bool on);
    void setRemoveTipTitle(const QString &title);   // empty: none

    int positionTapState() const { return int(use_onPositionTap.state); }
    int addTapState() const { return int(use_onAddTap.state); }
    int removeDoState() const { return int(use_onRemoveDo.state); }
    int editOpenState() const { return int(use_onEditOpen.state); }
    int editSaveState() const { return int(use_onEditSave.state); }
    int editCancelState() const { return int(use_onEditCancel.state); }
    bool hasReflush() const { return bool(use_onReflush); }
    bool hasItemTap() const { return bool(use_onItemTap); }
    bool hasLongPress() const { return bool(use_onLongPress); }
    // The count tag: "checked/count" in edit mode with something checked, else the count.
    QString countText() const;
    // At least one item, and every item checked.
    bool allChecked() const;
    bool saving() const { return m_saving; }
    bool showDrag() const { return m_enableDrop && m_store && m_store->isEditing(); }
    bool showCheck() const { return m_enableCheck && m_store && m_store->isEditing(); }

    // ---- body (MyListBase)
    // A tap on a row: in edit mode it toggles the row's check (locked), outside it runs the tap hook.
    Q_INVOKABLE void itemTap(int index);
    Q_INVOKABLE void itemLongPress(int index);
    // The check box (locked).
    Q_INVOKABLE void itemCheck(int index);
    // A drag (locked): only in edit mode with drops on. `to` counts positions before the item is
    // taken out. One move of the model; the change flag is set; checks follow when enableCheck.
    Q_INVOKABLE bool dragItem(int from, int to);
    // Pull-to-refresh: nothing (no result) while a refresh runs; otherwise isReflush around the
    // hook's run; the hook's answer (false when it failed).
    QCoro::Task<std::optional<bool>> reflushDo();
    Q_INVOKABLE MyQmlTask reflush();

    // ---- frame actions (MyList); each gives whether it went through
    QCoro::Task<bool> onEditOpenDo();
    QCoro::Task<bool> onEditSaveDo();
    QCoro::Task<bool> onEditCancleDo();
    QCoro::Task<bool> onAddTapDo();
    QCoro::Task<bool> onRemoveTapDo();
    QCoro::Task<> onScrollToTopDo();
    QCoro::Task<> onScrollToDownDo();
    // The check-all control (locked): all checked → none; otherwise all.
    Q_INVOKABLE void tapCheckAll();
    // The focus control's own action.
    Q_INVOKABLE void tapPosition();
    // The same actions for QML buttons: each a task with .then().
    Q_INVOKABLE MyQmlTask tapEditOpen() { return onEditOpenDo(); }
    Q_INVOKABLE MyQmlTask tapEditSave() { return onEditSaveDo(); }
    Q_INVOKABLE MyQmlTask tapEditCancel() { return onEditCancleDo(); }
    Q_INVOKABLE MyQmlTask tapAdd() { return onAddTapDo(); }
    Q_INVOKABLE MyQmlTask tapRemove() { return onRemoveTapDo(); }
    Q_INVOKABLE void tapScrollToTop() { onScrollToTopDo(); }
    Q_INVOKABLE void tapScrollToDown() { onScrollToDownDo(); }

    // ---- the "更多" menu
    // Builds the rows, asks the menu hook and, when it gives rows, puts them in the store's
    // menuController and opens the sheet "更多". Gives whether the menu opened.
    QCoro::Task<bool> onMenuTapDo();
    Q_INVOKABLE MyQmlTask tapMenu() { return onMenuTapDo(); }
    // The rows the kit offers, fresh: add and remove, then the normal or the editing rows.
    MenuRows buildMenuRows();
    MenuRows buildMenuListBase_union();
    MenuRows buildMenuListBase_normal();
    MenuRows buildMenuListBase_editing();
    // The "滚动到" row; none for 100 items or fewer.
    std::optional<MyListMenuRow_c> buildMenuListBase_ScrollLevelList();

    // The jump strip's targets for n items: none up to 100; step = (n ÷ 600) × 100 + 100 (whole
    // parts), 5 buttons below 1800 items, else n ÷ step; targets step × i, stopping before n.
    static QList<int> jumpTargets(qsizetype n);
    // Columns of the grid layout over a width of `widthUnits` design units: the width ÷ 650,
    // rounded up (at least one); with 50 units between cells a cell is at most 600 units wide
    // whenever the width is a whole number of cells.
    static int gridColumns(double widthUnits);
    Q_INVOKABLE int gridColumnsFor(double widthUnits) const { return gridColumns(widthUnits); }
    // The removal question: `title` (or "确认删除?") + "（n）"; one line per tip, numbered from 1.
    static QString removeQuestionTitle(const std::optional<QString> &title, qsizetype checked);
    static QString removeQuestionText(const QStringList &tips);

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override { init(); }

signals:
    void storeChanged();
    void optionsChanged();
    void barChanged();
    // The view shows the refresh indicator's end (success or failure).
    void reflushEnded(bool success);

protected:
    // Sets the store (before init).
    void setStoreObject(MyListBaseStore *store);
    // Whether the store holds this list's item type.
    virtual bool acceptsStore(MyListBaseStore *store) const = 0;
    // Resolves the hooks into the use_ fields; called once by init(). Subclasses that add hooks
    // call the base first.
    virtual void initFunction() = 0;
    // Moves the item (the typed layer: MyListStore<T>::moveItem, checks following when enableCheck).
    virtual bool moveStoreItem(int from, int to) = 0;
    // The frame's default for the long press: open edit mode when not editing and the edit-open
    // control is Show (its function first; unless it answers false).
    std::function<void(int)> defaultLongPress();
    // The menu hook's default: the rows unchanged.
    static MenuFn defOnMenuTap();
    // Logs a hook that failed and gives false.
    static bool hookFailed(const QString &what);

    // The resolved hooks, set once by initFunction.
    std::function<void(int)> use_onItemCheck;
    std::function<bool(int)> use_selected;
    std::function<void(int)> use_onItemTap;
    std::function<void(int)> use_onLongPress;
    AsyncFn use_onReflush;
    MyListCtrlBtn_c<std::function<void()>> use_onPositionTap;
    MyListCtrlBtn_c<AsyncFn> use_onAddTap;
    std::function<QString(int)> use_onRemoveDoItemTip;
    MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>> use_onRemoveDo;
    MenuFn use_onMenuTap;
    MyListCtrlBtn_c<AsyncFn> use_onEditOpen;
    MyListCtrlBtn_c<AsyncFn> use_onEditSave;
    MyListCtrlBtn_c<AsyncFn> use_onEditCancel;

private:
    class LockLoan;
    // Runs `body` holding the store's lock; false when another action holds it.
    QCoro::Task<bool> withLock(QCoro::Task<bool> (MyListCtrlBase::*body)());
    // An action asked for through the store's hooks: within the lock lent to a running remove
    // hook, else as withLock.
    QCoro::Task<bool> forOwner(QCoro::Task<bool> (MyListCtrlBase::*body)());
    // The actions' bodies, run while the caller holds the lock.
    QCoro::Task<bool> editOpenLocked();
    QCoro::Task<bool> editSaveLocked();
    QCoro::Task<bool> editCancelLocked();
    QCoro::Task<bool> addLocked();
    QCoro::Task<bool> removeLocked();
    QCoro::Task<> menuAddRow();
    QCoro::Task<> menuRemoveRow();
    void toggleCheckOf(int index);
    void setSaving(bool on);

    QPointer<MyListBaseStore> m_store;
    QMetaObject::Connection m_storeUpdated;
    bool m_inited = false;
    bool m_isFrame = true;
    bool m_enableCheck = true;
    bool m_enableDrop = true;
    bool m_isFixedSize = true;
    bool m_shrinkWrap = false;
    bool m_showBtnTipCount = true;
    bool m_saving = false;
    int m_lockLent = 0;   // remove hooks running with the lock lent to them
    std::optional<QString> m_removeTipTitle;
};
