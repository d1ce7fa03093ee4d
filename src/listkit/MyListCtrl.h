#pragma once

#include "MyListCtrlBase.h"
#include "MyListStore.h"

// The typed controller of a list of T: the hooks a list page overrides.
//
// How a song list of a later page is written:
//
//   class MySongsCtrl : public MyListWidgetCtrl<SongEntity_c> {
//       Q_OBJECT  QML_ELEMENT
//   protected:
//       TestFn selectedFun() override { return [](const SongEntity_c &s, int) { return s.sid == playing(); }; }
//       ItemFn onItemTapFun() override { return [this](const SongEntity_c &s, int) { play(s); }; }
//       CtrlBtn<RemoveFn> onRemoveDoFun() override { return CtrlBtn<RemoveFn>::shown(...); }
//   };
//
//   // QML: MyListWidget { controller: MySongsCtrl { store: songsStore }; itemInfo: Component {...} }
//
// Every hook has the default the configurable list (MyListWidget) gives it without argument; the
// frame and body use only what `initFunction` resolved from these, once. Hook arguments are the
// item and its index in the shown list; asynchronous hooks are QCoro tasks.
template <typename T>
class MyListCtrl : public MyListCtrlBase {
public:
    using Store = MyListStore<T>;
    using ItemFn = std::function<void(const T &item, int index)>;
    using TestFn = std::function<bool(const T &item, int index)>;
    using TipFn = std::function<QString(const T &item, int index)>;
    using RemoveFn = std::function<QCoro::Task<bool>(QList<int> checkedAscending)>;
    using EditFn = typename Store::EditHook;
    template <typename F>
    using CtrlBtn = MyListCtrlBtn_c<F>;

    explicit MyListCtrl(Store *store = nullptr, QObject *parent = nullptr) : MyListCtrlBase(parent)
    {
        if (store)
            setStoreObject(store);
    }

    Store *typedStore() const { return static_cast<Store *>(store()); }

protected:
    // ---- hooks of the body (MyListBase)
    // A check toggle; the kit's default toggles the index in checkIndexList.
    virtual ItemFn onItemCheckFun()
    {
        return [this](const T &, int index) {
            if (Store *s = typedStore())
                s->toggleCheck(index);
        };
    }
    // Marks a row (the playing song); none: no row is marked.
    virtual TestFn selectedFun() { return {}; }
    // A tap outside edit mode; none: rows do not react to taps.
    virtual ItemFn onItemTapFun() { return {}; }
    // A long press; a full list opens edit mode (when its edit-open control is Show), a body none.
    virtual ItemFn onLongPressFun()
    {
        if (!isFrame())
            return {};
        auto open = defaultLongPress();
        return [open](const T &, int index) { open(index); };
    }
    // Pull-to-refresh: given with Enable, its function runs; absent or Disable, no refresh.
    virtual std::optional<MyListEvent_c<AsyncFn>> onReflushFun() { return std::nullopt; }

    // ---- hooks of the frame (MyList)
    virtual CtrlBtn<std::function<void()>> onPositionTapFun() { return CtrlBtn<std::function<void()>>::hidden(); }
    virtual CtrlBtn<AsyncFn> onAddTapFun() { return CtrlBtn<AsyncFn>::hidden(); }
    // One line per checked item in the removal question; none: the question has no text.
    virtual TipFn onRemoveDoItemTipFun() { return {}; }
    // Removes the checked items (their indexes, ascending); the hook removes, the frame does not.
    virtual CtrlBtn<RemoveFn> onRemoveDoFun() { return CtrlBtn<RemoveFn>::hidden(); }
    // Changes the "更多" menu: the rows offered and whether the list is editing; none suppresses
    // the menu. None as a hook: the rows unchanged.
    virtual MenuFn onMenuTapFun() { return defOnMenuTap(); }
    virtual CtrlBtn<AsyncFn> onEditOpenFun() { return CtrlBtn<AsyncFn>::shown(); }
    virtual CtrlBtn<EditFn> onEditSaveFun() { return CtrlBtn<EditFn>::shown(); }
    virtual CtrlBtn<EditFn> onEditCancelFun() { return CtrlBtn<EditFn>::shown(); }

