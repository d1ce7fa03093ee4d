// Decoration benchmark: the median time of a frame while a list of 1,000 rows scrolls, each row
// carrying the selected-row decoration of the tesseloLight theme, against the same list without
// decorations, scrolled the same way in the same process. Run once per scene graph backend:
// without arguments the program runs itself for OpenGL and for the software renderer and passes
// on their lines.
//
// A frame is timed from the scroll step to the end of its buffer swap, all on one thread (the
// basic render loop, swap interval 0), so it counts polishing (new rows), synchronising and
// drawing, and no waiting for a display refresh.
#include "GlobalStore.h"
#include "MyViewSetup.h"
#include "ThemeStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

namespace {

constexpr int rowCount = 1000;
constexpr int rowHeight = 72;
constexpr int step = 96;     // pixels per frame: a quick flick
constexpr int rounds = 3;    // passes over each list, alternating between the two lists

QByteArray scene(bool decorated)
{
    // The rows differ only in the decoration; u = 0.5 as in a window of about 1080 × 960.
    const QString decoration = decorated ? QStringLiteral(R"(
        MyBoxDecoration {
            anchors.fill: parent; anchors.margins: 6
            decoration: ThemeStore.mytheme.listBoxItemDecoration(true, height, 0.5)
        })")
                                         : QString();
    return QStringLiteral(R"(import QtQuick
import Tesselo.Stores
import Tesselo.Components
ListView {
    width: 960; height: 540
    model: %1
    delegate: Item {
        width: ListView.view.width; height: %2%3
        Text { x: 24; anchors.verticalCenter: parent.verticalCenter; text: "Song " + index; color: ThemeStore.mytheme.textMainColor }
        Text { x: 480; anchors.verticalCenter: parent.verticalCenter; text: "Artist " + (index % 37); color: ThemeStore.mytheme.textCrossColor }
    }
})")
        .arg(rowCount)
        .arg(rowHeight)
        .arg(decoration)
        .toUtf8();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One window showing one of the two lists.
class ListScene {
public:
    ListScene(QQmlEngine *engine, bool decorated)
        : m_view(engine, nullptr)
    {
        m_view.setColor(ThemeStore::to()->mytheme()->backgroundColor);
        auto *component = new QQmlComponent(engine, &m_view);
        component->setData(scene(decorated), QUrl(QStringLiteral("file:///bench-list.qml")));
        QObject *root = component->create();
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
            return;
        }
        m_view.setContent(component->url(), component, root);
        m_list = qobject_cast<QQuickItem *>(root);
        m_view.resize(960, 540);
        QObject::connect(&m_view, &QQuickWindow::frameSwapped, &m_loop, &QEventLoop::quit, Qt::DirectConnection);
    }
    bool ok() const { return m_list != nullptr; }

    // Scrolls from the top to the end, one step per frame, and adds each frame's milliseconds.
    bool scroll(std::vector<double> &frames)
    {
        m_view.show();
        m_list->setProperty("contentY", 0);
        if (!nextFrame())
            return false;
        const double end = rowCount * rowHeight - m_list->height();
        for (double y = step; y <= end; y += step) {
            QElapsedTimer timer;
            timer.start();
            m_list->setProperty("contentY", y);
            if (!nextFrame())
                return false;
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        m_view.hide();
        return true;
    }

private:
    // Waits for the frame that shows the current state (at most 10 s).
    bool nextFrame()
    {
        m_view.update();
        QTimer guard;
        guard.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&guard, &QTimer::timeout, &m_loop, [this, &timedOut] {
            timedOut = true;
            m_loop.quit();
        });
        guard.start(10000);
        m_loop.exec();
        return !timedOut;
    }

    QQuickView m_view;
    QQuickItem *m_list = nullptr;
    QEventLoop m_loop;
};

int runBackend(const QString &backend)
{
    auto *theme = new ThemeStore();
    MyStoreRegistry::put(theme);
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "ThemeStore", theme);
    theme->setIndex(MyThemeIndex_e::tesseloLight);
    QQmlEngine engine;
    myInstallViewProviders(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));

    ListScene decorated(&engine, true);
    ListScene plain(&engine, false);
    if (!decorated.ok() || !plain.ok())
        return 1;
    std::vector<double> ours, floor;
    for (int round = 0; round < rounds; ++round) {
        if (!plain.scroll(floor) || !decorated.scroll(ours)) {
            std::fprintf(stderr, "theme-decorations: a frame did not come within 10 s\n");
            return 1;
        }
    }
    const double a = median(ours), b = median(floor);
    const char *label = backend == u"software" ? "software" : "OpenGL";
    std::printf("bench theme-decorations-%s: %.3f ms; baseline undecorated list (%s): %.3f ms; ratio %.2f\n",
                qPrintable(backend), a, label, b, a / b);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--backend") == 0) {
        const QString backend = QString::fromLatin1(argv[2]);
        qputenv("QSG_RENDER_LOOP", "basic");
        if (backend != u"software") {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
            QSurfaceFormat format = QSurfaceFormat::defaultFormat();
            format.setSwapInterval(0);
            QSurfaceFormat::setDefaultFormat(format);
        }
        QGuiApplication app(argc, argv);
        return runBackend(backend);
    }

    QCoreApplication app(argc, argv);
    int status = 0;
    for (const char *backend : {"opengl", "software"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (qstrcmp(backend, "software") == 0)
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--backend"), QString::fromLatin1(backend)});
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "theme-decorations: the %s run failed\n", backend);
            status = 1;
            continue;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
    }
    return status;
}
