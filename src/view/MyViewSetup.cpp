#include "MyViewSetup.h"

#include "MyEditImageProvider.h"
#include "MyShadowImageProvider.h"

#include <QQmlEngine>

void myInstallViewProviders(QQmlEngine &engine)
{
    if (!engine.imageProvider(QString::fromLatin1(MyShadowImageProvider::providerId)))
        engine.addImageProvider(QString::fromLatin1(MyShadowImageProvider::providerId), new MyShadowImageProvider());
    if (!engine.imageProvider(QString::fromLatin1(MyEditImageProvider::name)))
        engine.addImageProvider(QString::fromLatin1(MyEditImageProvider::name), new MyEditImageProvider());
}
