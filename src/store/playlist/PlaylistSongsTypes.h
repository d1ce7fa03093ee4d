#pragma once

#include "MyListCtrl.h"
#include "MySongListItem.h"
#include "PlaylistEntity.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The confirm action of a dialog that only tells something (MyListUi::askAlert): nothing more.
inline std::function<QCoro::Task<>()> noAnswer()
{
    return []() -> QCoro::Task<> { co_return; };
}

// A playlist shared by a page and its song list: the list plays from it, refreshes and saves it,
// and the page sees the same record.
using PlaylistRef = std::shared_ptr<PlaylistEntity_c>;

// The named options of a song list (PlaylistSongs). The kit's options are those of
// MyListWidgetOptions_c; of them onAddTap, onMenuTap, onRemoveDoItemTip, showBtnTipCount and
// shrinkWrap are fixed by the song list and not read.
struct PlaylistSongsOptions_c : MyListWidgetOptions_c<SongEntity_c> {
    using AsyncFn = MyListCtrlBase::AsyncFn;
    using MenuRows = MyListCtrlBase::MenuRows;
    // "修改信息": the song and its row; true when it changed the item (the list marks itself changed).
    using ItemEditFn = std::function<QCoro::Task<bool>(SongEntity_c song, int index)>;
    // The last say over a song's menu rows; none (an absent answer) means no rows.
    using ItemMenuFn = std::function<std::optional<MenuRows>(const SongEntity_c &song, int index, MenuRows rows)>;
    // The removal from the song menu: the store it was chosen in, the song and its row; true when
    // the row went and the list should fix its checks and mark itself changed.
    using ItemRemoveFn = std::function<QCoro::Task<bool>(MySongListStore *store, SongEntity_c song, int index)>;

    bool enableMenuEdit_sort = false;   // "排序" in the list menu
    bool enable_addToOther = false;     // "添加到其他歌单" in both menus
    bool enable_addToPlaylist = true;   // "添加到播放列表" in both menus
    bool enable_download = true;        // "下载" in both menus
    bool enable_itemBind = false;       // "绑定歌词" in the song menu (own lists only)
    bool hasItemActions = false;        // the view's itemActions replace the row's menu button
    std::optional<MyListCtrlBtn_c<ItemEditFn>> onItemEdit;
    ItemMenuFn onItemMenuTap;
    ItemRemoveFn onItemRemoveDo;
    std::optional<MyListCtrlBtn_c<AsyncFn>> onAddMusicTap;
};

// The named options of PlaylistSongs::buildBiliItemList.
struct BiliItemListOptions_c {
    bool enableCheck = true;
    bool enableDrop = true;
    std::optional<MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>> onEditOpen;
    MyListCtrlBase::MenuFn onMenuTap;   // none: the kit's standard menu
};

// What the lyric selection sheet hands back for a song.
struct SongLyricChoice_c {
    qint64 lrcid = -1;        // below 0: no lyric (the binding is cleared)
    qint64 type = -1;         // -1 or 200 a lyric of the service, 101 a local file
    QString srcInfoValue;     // the lyric's own source value (a local file's path)
    SongLyricSrc_c binding;   // the binding the song takes
};

// The lyric side of a song list's "绑定歌词": the lyric selection sheet and what follows a choice.
// The lyric subsystem installs one; without it the menu entry is shown dimmed and does nothing.
class SongLyricBinder_i {
public:
    virtual ~SongLyricBinder_i() = default;
    // Opens the selection sheet for the song's current binding; `onSelect` receives each choice
    // (it closes the sheet). Completes when the sheet closes.
    virtual QCoro::Task<> showSelectLyric(SongLyricSrc_c current, std::function<void(SongLyricChoice_c)> onSelect,
                                          QString songName) = 0;
    // Reports a binding of a lyric of the service to a song (its first audio source and info).
    virtual void postAddUseLyric(SongAudioSrc_c source, SongLyricSrc_c binding, SongInfoEntity_c info) = 0;
    // The binding becomes the current lyric (the song is the playing one).
    virtual void setCurrentLyric(SongLyricSrc_c binding) = 0;

    static SongLyricBinder_i *instance();
    // Installs `binder` (not owned); nullptr removes it.
    static void setInstance(SongLyricBinder_i *binder);
};
