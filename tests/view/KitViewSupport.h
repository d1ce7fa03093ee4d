#pragma once

// What the QML tests of the component kit share: the stores the views read, registered as the
// program registers them, the image providers, and a view that loads a scene.
#include "GlobalStore.h"
#include "MyImageLoader.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

// A settings store whose animation level the test sets.
class TestSettingStore : public SettingStore {
public:
    void setLevel(MyAnimatedLevel_e level)
    {
        m_animatedLevel = level;
        emit updated();
    }
};

struct KitStores {
    TestSettingStore *setting = nullptr;
    ThemeStore *theme = nullptr;
    // The one engine of the process: singletons registered by instance serve one engine only.
    QQmlEngine *engine = nullptr;

    // Once per process, before the first scene loads.
    void registerAll()
    {
        setting = new TestSettingStore();
        theme = new ThemeStore();
        put(setting, "SettingStore");
        put(static_cast<ThemeStore *>(theme), "ThemeStore");
        myRegisterRouteQml();
        MyViewStr_c::instance()->setLocale(MyViewLocale_c{QStringLiteral("zh"), QStringLiteral("CN")});
        engine = new QQmlEngine(qApp);
        myInstallViewProviders(*engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // Ends the engine while an event loop runs: its image thread quits through a deferred
    // deletion, which a thread outside any event loop would leave waiting.
    void release()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            delete engine;
            engine = nullptr;
            loop.quit();
        });
        loop.exec();
    }
    template <typename T>
    static void put(T *store, const char *name)
    {
        MyStoreRegistry::put<T>(store);
        store->baseInitDo(true);
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
    }
};

// The item named `name` below `in`, looked for among the visual children (delegates of a
// Repeater have no object parent) and the object children.
inline QQuickItem *kitFind(QQuickItem *in, const QString &name)
{
    if (!in)
        return nullptr;
    for (QQuickItem *child : in->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = kitFind(child, name))
            return found;
    }
    return in->findChild<QQuickItem *>(name);
}

inline QString kitSourceDir() { return qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/view/"); }

// A window showing `qml` (a QML document's text).
// file: where the document lies below tests/view/ (its own folder's types are found there).
inline std::unique_ptr<QQuickView> kitView(QQmlEngine *engine, const QByteArray &qml, QSize size = {640, 480},
                                           const QVariantMap &context = {}, const QString &file = QStringLiteral("scene.qml"))
{
    auto view = std::make_unique<QQuickView>(engine, nullptr);
    auto *scope = new QQmlContext(engine->rootContext(), view.get());
    for (auto it = context.cbegin(); it != context.cend(); ++it)
        scope->setContextProperty(it.key(), it.value());
    QQmlComponent component(engine);
    component.setData(qml, QUrl::fromLocalFile(kitSourceDir() + file));
    QObject *root = component.create(scope);
    if (!root) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    view->setContent(QUrl(), nullptr, root);
    view->resize(size);
    return view;
}
