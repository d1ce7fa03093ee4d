#include "MyViewSetup.h"

#include "MyEditImageProvider.h"

#include <QQmlEngine>

void myInstallViewProviders(QQmlEngine &engine)
{
    engine.addImageProvider(QString::fromLatin1(MyEditImageProvider::name), new MyEditImageProvider());
}
