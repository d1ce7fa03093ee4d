#pragma once

// What benchmarks that start the program in their own process share: waiting on the event loop,
// finding items of the window by name, timing a change to the frame that shows it, a home of the
// program's own (set before the application object exists), one holding a local playlist, and the
// program started as a user starts it.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline void waitUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto body = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    QCoro::Task<> running = body();
    waitUntil([&] { return result.has_value(); }, 600000);
    return std::move(*result);
}

inline void waitVoid(QCoro::Task<> task)
{
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    QCoro::Task<> running = body();
    waitUntil([&] { return done; }, 600000);
}

inline void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

// Whether an item of that name shows a text.
inline bool shows(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> all;
    collect(window->contentItem(), name, all);
    for (QQuickItem *i : std::as_const(all))
        if (i->isVisible() && i->width() > 0 && !i->property("text").toString().isEmpty())
            return true;
    return false;
}

// Milliseconds from `change` until a frame is shown after which `ready` holds.
inline double timeToFrame(QQuickWindow *window, const std::function<void()> &change, const std::function<bool()> &ready = {})
{
    bool done = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!ready || ready())
            done = true;
    });
    QElapsedTimer t;
    t.start();
    change();
    window->update();
    waitUntil([&] {
        if (!done)
            window->update();
        return done;
    });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    return ms;
}

inline void homeEnvironment(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// In a child with HOME set (before the program's stores exist): a local playlist named `name`
// holding `songs`, made as the music tab makes one, and the rows of an earlier start (the tab
// frame comes first). 0 when every row was written.
inline int preparePlaylistHome(const QString &name, const QList<SongEntity_c> &songs)
{
    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    waitVoid(db.initDataBase());
    int rc = 0;
    {
        PlaylistStore queue;
        MyStoreRegistry::put<PlaylistStore>(&queue);
        PlaylistEntity_c playlist;
        playlist.name = name;
        if (!wait(queue.localLists()->localDB_createList(playlist)))
            rc = 1;
        playlist.setSongs(songs);
        if (!wait(queue.localLists()->localDB_setSongs(playlist)))
            rc = 1;
        const QList<qint64> ids{SettingStore::firstStartRow, SettingStore::lastVersionRow};
        const QList<QString> values{QString(), QString::number(TESSELO_VERSION_CODE)};
        for (int i = 0; i < ids.size(); ++i)
            waitVoid(GlobalStore::setSettingValue(ids[i], values[i]));
        MyStoreRegistry::reset();
    }
    db.onClose();
    return rc;
}

// This benchmark run again with `args` in a process of its own whose home is `home` (by
// TESSELO_BENCH_HOME, which main gives to homeEnvironment); true when it ended with 0.
inline bool runChild(const QString &home, const QStringList &args, int ms = 1800000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSELO_BENCH_HOME"), home);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QCoreApplication::applicationFilePath(), args);
    return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first step of a benchmark whose home a child process of its own prepares (runChild with
// "--prepare"): in that child, the home it was given and `prepare`'s exit code; in the benchmark
// itself, nothing.
inline std::optional<int> runIfPrepareChild(int argc, char **argv, const std::function<int()> &prepare)
{
    const QString home = qEnvironmentVariable("TESSELO_BENCH_HOME");
    if (!home.isEmpty())
        homeEnvironment(home);
    if (argc != 2 || qstrcmp(argv[1], "--prepare") != 0)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    return prepare();
}

// The program, started in this process as a user starts it.
struct Program {
    QQmlApplicationEngine engine;
    MyApp *app = nullptr;
    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)); }
    bool start()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        app = new MyApp(&engine, &engine);
        bool after = false;
        QObject::connect(app, &MyApp::afterFirstFrameFinished, [&after] { after = true; });
        waitVoid(app->runMain({}));
        if (app->showsError())
            return false;
        waitUntil([&] { return after; });
        window()->resize(800, 900);
        waitUntil([] { return false; }, 1000);
        return after;
    }
};

} // namespace bench
