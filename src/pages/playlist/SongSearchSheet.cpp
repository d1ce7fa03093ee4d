/*
 * Keeps a searchable copy of a playlist's songs in a list store and hands that store to the
 * caller's view builder.
 */
#include "SongSearchSheet.h"

#include "PlaylistSongs.h"

SongSearchSheet::SongSearchSheet(PlaylistRef playlist, Builder builder, QObject *parent)
    : QObject(parent), m_playlist(playlist ? std::move(playlist) : std::make_shared<PlaylistEntity_c>())
{
    MyListStoreOptions_c options;
    options.layoutType = MyListLayoutArg_c::userDefault();
    options.onInitFun = [](MyListBaseStore *s) { PlaylistSongs::initControllerWorker(s); };
    m_store = new MySongListStore(m_playlist->song, std::move(options), this);
    if (builder)
        m_list = builder(m_store, this);
}

void SongSearchSheet::search(const QString &keyword)
{
    // Filters the full playlist again, not the previous result, so a wider keyword brings rows
    // back.
    m_store->update_list(PlaylistSongs::searchSongs(m_playlist->song, keyword));
}
