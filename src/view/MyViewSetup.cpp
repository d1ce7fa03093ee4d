#include "MyViewSetup.h"

#include <QQmlEngine>

void myInstallViewProviders(QQmlEngine &engine)
{
    Q_UNUSED(engine);
}
