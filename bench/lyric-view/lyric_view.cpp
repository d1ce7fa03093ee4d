// Benchmark lyric-view: the CPU time of the scrolling lyric view (LyricList over the lyric store,
// with its fading edges and eased changes of look) while the playing position moves to the next
// line every 0.5 s for 20 s, against a bare ListView of the same lines in the same window doing
// the same: every 0.5 s the next line highlighted (larger, in the main colour) and brought to the
// same place in 300 ms. Each side settles for 2 s first; the figure is the process's CPU time
// (user + system) over the 20 s.
#include "LyricBenchView.h"

#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

namespace {

using namespace lyricbench;

constexpr int settleMs = 2000;
constexpr int measureMs = 20000;
constexpr int stepMs = 500;

// CPU time over the measure while `step` runs every 0.5 s.
double measure(const std::function<void()> &step)
{
    QTimer timer;
    timer.setInterval(stepMs);
    QObject::connect(&timer, &QTimer::timeout, step);
    timer.start();
    wait(settleMs);
    const double before = cpuMs();
    wait(measureMs);
    const double used = cpuMs() - before;
    timer.stop();
    return used;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    LyricStore *lyric = nullptr;
    QQmlEngine *engine = startStores(app, lyric);

    // 200 lines, half a second apart, some long enough to wrap.
    LyricSrcEntity_c text;
    for (int i = 0; i < 200; ++i)
        text.lrc << LyricSrcItemEntity_c{1 + i * 0.5, i % 5 == 0 ? QStringLiteral("第 %1 行 · a longer line of the song that wraps in the view").arg(i)
                                                                  : QStringLiteral("第 %1 行 · line %1").arg(i)};
    lyric->set_slrc_bySrc(text);

    double ours = 0;
    {
        std::unique_ptr<QQuickView> view = show(engine, QStringLiteral("LyricList { anchors.fill: parent }"), "lyric-view");
        if (!view)
            return 1;
        double position = 1;
        ours = measure([&] {
            lyric->set_slrcIndex_byTime(position);
            position += 0.5;
        });
        if (lyric->slrcIndex() < 40) {
            std::fprintf(stderr, "lyric-view: the lyric did not follow (line %d)\n", lyric->slrcIndex());
            return 1;
        }
    }
    double bare = 0;
    {
        std::unique_ptr<QQuickView> view = show(engine, QStringLiteral(R"(ListView {
            id: list
            objectName: "bare"
            anchors.fill: parent
            property int lit: -1
            model: LyricStore.lines
            topMargin: height / 2
            bottomMargin: height / 2
            function next() {
                lit = lit + 1
                scroll.stop()
                const from = contentY
                positionViewAtIndex(lit, ListView.Beginning)
                const to = itemAtIndex(lit).y - 0.45 * height
                contentY = from
                scroll.from = from
                scroll.to = to
                scroll.start()
            }
            NumberAnimation { id: scroll; target: list; property: "contentY"; duration: 300; easing.type: Easing.OutCubic }
            delegate: Item {
                required property int index
                required property string content
                width: ListView.view.width
                height: text.height + 2 * MyScreen.u(50)
                Text {
                    id: text
                    x: MyScreen.u(50); y: MyScreen.u(50)
                    width: parent.width - 2 * MyScreen.u(50)
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: parent.content
                    font.pixelSize: MyScreen.u(index === list.lit ? 75 : 60)
                    font.bold: index === list.lit
                    color: index === list.lit ? "black" : "gray"
                }
            }
        })"), "lyric-view");
        if (!view)
            return 1;
        QObject *list = view->rootObject()->findChild<QObject *>(QStringLiteral("bare"));
        bare = measure([list] { QMetaObject::invokeMethod(list, "next"); });
    }
    std::printf("bench lyric-view: %.0f ms CPU; baseline a bare ListView stepping a line each 0.5 s: %.0f ms CPU; ratio %.2f\n",
                ours, bare, ours / std::max(bare, 1.0));
    return 0;
}