    // Resolution, in the order the class comment of MyListCtrlBase gives.
    void initFunction() override
    {
        use_onItemCheck = byIndex(onItemCheckFun());
        if (TestFn selected = selectedFun())
            use_selected = [this, selected](int index) {
                const Store *s = typedStore();
                return s && index >= 0 && index < s->count() && selected(s->at(index), index);
            };
        use_onItemTap = byIndex(onItemTapFun());
        use_onLongPress = byIndex(onLongPressFun());
        if (isFrame()) {
            if (auto reflush = onReflushFun(); reflush && reflush->state == MyListEventState_e::Enable)
                use_onReflush = reflush->fun;
        }
        if (!isFrame())
            return;
        use_onPositionTap = onPositionTapFun();
        use_onAddTap = onAddTapFun();
        if (TipFn tip = onRemoveDoItemTipFun())
            use_onRemoveDoItemTip = [this, tip](int index) {
                const Store *s = typedStore();
                return s && index >= 0 && index < s->count() ? tip(s->at(index), index) : QString();
            };
        use_onRemoveDo = onRemoveDoFun();
        use_onMenuTap = onMenuTapFun();
        use_onEditOpen = onEditOpenFun();
        use_onEditSave = bindEdit(onEditSaveFun());
        use_onEditCancel = bindEdit(onEditCancelFun());
    }

    bool acceptsStore(MyListBaseStore *store) const override { return dynamic_cast<Store *>(store) != nullptr; }
    bool moveStoreItem(int from, int to) override
    {
        Store *s = typedStore();
        return s && s->moveItem(from, to, enableCheck());
    }

private:
    std::function<void(int)> byIndex(ItemFn fn)
    {
        if (!fn)
            return {};
        return [this, fn](int index) {
            const Store *s = typedStore();
            if (s && index >= 0 && index < s->count())
                fn(s->at(index), index);
        };
    }
    CtrlBtn<AsyncFn> bindEdit(CtrlBtn<EditFn> btn)
    {
        CtrlBtn<AsyncFn> out{btn.state, AsyncFn()};
        if (btn.fun && typedStore())
            out.fun = typedStore()->bindHook(btn.fun);
        return out;
    }
};

// The named arguments of the configurable full list (MyListWidgetCtrl); an absent argument
// takes the default its hook has without it.
template <typename T>
struct MyListWidgetOptions_c {
    using AsyncFn = MyListCtrlBase::AsyncFn;
    std::function<bool(const T &, int)> selected;
    std::function<void(const T &, int)> onItemTap;
    std::optional<MyListEvent_c<AsyncFn>> onReflush;
    std::optional<MyListCtrlBtn_c<std::function<void()>>> onPositionTap;
    std::optional<MyListCtrlBtn_c<AsyncFn>> onAddTap;
    std::optional<MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>> onRemoveDo;
    std::function<QString(const T &, int)> onRemoveDoItemTip;
    MyListCtrlBase::MenuFn onMenuTap;
    std::optional<MyListCtrlBtn_c<AsyncFn>> onEditOpen;
    std::optional<MyListCtrlBtn_c<typename MyListStore<T>::EditHook>> onEditSave;
    std::optional<MyListCtrlBtn_c<typename MyListStore<T>::EditHook>> onEditCancel;
    std::optional<QString> removeTipTitle;
    bool enableCheck = true;
    bool enableDrop = true;
    bool showBtnTipCount = true;
    bool shrinkWrap = false;
};

// The named arguments of the list body without frame (MyListBaseWidgetCtrl).
template <typename T>
struct MyListBaseWidgetOptions_c {
    std::function<bool(const T &, int)> selected;
    std::function<void(const T &, int)> onItemTap;
    bool enableCheck = true;
    bool enableDrop = true;
    bool isFixedSize = true;
};

