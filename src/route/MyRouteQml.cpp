#include "MyRouteQml.h"

#include "MyPopup.h"
#include "MyRoute.h"
#include "MyViewStr.h"

#include <QCoroQml>
#include <QQmlEngine>

namespace {

template <typename T>
void registerSingleton(T *object, const char *name)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tesselo.App", 1, 0, name, object);
}

} // namespace

void myRegisterRouteQml()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QCoro::Qml::registerTypes();
    registerSingleton(MyNavigator_c::instance(), "MyRoute");
    registerSingleton(MyPopup::instance(), "MyPopup");
    registerSingleton(MyViewStr_c::instance(), "MyViewStr");
}
