#pragma once

#include "MyListCtrl.h"
#include "MyQmlListStore.h"

#include <QJSValue>
#include <QtQml/qqmlregistration.h>

// The controller of a list made in QML (MyListWidget.qml and MyListBaseWidget.qml make one): the
// hooks are JS values, resolved once when the controller is complete.
//
// A hook given as a function counts as a shown control (MyListCtrlBtn_c Show) or an enabled event;
// an object {state, fun} gives both (state: MyListCtrlBtnState / MyListEventState); absent
// (undefined or null) takes the kit's default. Asynchronous hooks answer with a value or a promise
// (or a task with then()); for save and edit open no answer counts as yes, for add, remove and
// refresh only true does.
//
//   selectedHook(item, index) → bool       itemTapHook(item, index)
//   reflushHook() → bool                    positionTapHook()
//   addTapHook() → bool                     removeDoHook(indexes) → bool
//   removeDoItemTipHook(item, index) → text
//   menuTapHook(rows, editing) → rows or null (rows: {id, title, subtitle, svgName, svgImg,
//                                          emphasis, pointRight, onTap}; the offered ones keep their key `k`)
//   editOpenHook() → bool                   editSaveHook(list, backup, changed) → bool
//   editCancelHook(list, backup, changed) → bool
class MyQmlListCtrl : public MyListCtrl<QVariant> {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyListWidgetCtrl)
    Q_PROPERTY(QJSValue selectedHook READ selectedHook WRITE set_selectedHook)
    Q_PROPERTY(QJSValue itemTapHook READ itemTapHook WRITE set_itemTapHook)
    Q_PROPERTY(QJSValue reflushHook READ reflushHook WRITE set_reflushHook)
    Q_PROPERTY(QJSValue positionTapHook READ positionTapHook WRITE set_positionTapHook)
    Q_PROPERTY(QJSValue addTapHook READ addTapHook WRITE set_addTapHook)
    Q_PROPERTY(QJSValue removeDoHook READ removeDoHook WRITE set_removeDoHook)
    Q_PROPERTY(QJSValue removeDoItemTipHook READ removeDoItemTipHook WRITE set_removeDoItemTipHook)
    Q_PROPERTY(QJSValue menuTapHook READ menuTapHook WRITE set_menuTapHook)
    Q_PROPERTY(QJSValue editOpenHook READ editOpenHook WRITE set_editOpenHook)
    Q_PROPERTY(QJSValue editSaveHook READ editSaveHook WRITE set_editSaveHook)
    Q_PROPERTY(QJSValue editCancelHook READ editCancelHook WRITE set_editCancelHook)

public:
    explicit MyQmlListCtrl(QObject *parent = nullptr) : MyListCtrl<QVariant>(nullptr, parent) {}

    // The hooks, read once when the controller is complete.
    QJSValue selectedHook() const { return m_selected; }
    void set_selectedHook(const QJSValue &v) { m_selected = v; }
    QJSValue itemTapHook() const { return m_itemTap; }
    void set_itemTapHook(const QJSValue &v) { m_itemTap = v; }
    QJSValue reflushHook() const { return m_reflush; }
    void set_reflushHook(const QJSValue &v) { m_reflush = v; }
    QJSValue positionTapHook() const { return m_positionTap; }
    void set_positionTapHook(const QJSValue &v) { m_positionTap = v; }
    QJSValue addTapHook() const { return m_addTap; }
    void set_addTapHook(const QJSValue &v) { m_addTap = v; }
    QJSValue removeDoHook() const { return m_removeDo; }
    void set_removeDoHook(const QJSValue &v) { m_removeDo = v; }
    QJSValue removeDoItemTipHook() const { return m_removeDoItemTip; }
    void set_removeDoItemTipHook(const QJSValue &v) { m_removeDoItemTip = v; }
    QJSValue menuTapHook() const { return m_menuTap; }
    void set_menuTapHook(const QJSValue &v) { m_menuTap = v; }
    QJSValue editOpenHook() const { return m_editOpen; }
    void set_editOpenHook(const QJSValue &v) { m_editOpen = v; }
    QJSValue editSaveHook() const { return m_editSave; }
    void set_editSaveHook(const QJSValue &v) { m_editSave = v; }
    QJSValue editCancelHook() const { return m_editCancel; }
    void set_editCancelHook(const QJSValue &v) { m_editCancel = v; }

protected:
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<AsyncFn> onAddTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<AsyncFn> onEditOpenFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;
    CtrlBtn<EditFn> onEditCancelFun() override;

private:
    QJSValue m_selected, m_itemTap, m_reflush, m_positionTap, m_addTap, m_removeDo, m_removeDoItemTip, m_menuTap,
        m_editOpen, m_editSave, m_editCancel;
};
