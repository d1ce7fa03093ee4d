#pragma once

#include "MyListMenuModel.h"
#include "MyListModel.h"
#include "MyListScrollCtrl.h"
#include "MyListTypes.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <optional>

class MyListBaseStore;

// The named arguments a list store is created with.
struct MyListStoreOptions_c {
    bool enableAddScroll = true;   // after a successful add the list scrolls to its end
    bool isAllShimmer = false;     // start with the loading placeholders
    MyListLayoutArg_c layoutType;  // left out: the list layout
    std::function<void(MyListBaseStore *)> onInitFun;   // run once when the store starts
    std::function<void(int)> onScrollFun;               // the first shown row, reported on
    std::optional<QList<MyListScrollEvent_e>> scrollObserverTypes;   // these scroll events
};

// The state of one list of the kit, apart from drawing it: the items (in the typed layer,
// MyListStore<T>), the edit state, the checks, the loading and refresh flags, the settled layout,
// the scroll requests and the owner's workers and named values. The page or sheet that shows a
// list creates its store and keeps it for as long as the list lives, so scroll position, edit
// state and checks survive rebuilds of the page; views are handed the store and never own it.
//
// States:
//   normal            isEditing false, isChange false, no checks
//   editing           isEditing true,  isChange false, any checks
//   editing, changed  isEditing true,  isChange true,  any checks
//   normal --editOpen--> editing --setEditChange (drag, add, remove, owner)--> changed
//   editing|changed --editSave--> normal (the working copy stays the list)
//   editing|changed --editCancle--> normal (the backup comes back)
//   editing|changed --editExit--> normal (the backup comes back only when changed)
// isAllShimmer and isReflush are independent of the edit state.
//
// Lists share instead of copying. Outside edit mode `list` is the owner's own QList (implicitly
// shared: the same data, not a copy). editOpen keeps that list as the backup and makes `list` the
// working copy, which copies on its first change, so a drag never touches the owner's list before
// a save, and a cancel returns to the owner's current items. See MyListStore<T>::update_list for
// updates while editing.
//
// Rebuilding: `update()` is what the views redraw on: it emits `updated` (the flags, the bar, the
// count tag) and moves the "selected" marks, each one a dataChanged on its rows. The rows
// themselves are never rebuilt wholesale (see MyListModel).
//
// The awaited-action lock: while one of the list frame's awaited actions runs (edit open, save,
// cancel, add, remove), `busy` is set and the frame ignores the other edit actions, drags and check
// toggles (MyListCtrlBase), so a remove hook gets the indexes of the items the user confirmed.
// The store's own operations are not locked: hooks use them to do their work.
//
// All operations run on the GUI thread.
class MyListBaseStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY updated)
    Q_PROPERTY(bool isChange READ isChange NOTIFY updated)
    Q_PROPERTY(bool isAllShimmer READ isAllShimmer NOTIFY updated)
    Q_PROPERTY(bool isReflush READ isReflush NOTIFY updated)
    Q_PROPERTY(bool enableAddScroll READ enableAddScroll NOTIFY optionsChanged)
    Q_PROPERTY(bool isFixedSize READ isFixedSize WRITE setIsFixedSize NOTIFY optionsChanged)
    Q_PROPERTY(int useLayoutType READ layoutCode NOTIFY optionsChanged)
    Q_PROPERTY(bool isGrid READ isGrid NOTIFY optionsChanged)
    Q_PROPERTY(QList<int> checkIndexList READ checkIndexList NOTIFY updated)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY updated)
    Q_PROPERTY(bool busy READ busy NOTIFY updated)
    Q_PROPERTY(MyListScrollCtrl *scrollController READ scrollController CONSTANT)
    Q_PROPERTY(MyListMenuModel *menuController READ menuController CONSTANT)

