#pragma once

#include "MyListCtrl.h"
#include "MyLogger.h"
#include "MyQmlTask.h"
#include "MySongListItem.h"
#include "PlaylistEntity.h"
#include "PlaylistSongsTypes.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class PlaylistStore;

// The one list view of a playlist's songs (PlaylistSongs.qml draws it): the list kit's full list
// of SongEntity_c over a list store the caller owns, and the playlist the rows belong to, which the
// list plays from, refreshes and saves. Every page of songs builds one and configures it through
// PlaylistSongsOptions_c; what it leaves out takes the defaults of an ordinary playlist.
//
// Defaults the kit is handed:
//   tap            plays the song from the playlist (PlaylistStore::play_ssong, shuffle on) and,
//                  when the setting says so, opens "/musicWarp"; nothing in edit mode
//   playing mark   the row whose sid is the playing song's
//   focus control  scrolls to the playing song (defOnPosition)
//   save           the items become the playlist's songs, stored (a local playlist in the
//                  database, another through the service); its answer decides whether edit mode ends
//   refresh        the playlist's songs loaded again by the default plan
//   add            never (the bar has its own "addMusic" control, onAddMusicTap)
//   menu "更多"    "搜索" (outside edit mode), "添加到其他歌单", "添加到播放列表", "下载", "排序"
//                  by the options, then the kit's rows
// Fixed: no count tag of the kit's (the view draws the count), no caller's list-menu hook.
//
// The song menu (edit mode only; `openItemMenu`): "绑定歌词" (own lists with enable_itemBind; dimmed
// while no lyric sheet is installed), "播放", "前往该B站视频" (a Bilibili first source), "修改信息",
// "添加到其他歌单", "添加到播放列表", "下载" (a downloadable first source), and the removal
// (`removeTipTitle`, else "删除"; dimmed without onItemRemoveDo). A caller's onItemMenuTap has the
// last say over the rows.
//
// Song-level changes (a bound lyric, an edit, a removal) change the store's items and mark it
// changed; they are stored only by the save or by a caller's own handler. The playlist's songs and
// song_num are replaced only by the save and the default refresh.
//
// Hooks resolved once when the list initialises (after the kit's): use_onItemRemoveDo,
// use_onItemMenuTap, use_onItemEdit and use_onAddMusicTap, each from its option or, for the first
// two, the subclass's default (onItemRemoveDoDefault, onItemMenuTapDefault).
class PlaylistSongs : public MyListWidgetCtrl<SongEntity_c> {
    Q_OBJECT
    // The "play" control: outside edit mode, acting only while the playlist holds songs.
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY playlistChanged)
    // The "addMusic" control: MyListCtrlBtnState_e (Hide also while editing), and busy while its
    // action runs.
    Q_PROPERTY(int addMusicState READ addMusicState NOTIFY addMusicChanged)
    Q_PROPERTY(bool addMusicBusy READ addMusicBusy NOTIFY addMusicChanged)
    // A caller's actions replace the row's menu button.
    Q_PROPERTY(bool hasItemActions READ hasItemActions CONSTANT)
    Q_PROPERTY(qint64 playlistPid READ playlistPid NOTIFY playlistChanged)

