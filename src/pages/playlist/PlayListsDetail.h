#pragma once

#include "MyListCtrl.h"
#include "MyLogger.h"
#include "MyObj_c.h"
#include "MyQmlTask.h"
#include "PlaylistEntity.h"

#include <QMetaType>
#include <QPointer>

#include <memory>
#include <optional>

// A playlist as a row of a playlist list shows it in QML (the row's "item").
struct MyPlaylistListItem_c {
    Q_GADGET
    Q_PROPERTY(qint64 pid READ pid CONSTANT)
    Q_PROPERTY(qint64 uid READ uid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(qint64 state READ state CONSTANT)
    Q_PROPERTY(qint64 access READ access CONSTANT)
    Q_PROPERTY(qint64 type READ type CONSTANT)
    Q_PROPERTY(qint64 songNum READ songNum CONSTANT)
    Q_PROPERTY(qint64 listen READ listen CONSTANT)
    Q_PROPERTY(bool isstar READ isstar CONSTANT)
    Q_PROPERTY(QString depict READ depict CONSTANT)

public:
    PlaylistEntity_c playlist;

    qint64 pid() const { return playlist.pid; }
    qint64 uid() const { return playlist.uid; }
    // "[歌单走丢了~]" for a playlist that is no longer available (state not 200).
    QString name() const;
    // The cover's reference: the playlist's own while available, else the picture
    // "images/music_disable.png"; "" for none.
    QString icon() const;
    qint64 state() const { return playlist.state; }
    qint64 access() const { return playlist.access; }
    qint64 type() const { return playlist.type; }
    qint64 songNum() const { return playlist.song_num; }
    qint64 listen() const { return playlist.listen; }
    bool isstar() const { return playlist.isstar; }
    QString depict() const { return playlist.depict; }
};

Q_DECLARE_METATYPE(MyPlaylistListItem_c)

template <>
struct MyListItemTraits<PlaylistEntity_c> {
    static QVariant item(const PlaylistEntity_c &value) { return QVariant::fromValue(MyPlaylistListItem_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const PlaylistEntity_c &, int) { return {}; }
};

using MyPlaylistListStore = MyListStore<PlaylistEntity_c>;

// The named options of a playlist list (PlayListsDetail). Of the kit's options onReflush,
// onPositionTap, onAddTap, onRemoveDoItemTip and showBtnTipCount are fixed and not read.
struct PlayListsDetailOptions_c : MyListWidgetOptions_c<PlaylistEntity_c> {
    using AsyncFn = MyListCtrlBase::AsyncFn;
    using ItemEditFn = std::function<QCoro::Task<bool>(PlaylistEntity_c playlist, int index)>;
    using ItemRemoveFn = std::function<QCoro::Task<bool>(MyPlaylistListStore *store, PlaylistEntity_c playlist, int index)>;

    QString key;              // "Local", "Mine", "Star" for the manager and the pick sheet
    bool showAccess = false;  // the access tag in each row
    std::optional<MyListCtrlBtn_c<AsyncFn>> onAddListTap;
    std::optional<MyListCtrlBtn_c<ItemEditFn>> onItemEdit;
    ItemRemoveFn onItemRemoveDo;
};

// The list view of playlists (PlayListsDetail.qml draws it): the kit's full list of
// PlaylistEntity_c with a cover, the name, the song count, the access tag (showAccess) and the pid
// in each row. One view serves the three groups of the music tab's manager, the pick-a-playlist
// sheet and the search page's playlists.
//
// Defaults: a tap opens the playlist's songs page under the access rules (playlist_onItemTap);
// the mark is on the current playlist; the focus control scrolls to it; the removal question names
// each playlist. Row actions outside edit mode: another user's playlist (not local) has a star
// (tapStar); an own or local one a menu (openItemMenu: "修改信息", "删除").
//
// The statics carry what each group does (Mine: the created playlists of the service, Star: the
// starred ones, Local: the local playlists), so that one view serves all three.
class PlayListsDetail : public MyListWidgetCtrl<PlaylistEntity_c> {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool showAccess READ showAccess CONSTANT)
    Q_PROPERTY(int addListState READ addListState NOTIFY addListChanged)
    Q_PROPERTY(bool addListBusy READ addListBusy NOTIFY addListChanged)

public:
    using Options = PlayListsDetailOptions_c;
    using ItemEditFn = Options::ItemEditFn;
    using ItemRemoveFn = Options::ItemRemoveFn;
    // What a row offers outside edit mode.
    enum class RowAction { None, Star, Menu };
    Q_ENUM(RowAction)

