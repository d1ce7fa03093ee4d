#pragma once

#include "MyDirListCtrl.h"
#include "MyListBaseStore.h"
#include "MyListCtrlBase.h"
#include "MyListEnv.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The list kit's C++ types as QML sees them (Tesselo.View). The stores and controllers of later
// lists are C++ subclasses; QML reads them through these base types.

struct MyListBaseStoreForeign {
    Q_GADGET
    QML_FOREIGN(MyListBaseStore)
    QML_NAMED_ELEMENT(MyListBaseStore)
    QML_UNCREATABLE("A list store is made by the list's owner.")
};

struct MyListCtrlBaseForeign {
    Q_GADGET
    QML_FOREIGN(MyListCtrlBase)
    QML_NAMED_ELEMENT(MyListCtrlBase)
    QML_UNCREATABLE("A list controller is a MyListWidgetCtrl, a MyDirListCtrl or a list's own C++ type.")
};

struct MyListModelForeign {
    Q_GADGET
    QML_FOREIGN(MyListModel)
    QML_ANONYMOUS
};

struct MyListScrollCtrlForeign {
    Q_GADGET
    QML_FOREIGN(MyListScrollCtrl)
    QML_ANONYMOUS
};

struct MyListMenuModelForeign {
    Q_GADGET
    QML_FOREIGN(MyListMenuModel)
    QML_ANONYMOUS
};

struct MyDirListCtrlForeign {
    Q_GADGET
    QML_FOREIGN(MyDirListCtrl)
    QML_NAMED_ELEMENT(MyDirListCtrl)
};

// The settings and view size the kit reads (one object, kept in step with the stores).
struct MyListEnvForeign {
    Q_GADGET
    QML_FOREIGN(MyListEnv)
    QML_NAMED_ELEMENT(MyListEnv)
    QML_SINGLETON
public:
    static MyListEnv *create(QQmlEngine *, QJSEngine *)
    {
        QQmlEngine::setObjectOwnership(MyListEnv::instance(), QQmlEngine::CppOwnership);
        return MyListEnv::instance();
    }
};

// The states of a list control (MyListCtrlBtn_c) and of an event (MyListEvent_c), as QML names them.
namespace MyListCtrlBtnState {
Q_NAMESPACE
QML_ELEMENT
enum State { Show = int(MyListCtrlBtnState_e::Show), Hide = int(MyListCtrlBtnState_e::Hide), Disable = int(MyListCtrlBtnState_e::Disable) };
Q_ENUM_NS(State)
}

namespace MyListEventState {
Q_NAMESPACE
QML_ELEMENT
enum State { Enable = int(MyListEventState_e::Enable), Disable = int(MyListEventState_e::Disable) };
Q_ENUM_NS(State)
}