public:
    using Options = PlaylistSongsOptions_c;
    using ItemEditFn = Options::ItemEditFn;
    using ItemMenuFn = Options::ItemMenuFn;
    using ItemRemoveFn = Options::ItemRemoveFn;

    PlaylistSongs(MySongListStore *store, PlaylistRef playlist, Options options = Options(), QObject *parent = nullptr);

    const PlaylistRef &playlist() const { return m_playlist; }
    qint64 playlistPid() const { return m_playlist ? m_playlist->pid : -1; }
    const Options &songOptions() const { return m_songOptions; }
    bool canPlay() const { return m_playlist && !m_playlist->song.isEmpty(); }
    int addMusicState() const;
    bool addMusicBusy() const { return m_addMusicBusy; }
    bool hasItemActions() const { return m_songOptions.hasItemActions; }
    // The playlist record changed outside the list (a load): the play control follows.
    void notifyPlaylistChanged() { emit playlistChanged(); }

    // An own list: a local playlist, or one of the signed-in user's.
    static bool isOwnList(const PlaylistEntity_c &playlist);
    bool isOwnList() const { return m_playlist && isOwnList(*m_playlist); }

    // ---- the controls of the bar ------------------------------------------------------------
    // "play": the first song, or in Rand mode a random one, from the playlist with the queue
    // taken anew (not waited for beyond the start).
    QCoro::Task<> playTap();
    Q_INVOKABLE void tapPlay();
    // "addMusic": its action, busy meanwhile.
    QCoro::Task<bool> addMusicTap();
    Q_INVOKABLE MyQmlTask tapAddMusic() { return addMusicTap(); }

    // ---- the song menu ----------------------------------------------------------------------
    // The rows of the song at `index`, after onItemMenuTap; none for a row outside the list.
    MenuRows songMenuRows(int index);
    // Opens the song menu titled with the song's name (the store's menu rows); false without rows.
    Q_INVOKABLE bool openItemMenu(int index);
    // The removal of the song menu: asks, runs use_onItemRemoveDo and, when it answers true,
    // fixes the checks (the removed index dropped, those above lowered) and marks the list changed.
    QCoro::Task<bool> removeItem(int index);
    // "前往该B站视频": asks, then opens the video page.
    QCoro::Task<> gotoBiliVideo(QString value);
    // The address of a Bilibili video's page: the site's "/video/" followed by the value as one
    // percent-encoded path segment; none for an empty value, "." or "..".
    static std::optional<QUrl> biliVideoUrl(const QString &value);
    // The web site the video pages are opened on.
    static QUrl &biliWebBase();
    // Opens an address in the browser (tests put theirs in place).
    static std::function<void(const QUrl &)> &urlOpener();

    // ---- the list menu ("更多") ---------------------------------------------------------------
    MenuRows listMenuRows(MenuRows kitRows, bool editing);
    // Batch entries: each opens edit mode first; without checked songs a toast.
    QCoro::Task<> addCheckedToOther();
    void addCheckedToPlaylist();
    void downloadChecked();
    // "搜索": the search sheet over a new store of the playlist's songs (searchList makes its list).
    QCoro::Task<> searchSheet();
    // The list the search sheet shows: over `store` and this playlist, with this list's menu
    // and removal hooks, no dragging, no binding, no save, no refresh.
    PlaylistSongs *searchList(MySongListStore *store, QObject *parent);
    // "排序": the sort sheet through SongBottomSheet::autoSave; a choice sorts the items in edit mode.
    QCoro::Task<bool> sortSheet();
    void sortItems(int key, int order);

    // ---- single-song entries -----------------------------------------------------------------
    // Adds to the play queue's list in memory (dedup on) and toasts "[去重]已添加n首到播放列表";
    // the number added.
    static int addToPlaylist(const QList<SongEntity_c> &songs);
    // Hands the songs whose first source can be downloaded to the download queue.
    static void download(const QList<SongEntity_c> &songs);
    // The lyric binding of the song at `index` through the installed lyric sheet.
    QCoro::Task<> bindLyric(int index);
    // Applies a lyric choice to the song at `index` (the binding rules); true when the song changed.
    bool applyLyricChoice(int index, const SongLyricChoice_c &choice);
    // The text shown beside "绑定歌词": the binding's value, or "未绑定"; and its file name when the
    // value is not a whole number.
    static QString bindingText(const SongLyricSrc_c &binding);
    static QString bindingFileName(const SongLyricSrc_c &binding);

    // ---- the defaults ------------------------------------------------------------------------
    // The save of an edited list: the items become the playlist's songs and are stored.
    QCoro::Task<bool> saveDefault(QList<SongEntity_c> items);
    // The refresh: the playlist's songs again; false when they could not be loaded.
    QCoro::Task<bool> refreshDefault();

    // ---- the statics other lists reuse ---------------------------------------------------------
    // The keyword filter: an empty keyword gives the songs as they are; otherwise, in the given
    // order, each song whose non-empty name, ignoring letter case, contains the keyword or is
    // contained in it, or failing that whose non-empty artist does. onResult receives it too.
    static QList<SongEntity_c> searchSongs(const QList<SongEntity_c> &songs, const QString &keyword,
                                           const std::function<void(const QList<SongEntity_c> &)> &onResult = {});
    // The source-kind tag's text: "Bili", "链接", "本地", "WD", "云盘", or "" (Undefined).
    static QString audioSrcTypeTagText(MySrcType_e type);
    // Whether a tag shows: with the link icon always, without it only for a non-empty text.
    static bool audioSrcTypeTagShown(MySrcType_e type, bool withLinkIcon);
    // Redraw workers on a song list's store: on every change of the playing song, and with
    // connectUser of the signed-in user. They end with the store.
    static void initControllerWorker(MyListBaseStore *store, bool connectUser = false);
    // Scrolls a song list to the playing song.
    static void defOnPosition(MySongListStore *store);
    // The parts of a Bilibili video as a kit list (BiliItemList.qml draws the rows: "P" + the
    // part's `page`, its `part` title and its `duration` in ms). T's row item must offer these
    // three properties to QML. No save or cancel handler.
    template <typename T>
    static MyListWidgetCtrl<T> *buildBiliItemList(MyListStore<T> *store, std::function<void(const T &, int)> onItemTap,
                                                  std::optional<MyListCtrlBtn_c<std::function<void()>>> onPositionTap,
                                                  std::function<bool(const T &, int)> selected,
                                                  BiliItemListOptions_c options = {}, QObject *parent = nullptr)
    {
        MyListWidgetOptions_c<T> o;
        o.onItemTap = std::move(onItemTap);
        o.onPositionTap = std::move(onPositionTap);
        o.selected = std::move(selected);
        o.enableCheck = options.enableCheck;
        o.enableDrop = options.enableDrop;
        o.onEditOpen = std::move(options.onEditOpen);
        o.onMenuTap = std::move(options.onMenuTap);
        auto *ctrl = new MyListWidgetCtrl<T>(store, std::move(o), parent);
        ctrl->init();
        return ctrl;
    }

    // The draws of the play control in Rand mode: uniform over [0, bound); the program's shared
    // generator by default (tests put a scripted one in its place).
    static std::function<quint32(quint32)> &randomSource();
    // The playing song's sid; -1 without a play queue.
    static qint64 playingSid();
    static const MyLogger &mylog();

signals:
    void playlistChanged();
    void addMusicChanged();

protected:
    void initFunction() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<AsyncFn> onAddTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;

    // Defaults a subclass may give the song-menu removal and the last say over the song menu.
    virtual ItemRemoveFn onItemRemoveDoDefault() { return {}; }
    virtual ItemMenuFn onItemMenuTapDefault() { return {}; }

    ItemRemoveFn use_onItemRemoveDo;
    ItemMenuFn use_onItemMenuTap;
    std::optional<MyListCtrlBtn_c<ItemEditFn>> use_onItemEdit;
    std::optional<MyListCtrlBtn_c<AsyncFn>> use_onAddMusicTap;

private:
    // The checked songs in the order they were checked.
    QList<SongEntity_c> checkedSongs() const;
    // Opens edit mode (with a backup) when it is closed.
    void ensureEditing();
    QCoro::Task<> playRow(SongEntity_c song);
    QCoro::Task<> editItem(int index);
    static MyListCtrlBase::MenuFn fixedListMenu(QPointer<PlaylistSongs> self);

    PlaylistRef m_playlist;
    Options m_songOptions;
    bool m_addMusicBusy = false;
};
