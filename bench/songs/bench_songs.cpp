// Benchmarks of the song lists over a local playlist of 10,000 songs (the tree of
// bench/local-library/make_tree.py, scanned into the program's library, and a local playlist made
// as the music tab makes one, localDB_createList, holding the library's songs). The program runs
// in this process, started as a user starts it, in a home it made itself (its own stores wrote
// every row); each figure is set against a floor measured in the same run:
//
//   open      "/songs" of the playlist, to the first frame that shows its rows; against the
//             records reader's read of the playlist's song row into a bare ListView of the names.
//             The page's fixed 500 ms wait before it loads (left for its transition) is set to 0.
//   search    "ab" in the search sheet to the next frame, and the picker's " 全选 " over the
//             library to the next frame; each against a plain case-insensitive loop feeding the
//             same list.
//   cover-rss resident memory after scrolling the songs page end to end with the covers shown
//             (10,000 distinct cover references), against the same with covers off (setting
//             12000020); each in a fresh program, the lower of two rounds.
//
//   bench_songs open|search|cover-rss TREE
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LocalSongsPageState.h"
#include "MyApp.h"
#include "MyGraphicsApi.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SongBottomSheet.h"
#include "SongSearchSheet.h"
#include "SongSelectCtrl.h"
#include "SongsPage.h"
#include "../support/BenchProgram.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace bench;

constexpr int rounds = 5;

// The names of songs, as the bare list shows them.
class NamesModel : public QAbstractListModel {
public:
    QStringList names;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? names.value(index.row()) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "name"}}; }
    void set(QStringList n)
    {
        beginResetModel();
        names = std::move(n);
        endResetModel();
    }
};

// In this process, with HOME set: the library scanned from the tree, the local playlist of its
// songs, the rows of an earlier start (the tab frame comes first), covers on or off.
int prepare(const QString &tree, bool covers)
{
    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    waitVoid(db.initDataBase());
    int rc = 0;
    {
        PlaylistStore queue;
        MyStoreRegistry::put<PlaylistStore>(&queue);
        PlaylistLocalLibrary *lib = queue.localLibrary();
        lib->filesDirectory = [] { return std::optional<QStringList>(QStringList{QDir::homePath()}); };
        lib->setScanPaths({tree});
        lib->setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        if (!wait(lib->load_localSongs(SongHashCalcType_e::None, true, false, true, false)) || lib->songCount() < 10000) {
            std::fprintf(stderr, "songs: the scan found %d songs\n", lib->songCount());
            rc = 1;
        }
        lib->saveLocalSongsConfig();
        PlaylistEntity_c playlist;
        playlist.name = QStringLiteral("bench");
        if (!wait(queue.localLists()->localDB_createList(playlist)))
            rc = 1;
        playlist.setSongs(lib->localSongs().song);
        if (!wait(queue.localLists()->localDB_setSongs(playlist)))
            rc = 1;
        QList<qint64> ids{SettingStore::firstStartRow, SettingStore::lastVersionRow};
        QList<QString> values{QString(), QString::number(TESSELO_VERSION_CODE)};
        if (!covers) {
            ids << 12000020;
            values << QStringLiteral("false");
        }
        for (int i = 0; i < ids.size(); ++i)
            waitVoid(GlobalStore::setSettingValue(ids[i], values[i]));
        MyStoreRegistry::reset();
    }
    db.onClose();
    return rc;
}

bool runPrepare(const QString &home, const QString &tree, bool covers)
{
    return runChild(home, {QStringLiteral("--prepare"), tree, covers ? QStringLiteral("on") : QStringLiteral("off")});
}

// The playlist the home holds.
PlaylistEntity_c benchList()
{
    const QList<PlaylistEntity_c> lists = wait(GlobalStore::playlist_s()->localDB_getList());
    return lists.value(0);
}