public:
    using Options = MyListStoreOptions_c;

    static constexpr int standardRowUnits = 220;   // the fixed row height
    static constexpr int scrollTopGapUnits = 100;  // a scrolled-to row's top below the viewport's
    static constexpr int scrollAnimateRows = 10;   // farther than this: jump, never animate
    static constexpr int scrollDefaultMs = 700;

    explicit MyListBaseStore(Options options = Options(), QObject *parent = nullptr);
    ~MyListBaseStore() override;

    MyListModel *model() { return &m_model; }
    MyListScrollCtrl *scrollController() { return &m_scroll; }
    MyListMenuModel *menuController() { return &m_menu; }

    // The number of items shown.
    virtual int count() const = 0;

    bool isEditing() const { return m_isEditing; }
    bool isChange() const { return m_isChange; }
    bool isAllShimmer() const { return m_isAllShimmer; }
    bool isReflush() const { return m_isReflush; }
    bool enableAddScroll() const { return m_enableAddScroll; }
    bool isFixedSize() const { return m_isFixedSize; }
    // Each list view writes its own row rule here when it is built.
    void setIsFixedSize(bool on);
    MyListLayoutType_e useLayoutType() const { return m_layoutType; }
    int layoutCode() const { return MyListLayoutType_c::toCode(m_layoutType); }
    bool isGrid() const { return m_layoutType == MyListLayoutType_e::GridBox; }
    const std::optional<QList<MyListScrollEvent_e>> &scrollObserverTypes() const { return m_scrollObserverTypes; }

    // Edit mode. editOpen does nothing while editing: a second backup would replace the untouched
    // list by the working copy. Checks and isChange are left as they are.
    Q_INVOKABLE void editOpen(bool doListBackUp = true, bool doUpdate = true);
    // The current list becomes the backup; the list goes on as a working copy of the same items.
    void backUp_list();
    Q_INVOKABLE void setEditChange(bool isChange = true);
    // Leaves edit mode; when something changed and a backup exists, the backup comes back.
    // Empties the checks.
    Q_INVOKABLE void editExit(bool doUpdate = true);
    virtual bool hasBackup() const = 0;
    // editSave and editCancle with the hook already bound to its arguments (the typed layer's
    // editSave/editCancle and the frame use these). A hook answering false, or failing (logged),
    // leaves everything as it was and gives false.
    //   save:   backup := none, editExit, isChange := false; the working copy stays.
    //   cancel: list := backup when there is one, backup := none, editExit, isChange := false.
    QCoro::Task<bool> editSaveWith(std::function<QCoro::Task<bool>()> hook);
    QCoro::Task<bool> editCancleWith(std::function<QCoro::Task<bool>()> hook);

    // Checks: indexes into the list, in the order they were checked, each at most once.
    const QList<int> &checkIndexList() const { return m_checkIndexList; }
    int checkedCount() const { return int(m_checkIndexList.size()); }
    Q_INVOKABLE bool isChecked(int index) const;
    // The row's item as QML reads it (the model's "item").
    Q_INVOKABLE QVariant itemAt(int index) const { return index >= 0 && index < count() ? itemData(index, MyListModel::ItemRole) : QVariant(); }
    // Replaces the checks (indexes outside the list are kept but show nowhere).
    void setCheckIndexList(QList<int> checks, bool doUpdate = true);
    // The kit's default check: removes the index when present, appends it otherwise.
    Q_INVOKABLE void toggleCheck(int index);
    Q_INVOKABLE void checkAll();
    Q_INVOKABLE void clearChecks(bool doUpdate = true);
    // Ascending order, in place (before a removal).
    void sortChecks();

    Q_INVOKABLE void setIsAllShimmer(bool on, bool doUpdate = true);
    Q_INVOKABLE void setIsReflush(bool on);

    // Brings row `index` into view (a request to the attached view, see MyListScrollCtrl):
    //   nothing for an empty list;
    //   grid: target = index + (shift or 0), clamped to 0..count, always a jump;
    //   list: nothing without an attached view; target = index + (shift or -1), clamped to 0..count
    //     (the row before the wanted one starts 100 units below the top, so the wanted row is the
    //     second in view); doAnimated none: the user's animation level reaches Medium; animated
    //     only when the target is at most 10 standard rows from the current offset (else a jump),
    //     over `durationMs` (700 when none) with the ease curve.
    // Completes once the request is made.
    QCoro::Task<> scrollToIndex(int index, std::optional<bool> doAnimated = std::nullopt,
                                std::optional<int> durationMs = std::nullopt, std::optional<int> shift = std::nullopt);
    Q_INVOKABLE void scrollTo(int index, bool animated);
    // The first shown row, reported by the view after one of `scrollObserverTypes`.
    Q_INVOKABLE void reportFirstShown(int index);

    // Workers: the owner's listeners (for example a redraw when the playing song changes),
    // disconnected when the store closes, the last registered first.
    void addWorker(QMetaObject::Connection connection) { m_workers.append(connection); }
    int workerCount() const { return int(m_workers.size()); }
    void workersClear();

    // Named values the owner keeps with the list.
    Q_INVOKABLE QVariant getContextValue(const QString &key) const { return m_contextMap.value(key); }
    Q_INVOKABLE void setContext(const QString &key, const QVariant &value) { m_contextMap.insert(key, value); }
    template <typename V>
    std::optional<V> getContext(const QString &key) const
    {
        const auto it = m_contextMap.constFind(key);
        if (it == m_contextMap.constEnd() || !it->canConvert<V>())
            return std::nullopt;
        return it->value<V>();
    }

    // The frame's own save, cancel and add actions, so that code outside the frame can run them;
    // set by the frame when it is built. Each gives whether it went through (false while another
    // action holds the lock; a remove hook that runs one has the lock lent, MyListCtrlBase).
    std::function<QCoro::Task<bool>()> onEditSaveDoFun;
    std::function<QCoro::Task<bool>()> onEditCancleDoFun;
    std::function<QCoro::Task<bool>()> onAddTapDoFun;

    // Start and close. The first view (or the owner) starts the store, which runs onInitFun once;
    // close disconnects the workers and detaches the scroll controller. The destructor closes.
    Q_INVOKABLE void onInit();
    void onClose();
    bool isStarted() const { return m_started; }

    // The playing mark: the frame installs its selected test (by row); update() moves the marks.
    void setSelectedFun(std::function<bool(int)> selected);
    bool isSelected(int index) const;

    // Redraws: `updated`, then the marks that moved (see the class comment).
    Q_INVOKABLE void update();

    // The awaited-action lock (see the class comment).
    bool busy() const { return m_busy; }
    bool tryLock();
    void unlock();

