// Benchmark lyric-editor-stamp: Return held down on the timing editor's list of a 5,000-line
// lyric, its auto-repeat at 30 Hz for 5 s (each repeat stamps the highlighted line and moves the
// highlight down), against a bare ListView of 5,000 text rows doing the same with one setData
// (one dataChanged) and a highlight move per step, in the same window. The figure is the process's
// CPU time (user + system) per step, drawing included. Then the editor stays shown with nothing
// changing for 5 s: the frames it draws meanwhile (it should draw none).
#include "LyricBenchView.h"
#include "LyricEditViews.h"
#include "LyricSrcEditList.h"

#include <QStandardItemModel>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

namespace {

using namespace lyricbench;

constexpr int lines = 5000;
constexpr int stepMs = 33;
constexpr int settleMs = 2000;
constexpr int measureMs = 5000;

// CPU time per step while `step` runs every 33 ms for 5 s; the number of steps in `steps`.
double perStep(const std::function<void()> &step, int &steps)
{
    wait(settleMs);
    steps = 0;
    QTimer timer;
    timer.setInterval(stepMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        step();
        ++steps;
    });
    const double before = cpuMs();
    timer.start();
    wait(measureMs);
    timer.stop();
    return (cpuMs() - before) / std::max(steps, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    LyricStore *lyric = nullptr;
    QQmlEngine *engine = startStores(app, lyric);
    myRegisterLyricEditViewTypes();

    LyricEntity_c record;
    record.name = QStringLiteral("5000");
    for (int i = 0; i < lines; ++i)
        record.src.lrc << LyricSrcItemEntity_c{-1, QStringLiteral("第 %1 行 · line %1 of the lyric being timed").arg(i)};
    record.srcAvailable = true;

    double ours = 0;
    int oursSteps = 0;
    int idleFrames = 0;
    {
        std::unique_ptr<QQuickView> view = show(engine, QStringLiteral(R"(
            LyricSrcEditListCtrl { id: editor; objectName: "editor" }
            LyricSrcEditListView { anchors.fill: parent; editor: editor })"), "lyric-editor-stamp");
        if (!view)
            return 1;
        auto *editor = view->rootObject()->findChild<LyricSrcEditListPage *>(QStringLiteral("editor"));
        if (!editor)
            return 1;
        QElapsedTimer clock;
        clock.start();
        editor->player.positionMs = [&clock] { return clock.elapsed(); };
        editor->player.durationMs = [] { return qint64(600000); };
        editor->setArguments(QVariant::fromValue(record));
        editor->keyPressed(Qt::Key_Return, 0, false);
        ours = perStep([editor] { editor->keyPressed(Qt::Key_Return, 0, true); }, oursSteps);
        if (editor->playIndex() < oursSteps) {
            std::fprintf(stderr, "lyric-editor-stamp: the editor did not stamp (line %d)\n", editor->playIndex());
            return 1;
        }
        wait(settleMs);
        int frames = 0;
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        wait(measureMs);
        idleFrames = frames;
    }
    double bare = 0;
    int bareSteps = 0;
    {
        QStandardItemModel model(lines, 1);
        for (int i = 0; i < lines; ++i)
            model.setData(model.index(i, 0), QStringLiteral("00:00.00  第 %1 行 · line %1 of the lyric being timed").arg(i));
        engine->rootContext()->setContextProperty(QStringLiteral("bareModel"), &model);
        std::unique_ptr<QQuickView> view = show(engine, QStringLiteral(R"(ListView {
            id: list
            objectName: "bare"
            anchors.fill: parent
            model: bareModel
            property int lit: 0
            delegate: Text {
                required property int index
                required property string display
                width: ListView.view.width
                height: MyScreen.u(150)
                verticalAlignment: Text.AlignVCenter
                text: display
                color: index === list.lit ? "#66CCFF" : "black"
                font.pixelSize: MyScreen.u(50)
            }
        })"), "lyric-editor-stamp");
        if (!view)
            return 1;
        QObject *list = view->rootObject()->findChild<QObject *>(QStringLiteral("bare"));
        int lit = 0;
        bare = perStep([&] {
            model.setData(model.index(lit, 0), QStringLiteral("00:%1  第 %2 行").arg(lit).arg(lit));
            ++lit;
            list->setProperty("lit", lit);
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, std::max(lit - 1, 0)), Q_ARG(int, 1));
        }, bareSteps);
    }
    std::printf("bench lyric-editor-stamp: %.2f ms CPU per stamp; baseline one dataChanged on a bare ListView: %.2f ms CPU per step; ratio %.2f\n",
                ours, bare, ours / std::max(bare, 0.01));
    std::printf("bench lyric-editor-idle: %d frames in 5 s; baseline a window that changes nothing: 0 frames; ratio %d\n", idleFrames,
                idleFrames);
    return 0;
}
