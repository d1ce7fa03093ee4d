#include "MyViewSetup.h"

#include "MyImageLoader.h"
#include "MyImageProvider.h"
#include "MySvgProvider.h"
#include "SrcStore.h"

#include <QQmlEngine>

void myInstallViewProviders(QQmlEngine &engine)
{
    MyImageLoader *loader = MyImageLoader::instance();
    if (SrcStore *src = SrcStore::to()) {
        loader->env().diskCacheFolder = [] {
            const SrcStore *store = SrcStore::to();
            return store ? store->getCacheBasePath() + MyImageLoader::diskCacheDirName : QString();
        };
        // Cleaning the network pictures empties the memory cache and the disk cache of fetched
        // pictures (not waited for).
        src->fileCacheManagers.env().clearNetworkImageCache = [] {
            if (MyImageLoader *l = MyImageLoader::instance())
                QCoro::connect(l->clearDisk(), l, [] {});
        };
    }
    engine.addImageProvider(MyImageProvider::name, new MyImageProvider());
    engine.addImageProvider(MySvgProvider::name, new MySvgProvider());
}
