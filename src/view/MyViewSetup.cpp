#include "MyViewSetup.h"

#include "MyShadowImageProvider.h"

#include <QQmlEngine>

void myInstallViewProviders(QQmlEngine &engine)
{
    if (!engine.imageProvider(QString::fromLatin1(MyShadowImageProvider::providerId)))
        engine.addImageProvider(QString::fromLatin1(MyShadowImageProvider::providerId), new MyShadowImageProvider());
}
