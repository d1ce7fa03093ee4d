// The import of a Bilibili favourite folder of 1,000 entries, with "按音源去重" on, into a local
// playlist of 10,000 Bilibili songs, its songs page open. The home is the program's own: a child
// process makes the database as on a first start and the playlist as the music tab makes one
// (localDB_createList, then its songs through localDB_setSongs, each a folder entry's song as the
// import maps it); the program then starts in it as a user starts it.
//
// Half the folder's entries are songs the playlist already holds, so dedup skips 500 and imports
// 500. The figure: " 导入 " of the folder's video sheet (every row ticked) to the songs page's next
// frame; the floor: the same songs put at the front of a plain QList copy of the list through a
// QSet of their source keys, inserted into the same store, to the next frame. Median of 5 rounds,
// the list put back between rounds.
//
//   bench_bili_import
#include "BiliFolderImport.h"
#include "GlobalStore.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "SongsPage.h"
#include "../support/BenchProgram.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

constexpr int rounds = 5;
constexpr int listSize = 10000;
constexpr int folderSize = 1000;

// The folder entry of video `n`: one part, as the favourite folder's reader gives it.
BiliVideoInfoEntity_c entry(int n)
{
    BiliVideoInfoEntity_c e;
    e.avid = 100000 + n;
    e.bvid = QStringLiteral("BV1be%1").arg(n, 7, 10, QLatin1Char('0'));
    e.title = QStringLiteral("收藏的视频 %1").arg(n);
    e.own = QStringLiteral("UP主 %1").arg(n % 97);
    e.duration = 180000 + n;
    e.created_time = 1700000000000 + qint64(n) * 1000;
    e.pages = {BiliVideoInfoPagesItem_c{.duration = e.duration, .cover = e.cover, .part = e.title, .page = 1}};
    return e;
}

// The folder: entries 0, 2, 4 … are in the playlist (videos 0 … 9,999), entries 1, 3, 5 … are not.
QList<BiliVideoInfoEntity_c> folder()
{
    QList<BiliVideoInfoEntity_c> out;
    for (int i = 0; i < folderSize; ++i)
        out << entry(i % 2 == 0 ? i * 10 : listSize + i);
    return out;
}

int prepare()
{
    QList<SongEntity_c> songs;
    for (int n = 0; n < listSize; ++n)
        songs << BiliImportSong_c::songOf(BiliImportFlow_e::StarFolder, entry(n));
    QList<SongEntity_c> list;
    PlaylistEntity_c::cAddSongs(list, songs, true);
    return preparePlaylistHome(QStringLiteral("bench"), list);
}

QString sourceKey(const SongEntity_c &s)
{
    const SongAudioSrc_c a = s.getAudioSrc();
    return a.src + u'#' + a.info.addInfos.value(0);
}

// The list back as the home holds it, outside edit mode.
void putBack(MySongListStore *store, const QList<SongEntity_c> &original)
{
    if (store->isEditing())
        waitVoid([](MySongListStore *s) -> QCoro::Task<> { co_await s->editCancle(); }(store));
    store->update_list(original);
    waitUntil([] { return false; }, 500);
}

int run(Program &program)
{
    SongsPage::delays().beforeLoad = 0;
    SongsPage::delays().beforeNetSongs = 0;
    QQuickWindow *window = program.window();
    const QList<PlaylistEntity_c> lists = wait(GlobalStore::playlist_s()->localDB_getList());
    if (lists.isEmpty())
        return std::fprintf(stderr, "bili-import: the home holds no playlist\n"), 1;
    myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(lists.first())), QStringLiteral("open"));
    waitUntil([&] { return shows(window, QStringLiteral("songName")); });
    QList<QQuickItem *> pages;
    collect(window->contentItem(), QStringLiteral("songsPage"), pages);
    auto *page = pages.isEmpty() ? nullptr : qobject_cast<SongsPage *>(pages.first()->property("pageCtrl").value<QObject *>());
    if (!page)
        return std::fprintf(stderr, "bili-import: the songs page did not open\n"), 1;
    MySongListStore *store = page->controller();
    waitUntil([&] { return store->count() == listSize; });
    waitUntil([] { return false; }, 1000);
    if (store->count() != listSize)
        return std::fprintf(stderr, "bili-import: the page shows %d songs\n", store->count()), 1;
    const QList<SongEntity_c> original = store->list();

    // The folder's video sheet over the page's list, loaded and every row ticked.
    const QList<BiliVideoInfoEntity_c> entries = folder();
    BiliVideoSheetCtrl sheet(store, true, [entries](BiliVideoSheetCtrl *) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        co_return entries;
    });
    waitVoid(sheet.load());
    if (sheet.entries()->checkedCount() != folderSize)
        return std::fprintf(stderr, "bili-import: %d rows ticked\n", sheet.entries()->checkedCount()), 1;
    // What " 导入 " brings, in its order (from the last ticked row to the first): the first row
    // then shows the folder's second entry (its first is in the list).
    QList<SongEntity_c> songs;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        songs << BiliImportSong_c::songOf(BiliImportFlow_e::StarFolder, *it);

    std::vector<double> ours, floor;
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(timeToFrame(window, [&] { sheet.importTicked(); }));
        if (store->count() != listSize + folderSize / 2 || sourceKey(store->at(0)) != sourceKey(songs.at(songs.size() - 2)))
            return std::fprintf(stderr, "bili-import: the import left %d songs\n", store->count()), 1;
        putBack(store, original);

        floor.push_back(timeToFrame(window, [&] {
            QList<SongEntity_c> list = store->list();
            QSet<QString> keys;
            keys.reserve(list.size() + songs.size());
            for (const SongEntity_c &s : std::as_const(list))
                keys.insert(sourceKey(s));
            QList<SongEntity_c> fresh;
            for (const SongEntity_c &s : std::as_const(songs))
                if (!keys.contains(sourceKey(s))) {
                    keys.insert(sourceKey(s));
                    fresh.prepend(s);
                }
            store->editOpen();
            store->insertItems(0, fresh);
        }));
        if (store->count() != listSize + folderSize / 2)
            return std::fprintf(stderr, "bili-import: the floor left %d songs\n", store->count()), 1;
        putBack(store, original);
    }
    QString runs;
    for (int r = 0; r < rounds; ++r)
        runs += QStringLiteral(" %1/%2").arg(ours[r], 0, 'f', 1).arg(floor[r], 0, 'f', 1);
    std::fprintf(stderr, "bili-import rounds (ours/floor, ms):%s\n", qPrintable(runs));
    const double a = median(ours), b = median(floor);
    std::printf("bench bili-import: %.1f ms; baseline plain QList with a QSet of source keys: %.1f ms; ratio %.2f\n", a, b, a / b);
    std::printf("(bili-import: 1,000 folder entries, 500 new, into 10,000 songs with dedup; target: at most 2 x)\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> prepared = runIfPrepareChild(argc, argv, prepare))
        return *prepared;
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    if (!runChild(dir.path(), {QStringLiteral("--prepare")}))
        return std::fprintf(stderr, "bili-import: preparing the home failed\n"), 1;
    homeEnvironment(dir.path());
    Program program;
    if (!program.start())
        return std::fprintf(stderr, "bili-import: the program did not start\n"), 1;
    return run(program);
}