signals:
    void updated();
    void countChanged();
    void optionsChanged();

protected:
    // The layout, from the constructor's argument (Options) or, for stores made by QML, once when
    // their properties are set. Any later call is ignored.
    void settleLayout(const MyListLayoutArg_c &arg);
    void setEnableAddScroll(bool on);
    void setScrollOptions(std::function<void(int)> onScroll, std::optional<QList<MyListScrollEvent_e>> types);

    // The typed layer: the item as QML reads it, its own roles, and the edit-mode copies.
    virtual QVariant itemData(int row, int role) const = 0;
    virtual QHash<int, QByteArray> itemRoleNames() const { return {}; }
    virtual void keepBackup() = 0;      // backup := list (shared)
    virtual void restoreBackup() = 0;   // list := backup (rows announced); backup := none
    virtual void dropBackup() = 0;      // backup := none
    virtual void markEditOrigin() = 0;  // the items edit mode starts from
    virtual void clearEditOrigin() = 0;

    // Row changes, for the typed layer: each runs `mutate` (which changes the typed list) inside
    // the model's announcement and keeps the per-row check and mark caches aligned. Indexes are
    // those of the rows before the call; `to` of rowsMove counts positions before the row is taken
    // out (as beginMoveRows does). rowsMove gives false (and does nothing) for a move in place.
    void rowsInsert(int first, int n, const std::function<void()> &mutate);
    void rowsRemove(int first, int n, const std::function<void()> &mutate);
    bool rowsMove(int from, int to, const std::function<void()> &mutate);
    void rowsChange(int first, int n, const std::function<void()> &mutate);
    // The checks after a change of the rows: the check cache is rebuilt from checkIndexList and
    // the rows whose check changed are announced.
    void syncChecks();
    // After a drag: checks remapped to follow the moved item (`to` as adjusted after removal).
    void remapChecksForMove(int from, int to);
    void emitCountChanged() { emit countChanged(); }

private:
    friend class MyListModel;
    void emitRuns(const QVector<char> &before, const QVector<char> &after, int role);
    void emitSelectedOfAll();
    bool computeSelected(int row) const { return m_selectedFun && m_selectedFun(row); }

    MyListModel m_model;
    MyListScrollCtrl m_scroll;
    MyListMenuModel m_menu;

    bool m_isEditing = false;
    bool m_isChange = false;
    bool m_isAllShimmer = false;
    bool m_isReflush = false;
    bool m_enableAddScroll = true;
    bool m_isFixedSize = true;
    bool m_layoutSettled = false;
    bool m_started = false;
    bool m_closed = false;
    bool m_busy = false;
    MyListLayoutType_e m_layoutType = MyListLayoutType_e::ListBox;

    QList<int> m_checkIndexList;
    QVector<char> m_checked;    // per row: the row's index is in m_checkIndexList
    QVector<char> m_selected;   // per row: the selected test's answer (shown outside edit mode)
    std::function<bool(int)> m_selectedFun;

    std::function<void(MyListBaseStore *)> m_onInitFun;
    std::function<void(int)> m_onScrollFun;
    std::optional<QList<MyListScrollEvent_e>> m_scrollObserverTypes;
    QList<QMetaObject::Connection> m_workers;
    QVariantMap m_contextMap;
};

// Holds the awaited-action lock of a store for one scope; `locked()` false when another action held it.
class MyListActionLock {
public:
    explicit MyListActionLock(MyListBaseStore *store) : m_store(store), m_locked(store->tryLock()) {}
    ~MyListActionLock()
    {
        if (m_locked && m_store)
            m_store->unlock();
    }
    MyListActionLock(const MyListActionLock &) = delete;
    MyListActionLock &operator=(const MyListActionLock &) = delete;
    bool locked() const { return m_locked; }

private:
    QPointer<MyListBaseStore> m_store;
    bool m_locked;
};