// The configurable full list (the kit's MyListWidget): every hook comes from `Options`, the
// constructor's named arguments, with the defaults of an absent argument. Subclasses override
// hook methods to supply their own defaults when an argument is absent.
template <typename T>
class MyListWidgetCtrl : public MyListCtrl<T> {
    using Base = MyListCtrl<T>;

public:
    using typename Base::EditFn;
    using typename Base::ItemFn;
    using typename Base::RemoveFn;
    using typename Base::Store;
    using typename Base::TestFn;
    using typename Base::TipFn;
    using AsyncFn = MyListCtrlBase::AsyncFn;
    using MenuFn = MyListCtrlBase::MenuFn;

    using Options = MyListWidgetOptions_c<T>;

    explicit MyListWidgetCtrl(Store *store = nullptr, Options options = Options(), QObject *parent = nullptr)
        : Base(store, parent), m_options(std::move(options))
    {
        this->setEnableCheck(m_options.enableCheck);
        this->setEnableDrop(m_options.enableDrop);
        this->setShowBtnTipCount(m_options.showBtnTipCount);
        this->setShrinkWrap(m_options.shrinkWrap);
        if (m_options.removeTipTitle)
            this->setRemoveTipTitle(*m_options.removeTipTitle);
    }

    const Options &options() const { return m_options; }

protected:
    TestFn selectedFun() override { return m_options.selected; }
    ItemFn onItemTapFun() override { return m_options.onItemTap; }
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override { return m_options.onReflush; }
    MyListCtrlBtn_c<std::function<void()>> onPositionTapFun() override
    {
        return m_options.onPositionTap.value_or(MyListCtrlBtn_c<std::function<void()>>::hidden());
    }
    MyListCtrlBtn_c<AsyncFn> onAddTapFun() override { return m_options.onAddTap.value_or(MyListCtrlBtn_c<AsyncFn>::hidden()); }
    TipFn onRemoveDoItemTipFun() override { return m_options.onRemoveDoItemTip; }
    MyListCtrlBtn_c<RemoveFn> onRemoveDoFun() override
    {
        return m_options.onRemoveDo.value_or(MyListCtrlBtn_c<RemoveFn>::hidden());
    }
    MenuFn onMenuTapFun() override { return m_options.onMenuTap ? m_options.onMenuTap : MyListCtrlBase::defOnMenuTap(); }
    MyListCtrlBtn_c<AsyncFn> onEditOpenFun() override { return m_options.onEditOpen.value_or(MyListCtrlBtn_c<AsyncFn>::shown()); }
    MyListCtrlBtn_c<EditFn> onEditSaveFun() override { return m_options.onEditSave.value_or(MyListCtrlBtn_c<EditFn>::shown()); }
    MyListCtrlBtn_c<EditFn> onEditCancelFun() override
    {
        return m_options.onEditCancel.value_or(MyListCtrlBtn_c<EditFn>::shown());
    }

    Options m_options;
};

// The list body without control bar, edit buttons, refresh or long press (the kit's
// MyListBaseWidget), for small lists. Rows may take their own height (isFixedSize false).
template <typename T>
class MyListBaseWidgetCtrl : public MyListCtrl<T> {
    using Base = MyListCtrl<T>;

public:
    using typename Base::ItemFn;
    using typename Base::Store;
    using typename Base::TestFn;

    using Options = MyListBaseWidgetOptions_c<T>;

    explicit MyListBaseWidgetCtrl(Store *store = nullptr, Options options = Options(), QObject *parent = nullptr)
        : Base(store, parent), m_options(std::move(options))
    {
        this->setIsFrame(false);
        this->setEnableCheck(m_options.enableCheck);
        this->setEnableDrop(m_options.enableDrop);
        this->setIsFixedSize(m_options.isFixedSize);
    }

protected:
    TestFn selectedFun() override { return m_options.selected; }
    ItemFn onItemTapFun() override { return m_options.onItemTap; }

    Options m_options;
};
