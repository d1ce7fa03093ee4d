#pragma once

#include "ExampleSongsCtrl.h"
#include "GlobalStore.h"
#include "MyListEnv.h"
#include "MyRoute.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The stores and the engine a list scene needs, made once per test program.
struct ListSceneEnv {
    ThemeStore *theme = nullptr;
    SettingStore *settings = nullptr;
    QQmlEngine *engine = nullptr;

    void setUp(QObject *owner)
    {
        theme = new ThemeStore();
        settings = new SettingStore();
        expose(theme, "ThemeStore");
        expose(settings, "SettingStore");
        myRegisterRouteQml();
        qmlRegisterType<ExampleSongsCtrl>("Tesselo.Test", 1, 0, "ExampleSongsCtrl");
        engine = new QQmlEngine(owner);
        engine->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*engine);
    }
    template <typename T>
    static void expose(T *store, const char *name)
    {
        MyStoreRegistry::put(store);
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
    }
};

// A window showing `body` (QML text of one item, given the id `list` where tests look) over the
// theme's background, with the popup layer above and design units for the window's size.
// Context properties given in `context` are seen by the scene.
// `design` is the window size the design units are taken from (the window's own when empty).
inline bool showListScene(QQuickView &view, const QString &body, const QVariantMap &context = {}, QSize size = QSize(1280, 800),
                          QSize design = QSize())
{
    for (auto it = context.constBegin(); it != context.constEnd(); ++it)
        view.rootContext()->setContextProperty(it.key(), it.value());
    const QString qml = QStringLiteral(R"(import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Test
Item {
    id: scene
    width: %1; height: %2
    Component.onCompleted: { MyScreen.windowWidth = %4; MyScreen.windowHeight = %5 }
    Rectangle { anchors.fill: parent; color: ThemeStore.mytheme.backgroundColor }
    %3
    MyPopupLayer { anchors.fill: parent; z: 10 }
    Shortcut { sequences: [StandardKey.Cancel]; onActivated: MyRoute.backAction() }
})").arg(size.width()).arg(size.height()).arg(body)
                            .arg(design.isEmpty() ? size.width() : design.width()).arg(design.isEmpty() ? size.height() : design.height());
    auto *component = new QQmlComponent(view.engine(), &view);
    // Placed beside the test's own QML files (SongListScene.qml), so the scene finds them.
    const QString here = qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/listkit/listscene.qml");
    component->setData(qml.toUtf8(), QUrl::fromLocalFile(here));
    QObject *root = component->create(view.rootContext());
    if (!root) {
        qWarning().noquote() << component->errorString();
        return false;
    }
    view.setContent(component->url(), component, root);
    view.resize(size);
    view.show();
    view.requestActivate();
    return QTest::qWaitForWindowExposed(&view, myWindowWaitMs) && QTest::qWaitForWindowActive(&view, myWindowWaitMs);
}

// Items by object name in the visual tree (delegates of views have no QObject parent to search).
inline void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, name, out);
}
inline QList<QQuickItem *> findItems(QQuickView &view, const QString &name)
{
    QList<QQuickItem *> out;
    collectItems(view.rootObject(), name, out);
    return out;
}
// The first visible one, else the first one.
inline QQuickItem *findItem(QQuickView &view, const QString &name)
{
    const QList<QQuickItem *> all = findItems(view, name);
    for (QQuickItem *item : all)
        if (item->isVisible())
            return item;
    return all.value(0);
}

inline QVariant evalIn(QQuickView &view, const QString &js)
{
    QQmlExpression expression(qmlContext(view.rootObject()), view.rootObject(), js);
    const QVariant value = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << expression.error().toString();
    return value;
}

// The visible text item showing exactly `text`, or nullptr.
inline QQuickItem *findText(QQuickItem *item, const QString &text)
{
    if (item->isVisible() && item->inherits("QQuickText") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findText(child, text))
            return found;
    return nullptr;
}
inline QQuickItem *findText(QQuickView &view, const QString &text)
{
    return findText(view.rootObject(), text);
}

// The centre of an item in window coordinates.
inline QPoint centerOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The visible delegates named `name` (rows or cells), ordered by their index.
inline QList<QQuickItem *> shownRows(QQuickView &view, const QString &name = QStringLiteral("myListRow"))
{
    QList<QQuickItem *> rows;
    for (QQuickItem *item : findItems(view, name))
        if (item->isVisible() && item->opacity() > 0 && item->property("index").toInt() >= 0 && item->parentItem())
            rows.append(item);
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->property("index").toInt() < b->property("index").toInt(); });
    return rows;
}
