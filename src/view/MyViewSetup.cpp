#include "MyViewSetup.h"

#include "MyEditImageProvider.h"
#include "MyImageLoader.h"
#include "MyListQmlUi.h"
#include "MyImageProvider.h"
#include "MyShadowImageProvider.h"
#include "MySvgProvider.h"
#include "GlobalStore.h"
#include "SrcStore.h"
#include "ThemeStore.h"
#include "WebdavStore.h"

#include <QQmlEngine>

namespace {

void addProvider(QQmlEngine &engine, QLatin1StringView id, QQmlImageProviderBase *provider)
{
    if (engine.imageProvider(QString(id)))
        delete provider;
    else
        engine.addImageProvider(QString(id), provider);
}

} // namespace

void myInstallViewProviders(QQmlEngine &engine)
{
    MyImageLoader *loader = MyImageLoader::instance();
    // WebDAV pictures: the connection's client without a ping; its credentials and certificate
    // rule go to the connection's own server only.
    if (MyStoreRegistry::has<WebdavStore>())
        loader->env().webdavClient = [](WebdavSrc_c inner) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            const MyWebdavClientPtr client = co_await WebdavStore::getClientBySrc(inner, false);
            if (!client)
                co_return std::nullopt;
            co_return MyImageWebdavClient_c::of(client->baseUrl(), client->auth(), client->config().trustedCertPem);
        };
    if (MyStoreRegistry::has<SrcStore>()) {
        SrcStore *src = SrcStore::to();
        loader->env().diskCacheFolder = [] {
            return MyStoreRegistry::has<SrcStore>() ? SrcStore::to()->getCacheBasePath() + MyImageLoader::diskCacheDirName
                                                    : QString();
        };
        // Cleaning the network pictures empties the memory cache and the disk cache of fetched
        // pictures (not waited for).
        src->fileCacheManagers.env().clearNetworkImageCache = [] {
            if (MyImageLoader *l = MyImageLoader::instance())
                QCoro::connect(l->clearDisk(), l, [] {});
        };
        // The cache page counts the decoded pictures held in memory.
        src->fileCacheManagers.env().networkImageCacheSize = [] {
            MyImageLoader *l = MyImageLoader::instance();
            return l ? l->memoryBytes() : qint64(0);
        };
    }
    // The theme store's palette takes the playing song's cover through the same loader as the
    // views, whatever its kind.
    ThemeStore::setCoverLoader([](MySrcImage_c src) -> QCoro::Task<QImage> {
        const MyImagePlan_c plan = myImagePlan(src);
        const MyImageResult_c result = co_await MyImageLoader::instance()->load(plan);
        co_return result.image;
    });
    auto *shadows = new MyShadowImageProvider();
    // Decorations drawn at one start are read back at the next.
    if (MyStoreRegistry::has<SrcStore>())
        shadows->setDiskFolder(SrcStore::to()->getCacheBasePath() + MyShadowImageProvider::diskDirName);
    addProvider(engine, QLatin1StringView(MyShadowImageProvider::providerId), shadows);
    addProvider(engine, MyImageProvider::name, new MyImageProvider());
    addProvider(engine, MySvgProvider::name, new MySvgProvider());
    addProvider(engine, QLatin1StringView(MyEditImageProvider::name), new MyEditImageProvider());
    myListKitSetup();
}
