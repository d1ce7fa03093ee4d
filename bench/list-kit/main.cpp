// Benchmark list-kit: a list of 10,000 songs in the kit's list (MyListWidget with cover, two lines,
// a tag and a row button) against a bare ListView over the same model with a plain delegate of the
// same height, in the same run and window:
//   scroll   scrolling end to end a viewport per frame: the median frame time
//   filter   update_list to a 1,000-song subset and back: time to the next frame
//   reorder  a drag across 5,000 rows (edit mode, 1,000 rows checked): time to the next frame;
//            the bare list moves the same row in the same model
//   open     from creating the view to its first frame
// Frames are drawn as fast as they can be (basic render loop, no vertical sync), so a figure is
// the cost of the work, not the display's rate. Each figure is the median of several rounds.
#include "ExampleSongsCtrl.h"
#include "GlobalStore.h"
#include "MyListEnv.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

namespace {

constexpr int songCount = 10000;
constexpr int rounds = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop until `done` holds or `ms` pass.
void waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Milliseconds from now until the window has shown a frame after `change` ran.
double timeToFrame(QQuickView &view, const std::function<void()> &change)
{
    bool swapped = false;
    const auto c = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; });
    QElapsedTimer t;
    t.start();
    change();
    view.update();
    waitUntil([&swapped] { return swapped; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    return ms;
}

struct Scene {
    QString name;
    QString qml;   // the view over `songs` (a MySongListStore) and `ctrl`
};

class Bench {
public:
    QQmlEngine *engine = nullptr;
    QString sceneDir;

    std::unique_ptr<QQuickView> show(const QString &body, MySongListStore *songs, MyListCtrlBase *ctrl)
    {
        auto view = std::make_unique<QQuickView>(engine, nullptr);
        view->rootContext()->setContextProperty(QStringLiteral("songs"), songs);
        view->rootContext()->setContextProperty(QStringLiteral("benchCtrl"), ctrl);
        const QString qml = QStringLiteral(R"(import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
Item {
    width: 1280; height: 800
    Component.onCompleted: { MyScreen.windowWidth = width; MyScreen.windowHeight = height }
    Rectangle { anchors.fill: parent; color: ThemeStore.mytheme.backgroundColor }
    %1
})").arg(body);
        auto *component = new QQmlComponent(engine, view.get());
        component->setData(qml.toUtf8(), QUrl::fromLocalFile(sceneDir + QStringLiteral("/bench.qml")));
        QObject *root = component->create(view->rootContext());
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
            return nullptr;
        }
        view->setContent(component->url(), component, root);
        view->resize(1280, 800);
        return view;
    }

    static QObject *flickOf(QQuickView &view)
    {
        return view.rootObject()->findChild<QObject *>(QStringLiteral("benchList"))->property("flickable").value<QObject *>();
    }

    // The median frame time while scrolling from the top to the end a viewport per frame.
    double scroll(QQuickView &view)
    {
        QObject *flick = flickOf(view);
        const double height = flick->property("height").toDouble();
        std::vector<double> frames;
        QElapsedTimer t;
        bool done = false;
        double y = flick->property("originY").toDouble() - flick->property("topMargin").toDouble();
        const auto c = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            frames.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const double end = flick->property("originY").toDouble() + flick->property("contentHeight").toDouble()
                               + flick->property("bottomMargin").toDouble() - height;
            if (y >= end) {
                done = true;
                return;
            }
            y = std::min(end, y + height);
            flick->setProperty("contentY", y);
        });
        t.start();
        flick->setProperty("contentY", y + 1);
        view.update();
        waitUntil([&done] { return done; }, 120000);
        QObject::disconnect(c);
        flick->setProperty("contentY", flick->property("originY").toDouble() - flick->property("topMargin").toDouble());
        if (!frames.empty())
            frames.erase(frames.begin());   // the frame before the first step
        return median(frames);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QSG_RENDER_LOOP", "basic");
    qputenv("vblank_mode", "0");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);

    auto *theme = new ThemeStore();
    auto *settings = new SettingStore();
    for (auto [store, name] : {std::pair<MyStore *, const char *>{theme, "ThemeStore"}, {settings, "SettingStore"}}) {
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
    }
    MyStoreRegistry::put(theme);
    MyStoreRegistry::put(settings);
    myRegisterRouteQml();
    MyListEnv::instance()->setViewSize(1280, 800);

    Bench bench;
    bench.engine = new QQmlEngine(&app);
    bench.engine->addImportPath(QStringLiteral("qrc:/"));
    myInstallViewProviders(*bench.engine);
    bench.sceneDir = QStringLiteral(TESSELO_SOURCE_DIR "/tests/listkit");

    // The kit's list showing what the bare list shows (the song's name in each row), so the figures
    // are the kit's own cost: rows with their slots and decoration, the bar, the store's model.
    const QString ours = QStringLiteral(R"(MyListWidget {
        objectName: "benchList"
        readonly property var flickable: body.flick
        anchors.fill: parent
        controller: benchCtrl
        itemInfo: Component { Text { property var item; text: item.name } }
    })");
    const QString bare = QStringLiteral(R"(ListView {
        objectName: "benchList"
        readonly property var flickable: this
        anchors.fill: parent
        model: songs.model
        delegate: Item {
            required property var item
            width: ListView.view.width
            height: 220 * MyScreen.factor
            Text { anchors.verticalCenter: parent.verticalCenter; text: parent.item.name }
        }
    })");

    struct Figures {
        std::vector<double> scroll, filter, reorder, open;
    } fig[2];

    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 2; ++kind) {
            const QList<SongEntity_c> all = exampleSongs(songCount);
            MySongListStore songs(all);
            ExampleSongsCtrl songCtrl(&songs);
            songCtrl.init();

            // open
            std::unique_ptr<QQuickView> view;
            QElapsedTimer t;
            t.start();
            view = bench.show(kind == 0 ? ours : bare, &songs, &songCtrl);
            if (!view)
                return 1;
            bool shown = false;
            QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&shown] { shown = true; });
            view->show();
            waitUntil([&shown] { return shown; });
            fig[kind].open.push_back(double(t.nsecsElapsed()) / 1e6);
            waitUntil([] { return false; }, 200);

            // scroll
            fig[kind].scroll.push_back(bench.scroll(*view));
            waitUntil([] { return false; }, 100);

            // filter: a 1,000-song subset and back
            QList<SongEntity_c> subset;
            for (int i = 0; i < all.size(); i += songCount / 1000)
                subset.append(all.at(i));
            const double there = timeToFrame(*view, [&] { songs.update_list(subset); });
            const double back = timeToFrame(*view, [&] { songs.update_list(all); });
            fig[kind].filter.push_back(there + back);

            // reorder: in edit mode with 1,000 rows checked, row 10 dragged 5,000 rows down
            songs.editOpen();
            QList<int> checks;
            for (int i = 0; i < 1000; ++i)
                checks.append(i * 7);
            songs.setCheckIndexList(checks);
            waitUntil([] { return false; }, 100);
            fig[kind].reorder.push_back(timeToFrame(*view, [&] {
                if (kind == 0)
                    songCtrl.dragItem(10, 5010);
                else
                    songs.moveItem(10, 5010, false);
            }));
            view.reset();
        }
    }

    const char *names[] = {"scroll", "filter", "reorder", "open"};
    const char *what[] = {"median frame", "to the next frame", "to the next frame", "to the first frame"};
    for (int i = 0; i < 4; ++i) {
        auto pick = [i](const Figures &f) { return i == 0 ? f.scroll : i == 1 ? f.filter : i == 2 ? f.reorder : f.open; };
        const double a = median(pick(fig[0])), b = median(pick(fig[1]));
        std::printf("bench list-kit-%s: %.2f ms (%s); baseline bare ListView: %.2f ms; ratio %.2f\n", names[i], a, what[i], b,
                    b > 0 ? a / b : 0.0);
    }
    return 0;
}