int open(Program &program)
{
    SongsPage::delays().beforeLoad = 0;
    SongsPage::delays().beforeNetSongs = 0;
    QQuickWindow *window = program.window();
    std::vector<double> page, floor;
    for (int r = 0; r < rounds; ++r) {
        const PlaylistEntity_c list = benchList();
        page.push_back(timeToFrame(
            window, [&] { myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(list)), QStringLiteral("open")); },
            [&] { return shows(window, QStringLiteral("songName")); }));
        MyNavigator_c::instance()->reset();
        waitUntil([] { return false; }, 1500);

        // The floor: the song row read by the records reader, shown by a bare ListView.
        NamesModel model;
        QQmlComponent component(&program.engine);
        component.setData(R"(import QtQuick
ListView { anchors.fill: parent; z: 100; property var names
    model: names
    delegate: Text { width: ListView.view.width; height: 60; text: name; objectName: "bareName" } })",
                          QUrl(QStringLiteral("qrc:/bare.qml")));
        QQuickItem *bare = nullptr;
        floor.push_back(timeToFrame(
            window,
            [&] {
                myDetach(
                    [](qint64 pid, NamesModel *m, QQmlComponent *c, QQuickWindow *w, QQuickItem **made) -> QCoro::Task<> {
                        const QList<std::optional<SongEntityDB>> rows = co_await GlobalStore::database_s()->song->gets(pid);
                        QStringList names;
                        if (const std::optional<SongEntityDB> &row = rows.value(0); row && row->data())
                            for (const SongEntity_c &s : *row->data())
                                names << s.name;
                        m->set(std::move(names));
                        *made = qobject_cast<QQuickItem *>(c->createWithInitialProperties({{QStringLiteral("names"), QVariant::fromValue<QObject *>(m)}}));
                        (*made)->setParentItem(w->contentItem());
                    }(list.pid, &model, &component, window, &bare),
                    QStringLiteral("floor"));
            },
            [&] { return shows(window, QStringLiteral("bareName")); }));
        delete bare;
        waitUntil([] { return false; }, 500);
    }
    const double a = median(page), b = median(floor);
    std::printf("bench songs-open: %.1f ms; baseline records reader into a bare ListView: %.1f ms; ratio %.2f\n", a, b, a / b);
    std::printf("(songs-open: 10,000 songs; target: at most 1.5 x)\n");
    return 0;
}

int search(Program &program)
{
    SongsPage::delays().beforeLoad = 0;
    QQuickWindow *window = program.window();
    const PlaylistEntity_c list = benchList();
    auto playlist = std::make_shared<PlaylistEntity_c>(list);
    {
        const QList<std::optional<SongEntityDB>> rows = wait(GlobalStore::database_s()->song->gets(QList<qint64>{list.pid}));
        playlist->setSongs(rows.value(0) && rows.value(0)->data() ? *rows.value(0)->data() : QList<SongEntity_c>());
    }
    const QString keyword = QStringLiteral("ab");
    const auto plainLoop = [](const QList<SongEntity_c> &songs, const QString &k) {
        QList<SongEntity_c> out;
        for (const SongEntity_c &s : songs)
            if (s.name.contains(k, Qt::CaseInsensitive))
                out << s;
        return out;
    };

    // The search sheet over the playlist.
    SongSearchSheet *sheet = nullptr;
    auto opening = std::make_shared<bool>(false);
    myDetach(SongBottomSheet::showSearchSongs(
                 [&](MySongListStore *store, QObject *parent) -> QObject * {
                     PlaylistSongsOptions_c o;
                     auto *l = new PlaylistSongs(store, playlist, o, parent);
                     l->init();
                     return l;
                 },
                 playlist),
             QStringLiteral("search"));
    waitUntil([&] {
        QList<QQuickItem *> all;
        collect(window->contentItem(), QStringLiteral("songSearchSheet"), all);
        if (!all.isEmpty())
            sheet = qobject_cast<SongSearchSheet *>(all.first()->property("search").value<QObject *>());
        return sheet && shows(window, QStringLiteral("songName"));
    });
    waitUntil([] { return false; }, 1500);
    std::vector<double> found, floor;
    for (int r = 0; r < rounds; ++r) {
        found.push_back(timeToFrame(window, [&] { sheet->search(keyword); }));
        sheet->search(QString());
        waitUntil([] { return false; }, 300);
        floor.push_back(timeToFrame(window, [&] { sheet->store()->update_list(plainLoop(playlist->song, keyword)); }));
        sheet->search(QString());
        waitUntil([] { return false; }, 300);
    }
    MyNavigator_c::instance()->reset();
    waitUntil([] { return false; }, 1000);

    // The picker's select-all over the library.
    SongSelectCtrl *select = nullptr;
    SongSelectOptions_c options;
    options.multiple = true;
    myDetach(SongBottomSheet::showSelectLocalSong(options), QStringLiteral("picker"));
    waitUntil([&] {
        QList<QQuickItem *> all;
        collect(window->contentItem(), QStringLiteral("localSongSelectSheet"), all);
        if (!all.isEmpty())
            select = qobject_cast<SongSelectCtrl *>(all.first()->property("select").value<QObject *>());
        return select && select->songs()->count() >= 10000 && shows(window, QStringLiteral("localSongName"));
    });
    waitUntil([] { return false; }, 1500);
    std::vector<double> all, allFloor;
    for (int r = 0; r < rounds; ++r) {
        all.push_back(timeToFrame(window, [&] { select->tapSelectAll(); }));
        select->tapSelectAll();   // back to none
        waitUntil([] { return false; }, 300);
        const QList<SongEntity_c> library = GlobalStore::playlist_s()->localLibrary()->localSongs().song;
        allFloor.push_back(timeToFrame(window, [&] { select->songs()->update_list(plainLoop(library, keyword)); }));
        select->songs()->update_list(library);
        waitUntil([] { return false; }, 300);
    }
    const double a = median(found), b = median(floor), c = median(all), d = median(allFloor);
    std::printf("bench songs-search: %.2f ms; baseline plain case-insensitive loop: %.2f ms; ratio %.2f\n", a, b, a / b);
    std::printf("bench songs-select-all: %.2f ms; baseline plain case-insensitive loop: %.2f ms; ratio %.2f\n", c, d, c / d);
    std::printf("(songs-search: 10,000 songs, \"ab\"; target: at most 2 x)\n");
    return 0;
}

