/*
 * Publishes five process-wide C++ objects to QML as singletons of Tesselo.App 1.0, plus two types
 * that QML can name but not create, and makes the task type known to the meta-type system.
 */
#include "MyRouteQml.h"

#include "MyAdaptiveVH.h"
#include "MyPopup.h"
#include "MyQmlTask.h"
#include "MyRoute.h"
#include "MyViewStr.h"
#include "TextInputPageArg.h"

#include <QQmlEngine>

namespace {

template <typename T>
void registerSingleton(T *object, const char *name)
{
    // Set before registration, so that a garbage collector in QML never deletes an object that
    // instance() still hands out.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tesselo.App", 1, 0, name, object);
}

} // namespace

void myRegisterRouteQml()
{
    static bool done = false;
    if (done)
        return;
    // Later calls return above, so each name is registered once.
    done = true;
    qRegisterMetaType<MyQmlTask>();
    registerSingleton(MyNavigator_c::instance(), "MyRoute");
    registerSingleton(MyPopup::instance(), "MyPopup");
    registerSingleton(MyViewStr_c::instance(), "MyViewStr");
    registerSingleton(MyAdaptiveVH_c::instance(), "MyAdaptiveVH");
    registerSingleton(MyPageArgs::instance(), "MyPageArgs");
    qmlRegisterUncreatableType<MyPopupCall_c>("Tesselo.App", 1, 0, "MyPopupCall", QStringLiteral("opened by MyPopup"));
    qmlRegisterUncreatableType<TextInputPageArg_c>("Tesselo.App", 1, 0, "TextInputPageArg",
                                                   QStringLiteral("made by MyPageArgs.textInput"));
}
