// idle-nowplaying: CPU time of the program over 10 s with the now-playing page shown and a song
// loaded but paused, against a minimal Qt Quick window (a Window with a Text) measured in this
// process on the same display. The program runs with a home of its own and a database that is
// past its first start; it is handed a generated tone, which it plays, and the bench then opens
// the page and pauses. Each side settles for 3 s before its 10 s are measured.
//
// With the argument "lyric" (idle-lyric) the tone has a side-car lyric of 60 lines, and the page
// shows its lyric tab (Ctrl+Left from the cover tab) with the scrolling lyric when it pauses.
#include "MyDataBase_c.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kSettleMs = 3000;
constexpr int kMeasureMs = 10000;

double selfCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double childCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const bool lyric = app.arguments().contains(QStringLiteral("lyric"));
    const char *name = lyric ? "idle-lyric" : "idle-nowplaying";
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "idle-nowplaying needs an X server (run it under xvfb-run)\n");
        return 2;
    }

    // The floor: a bare window in this process.
    double floorMs = 0;
    {
        QQmlEngine engine;
        QQmlComponent bare(&engine);
        bare.setData("import QtQuick\nWindow { width: 1000; height: 760; visible: true; Text { text: \"Tesselo\" } }", QUrl());
        std::unique_ptr<QObject> window(bare.create());
        if (!qobject_cast<QWindow *>(window.get())) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(bare.errorString()));
            return 1;
        }
        if (!QTest::qWaitForWindowExposed(qobject_cast<QWindow *>(window.get())))
            std::fprintf(stderr, "%s: the bare window was not shown\n", name);
        QTest::qWait(kSettleMs);
        const double before = selfCpuMs();
        QTest::qWait(kMeasureMs);
        floorMs = selfCpuMs() - before;
    }

    // The program with the page shown and its song paused.
    QTemporaryDir home;
    const QString docs = home.path() + QStringLiteral("/Documents");
    QDir().mkpath(docs + QStringLiteral("/database/sqlite"));
    const QString tone = home.path() + QStringLiteral("/tone.wav");
    QProcess sox;
    sox.start(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", tone, "synth", "60", "sine", "440"});
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0) {
        std::fprintf(stderr, "%s: sox could not make the tone\n", name);
        return 1;
    }
    if (lyric) {
        QFile sideCar(home.path() + QStringLiteral("/tone.lrc"));
        if (!sideCar.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < 60; ++i)
            sideCar.write(QStringLiteral("[%1:%2.00]第 %3 行歌词 line %3\n").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).arg(i).toUtf8());
    }
    {
        auto db = MyDataBase_c::openHere(docs + QStringLiteral("/database/sqlite/") + QString::fromLatin1(MyDataBase_c::fileName));
        QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), 1200000),
                                       SingletionEntityDB::fromCreate(QStringLiteral("800"), 1200005)};
        db->singletion.setsSync(rows);
        db->close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    // A handed file plays at once; the bench opens the page and pauses through the program's own
    // keyboard shortcuts (Ctrl+Enter on the tab frame, Space on the page).
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tesselo"), {tone});
    if (!program.waitForStarted()) {
        std::fprintf(stderr, "%s: the program did not start\n", name);
        return 1;
    }
    QTest::qWait(6000);
    const auto xdotool = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString window = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(program.processId())})
                               .split(u'\n').value(0);
    xdotool({"key", "--window", window, "ctrl+Return"});
    QTest::qWait(2000);
    if (lyric) {
        xdotool({"key", "--window", window, "ctrl+Left"});
        QTest::qWait(2000);
    }
    xdotool({"key", "--window", window, "space"});
    QTest::qWait(kSettleMs);
    const double before = childCpuMs(program.processId());
    QTest::qWait(kMeasureMs);
    const double after = childCpuMs(program.processId());
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "%s: the program's CPU time could not be read\n", name);
        return 1;
    }
    const double ours = after - before;
    std::printf("bench %s: %.1f ms; baseline a bare Qt Quick window (Window with a Text): %.1f ms; ratio %.2f\n", name,
                ours, floorMs, std::max(ours, 1.0) / std::max(floorMs, 1.0));
    return 0;
}