    PlayListsDetail(MyPlaylistListStore *store, Options options = Options(), QObject *parent = nullptr);

    static const MyLogger &mylog();

    QString key() const { return m_listOptions.key; }
    bool showAccess() const { return m_listOptions.showAccess; }
    int addListState() const { return int(use_onAddListTap.state); }
    bool addListBusy() const { return m_addListBusy; }

    // Another user's (or, signed out, any) playlist of the service has a star; one's own or a
    // local playlist a menu; none in edit mode.
    static RowAction rowAction(const PlaylistEntity_c &playlist, bool editing);
    Q_INVOKABLE int rowActionOf(int index) const;

    QCoro::Task<bool> addListTap();
    Q_INVOKABLE MyQmlTask tapAddList() { return addListTap(); }
    // The star: starred → un-starred (the starred playlists reloaded), else starred; then each
    // item's star from the starred map, and a redraw.
    QCoro::Task<bool> starTap(int index);
    Q_INVOKABLE MyQmlTask tapStar(int index) { return starTap(index); }
    // The row menu titled with the playlist's name; false without rows.
    MenuRows itemMenuRows(int index);
    Q_INVOKABLE bool openItemMenu(int index);
    QCoro::Task<bool> removeItem(int index);

    // ---- statics -------------------------------------------------------------------------------
    // Redraws a playlist list's store on every change of the current playlist and of the user.
    static void initControllerWorker(MyListBaseStore *store);
    // The texts of the small tags: song count (formatNumStr), listen count (none for a negative
    // count), access ("公开", "保护", "私密"; none for another value).
    static QString songNumText(qint64 count);
    static std::optional<QString> listenNumText(qint64 count);
    static std::optional<QString> accessText(qint64 access);
    // Opens a playlist under the access rules: nothing while `store` edits; "不允许访问该歌单内容"
    // for one no longer available; the songs page for one's own or a non-private one; else the
    // dialog "拒绝访问". The page gets the playlist (a copy the page shares with its list).
    static void playlist_onItemTap(MyListBaseStore *store, const PlaylistEntity_c &playlist);
    // Create (Mine, Local: the form "/playlist/addlist"; Star: false); on true the store shows the
    // group's playlists and edit mode ends through the kit's own save.
    static QCoro::Task<bool> createdPlaylist_onAddTap(MyPlaylistListStore *store, PlayListContentType_e group);
    // Deletes (Mine, Local) or un-stars (Star) the playlists at `indices`, the last first; the
    // store then shows the group's playlists, with no checks left. Answers false.
    static QCoro::Task<bool> playlist_onRemoveTap(PlayListContentType_e group, MyPlaylistListStore *store, QList<int> indices);
    // The new order of a group (the pids in list order): sent (Mine, Star; reloaded on success) or
    // stored (Local); answers the send's success (true for Local).
    static QCoro::Task<bool> playlist_onEditSave(PlayListContentType_e group, QList<PlaylistEntity_c> playlists);
    // Reloads the created / starred playlists into the store; the load's success.
    static QCoro::Task<bool> createdPlaylist_onReflush(MyPlaylistListStore *store);
    static QCoro::Task<bool> starPlaylist_onReflush(MyPlaylistListStore *store);
    // The playlist form "/playlist/editlist": a result notifies the playlist store; answers
    // whether there was one.
    static QCoro::Task<bool> createdPlaylist_onItemEdit(PlaylistEntity_c playlist, int index);
    // The group's playlists as the playlist store holds them.
    static QList<PlaylistEntity_c> groupLists(PlayListContentType_e group);
    // The pick-a-playlist sheet titled `title`, with the copy's dedup row when `dedup` is given;
    // the chosen playlist, or nothing.
    static QCoro::Task<std::optional<PlaylistEntity_c>> showSelectPlaylist(std::shared_ptr<MyObj_c<bool>> dedup, QString title);

signals:
    void addListChanged();

protected:
    void initFunction() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<AsyncFn> onAddTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;

    MyListCtrlBtn_c<AsyncFn> use_onAddListTap;
    ItemRemoveFn use_onItemRemoveDo;

private:
    Options m_listOptions;
    bool m_addListBusy = false;
};