double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// In a program of its own: the songs page scrolled end to end, then its resident memory. Each
// step of the scroll runs from the event loop after the frame of the one before, as a user's
// wheel turns arrive: what the list lets go of is deleted only there (a scroll driven from a
// loop of its own keeps every delegate it scrolled past).
void scrollRss(Program &program, const std::function<void(int)> &done)
{
    SongsPage::delays().beforeLoad = 0;
    QQuickWindow *window = program.window();
    const PlaylistEntity_c list = benchList();
    myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(list)), QStringLiteral("open"));
    waitUntil([&] { return shows(window, QStringLiteral("songName")); });
    waitUntil([] { return false; }, 1000);
    QList<QQuickItem *> pages;
    collect(window->contentItem(), QStringLiteral("songsPage"), pages);
    auto *page = pages.isEmpty() ? nullptr : qobject_cast<SongsPage *>(pages.first()->property("pageCtrl").value<QObject *>());
    if (!page)
        return done(1);
    QPointer<MySongListStore> store = page->controller();
    auto next = std::make_shared<int>(0);
    auto step = std::make_shared<QMetaObject::Connection>();
    *step = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        QTimer::singleShot(0, window, [=] {
            if (!store || *next >= store->count()) {
                QObject::disconnect(*step);
                QTimer::singleShot(3000, window, [=] {
                    std::printf("%.1f\n", rssMb());
                    done(store ? 0 : 1);
                });
                return;
            }
            store->scrollTo(*next, false);
            *next += 12;
            window->update();
        });
    });
    window->update();
}

double childRss(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSELO_BENCH_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(home + QStringLiteral("/program.log"));
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scroll-rss")});
    if (!p.waitForFinished(900000) || p.exitCode() != 0)
        return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').last().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    const QString home = qEnvironmentVariable("TESSELO_BENCH_HOME");
    if (!home.isEmpty())
        homeEnvironment(home);
    if (argc == 4 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        return prepare(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "on") == 0);
    }
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc == 2 && qstrcmp(argv[1], "--scroll-rss") == 0) {
        Program program;
        if (!program.start())
            return 1;
        scrollRss(program, [](int rc) { QCoreApplication::exit(rc); });
        return QApplication::exec();
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_songs open|search|cover-rss TREE\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString tree = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (mode == QLatin1String("cover-rss")) {
        QTemporaryDir on, off;
        if (!runPrepare(on.path(), tree, true) || !runPrepare(off.path(), tree, false))
            return std::fprintf(stderr, "songs: preparing the homes failed\n"), 1;
        double withCovers = 1e300, without = 1e300;
        for (int round = 0; round < 2; ++round) {
            const double a = childRss(on.path());
            const double b = childRss(off.path());
            if (a < 0 || b < 0)
                return std::fprintf(stderr, "songs: the program did not run\n"), 1;
            withCovers = std::min(withCovers, a);
            without = std::min(without, b);
        }
        std::printf("bench songs-cover-rss: %.1f MB; baseline covers off: %.1f MB; ratio %.2f\n", withCovers - without, without,
                    withCovers / without);
        std::printf("(songs-cover-rss: %.1f MB with covers after scrolling 10,000 songs; target: at most 80 MB more)\n", withCovers);
        return 0;
    }
    // open and search run in this process, in a home prepared by a child.
    QTemporaryDir dir;
    if (!runPrepare(dir.path(), tree, true))
        return std::fprintf(stderr, "songs: preparing the home failed\n"), 1;
    homeEnvironment(dir.path());
    Program program;
    if (!program.start())
        return std::fprintf(stderr, "songs: the program did not start\n"), 1;
    if (mode == QLatin1String("open"))
        return open(program);
    if (mode == QLatin1String("search"))
        return search(program);
    return 2;
}
