/*
 * Shows the play history as a playlist object that exists only in memory, paired with a list store
 * and the song list built over both. The constructor wires them while the rows still shimmer; the
 * first shown() starts one detached read, which fills the playlist and then the store. The
 * playlist is shared by pointer, so updates of the play queue can rebuild the rows from it without
 * another read.
 */
#include "HistorySongsPage.h"

#include "GlobalStore.h"
#include "MyTask.h"
#include "PlaylistStore.h"

#include <QPointer>

HistorySongsPage::HistorySongsPage(QObject *parent) : QObject(parent), m_playlist(std::make_shared<PlaylistEntity_c>())
{
    m_playlist->pid = PlaylistEntity_c::historyPid;
    m_playlist->name = QStringLiteral("最近播放歌曲");
    m_playlist->state = 200;
    m_playlist->access = 200;
    m_playlist->type = PlaylistEntity_c::historyPid;

    MyListStoreOptions_c options;
    options.layoutType = MyListLayoutArg_c::userDefault();
    options.isAllShimmer = true;
    options.onInitFun = [](MyListBaseStore *s) { PlaylistSongs::initControllerWorker(s); };
    m_controller = new MySongListStore({}, std::move(options), this);

    PlaylistSongs::Options o;
    o.enableDrop = false;
    o.selected = [](const SongEntity_c &, int) { return false; };
    o.enable_addToOther = true;
    o.enable_addToPlaylist = true;
    o.onEditSave = MyListCtrlBtn_c<MySongListStore::EditHook>::shown();
    o.onEditCancel = MyListCtrlBtn_c<MySongListStore::EditHook>::hidden();
    m_list = new PlaylistSongs(m_controller, m_playlist, std::move(o), this);
    m_list->init();

    if (MyStoreRegistry::has<PlaylistStore>()) {
        // The handler captures the store guard and the shared playlist, not the page; passing this
        // as context ends the connection when the page is destroyed.
        QPointer<MySongListStore> s = m_controller;
        const PlaylistRef playlist = m_playlist;
        connect(GlobalStore::playlist_s(), &MyStore::updated, this, [s, playlist] {
            if (s)
                s->update_list(playlist->song);
        });
    }
}

void HistorySongsPage::shown()
{
    // Later showings keep the songs already read, since the flag is set before the read starts and
    // stays set.
    if (m_shown)
        return;
    m_shown = true;
    myDetach(firstShown(), QStringLiteral("read the history"), PlaylistSongs::mylog());
}

QCoro::Task<> HistorySongsPage::firstShown()
{
    QPointer<HistorySongsPage> self(this);
    // This copy keeps the playlist alive across the wait even if the page is closed, so the songs
    // can be stored in it before the page is checked. Only the steps after that check need the
    // page's own members.
    const PlaylistRef playlist = m_playlist;
    QCoro::Task<QList<SongEntity_c>> reading = load_historySongs();
    const QList<SongEntity_c> songs = co_await std::move(reading);
    playlist->setSongs(songs);
    if (!self)
        co_return;
    m_controller->update_list(songs);
    m_controller->setIsAllShimmer(false);
    m_list->notifyPlaylistChanged();
}

QCoro::Task<QList<SongEntity_c>> HistorySongsPage::load_historySongs() { return PlaylistStore::load_historySongs(); }
