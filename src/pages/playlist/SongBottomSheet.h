#pragma once

#include "MyListBaseStore.h"
#include "MyLogger.h"
#include "MyObj_c.h"
#include "MySongListItem.h"
#include "PlaylistEntity.h"
#include "PlaylistSongsTypes.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SongSearchSheet;
class SongSelectCtrl;

// One row of the add-music sheet.
struct AddMusicRow_c {
    QString id;         // "local", "cloud", "webdav", "biliVideos", "biliMulti", "biliStar", "biliUp", "custom"
    QString title;
    QString subtitle;
    QString icon;
    bool picture = false;   // a multi-colour picture; otherwise a tinted icon
    bool operator==(const AddMusicRow_c &) const = default;
};

// The views of the song sheets, so that the operations below can be driven without a window. The
// program's (SongSheetQmlUi) opens the QML sheets of components/playlist; tests install a fake.
class SongSheetUi_i {
public:
    virtual ~SongSheetUi_i() = default;
    // The pick-a-playlist sheet titled `title` (PlayListsDetail::showSelectPlaylist) whose header is
    // the copy's row "按音源去重" with a switch over `dedup`; the chosen playlist, or nothing.
    virtual QCoro::Task<std::optional<PlaylistEntity_c>> pickPlaylist(QString title, std::shared_ptr<MyObj_c<bool>> dedup) = 0;
    // The sort sheet "排序" starting at (order, key); the confirmed (key, order), or nothing.
    virtual QCoro::Task<std::optional<std::pair<int, int>>> sortSongs(int order, int key) = 0;
    // The search sheet "搜索歌曲" over `search` (kept alive by the caller until it completes).
    virtual QCoro::Task<> searchSongs(SongSearchSheet *search) = 0;
    // The local-song picker "选择本地歌曲" over `select`; completes when it closes (the result
    // is the ctrl's).
    virtual QCoro::Task<> selectLocalSong(SongSelectCtrl *select) = 0;
    // The add-music sheet "添加歌曲": the chosen row's id, or nothing.
    virtual QCoro::Task<std::optional<QString>> addMusicMenu(QList<AddMusicRow_c> rows) = 0;
    // The loading toast and its success or error end.
    virtual void loading(const QString &text) = 0;
    virtual void success(const QString &text) = 0;
    virtual void error(const QString &text) = 0;

    static SongSheetUi_i *instance();
    // Installs `ui` (not owned); nullptr goes back to the program's.
    static void setInstance(SongSheetUi_i *ui);
};

// The pickers of the other libraries the add-music sheet imports from: the music cloud's
// (PluginBottomSheet::showSelectMusicCloudSong) and WebDAV's (WebdavBottomSheet::showSelectPopup).
// The program installs them at start (MyApp); while one is not installed its row imports nothing.
struct SongPickers_c {
    // Several songs, the dedup switch shown over `dedup` (written on confirm), the load-info
    // switch hidden; the chosen songs, or nothing.
    using CloudPicker = std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>(std::shared_ptr<MyObj_c<bool>> dedup)>;
    // Several files, the dedup switch shown over `dedup`; the song records of the chosen files
    // (those without one passed over), or nothing.
    using WebdavPicker = CloudPicker;
    static CloudPicker &musicCloud();
    static WebdavPicker &webdav();
};

// The named options of the local-song picker (showSelectLocalSong).
struct SongSelectOptions_c {
    bool multiple = false;              // several songs may be chosen
    bool enableCheckDoDedup = false;    // the row "按音源去重"
    bool enableCheckLoadInfo = true;    // the row "导入选择的歌曲信息到新歌曲"
    std::shared_ptr<MyObj_c<bool>> reDoDedup;      // start value; the final one on confirm
    std::shared_ptr<MyObj_c<bool>> reDoLoadInfo;   // start value; the final one on confirm
    QList<SongEntity_c> startSongs;     // chosen when the picker opens
};

// The song sheets: operations over song lists that open bottom sheets. A holder of statics.
//
//   showAppendSongToList  copies songs into a playlist the user picks
//   showSortSongs         the sort sheet; the caller's callback sorts
//   showSearchSongs       one playlist's songs filtered by a keyword, shown in the sheet
//   autoSave              runs an edit of a kit list and saves it at once when the list was not
//                         being edited
//   showSelectLocalSong   the local-song picker
//   menuEvent_lead…       the add-music sheet's picker imports into a song list
class SongBottomSheet {
public:
    static const MyLogger &mylog();

    // Picks a playlist (title "(n)添加到...", the dedup row starting on) and copies the songs to
    // it with appendSongsTo. False, with nothing shown, when no playlist was chosen.
    static QCoro::Task<bool> showAppendSongToList(QList<SongEntity_c> songs);
    // Copies the songs to the front of `target` (dedup: songs whose sources the target already
    // holds are skipped) under the loading toast "正在复制...", and ends it with
    // "[去重]成功添加n首" or "添加失败". `target` is the pick sheet's copy of a playlist the
    // program holds: the held playlist takes the songs only once they are written or sent.
    //   local (type 101)   its songs loaded when not held, prepended, written to the database; a
    //                      playlist whose songs cannot be read stays as it was ("添加失败"), one
    //                      without a song row counts as empty
    //   own on the service its songs loaded when not held (none: "添加失败"), prepended, sent
    //   any other          "不可以选择这个歌单", then "添加失败"
    static QCoro::Task<bool> appendSongsTo(QList<SongEntity_c> songs, PlaylistEntity_c target, bool dedup);
    // The sort sheet starting at (order, key); a confirmed choice goes to onChosen (which sorts),
    // after the sheet closed.
    static QCoro::Task<> showSortSongs(std::function<void(int key, int order)> onChosen, int order = 0, int key = 0);
    // The search sheet over the playlist: `builder` makes the list it shows over the sheet's
    // store (made once).
    using SearchListBuilder = std::function<QObject *(MySongListStore *store, QObject *parent)>;
    static QCoro::Task<> showSearchSongs(SearchListBuilder builder, PlaylistRef playlist);
    // Notes whether the store is editing, awaits the action (R), then: the store marked changed
    // or R true — saves at once (marking it changed) when it was not editing before, else leaves
    // it to the user; otherwise, when it was not editing before, its cancel action ends edit mode.
    // Answers R.
    static QCoro::Task<bool> autoSave(MyListBaseStore *store, std::function<QCoro::Task<bool>()> action);

    // The local-song picker; the chosen songs (in the order chosen) after " 确定 ", nothing otherwise.
    static QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectLocalSong(SongSelectOptions_c options);

    // The actions of the add-music sheet's rows besides "local", "cloud", "webdav" and "custom"
    // (the Bilibili imports register theirs under their row's id); each imports into the store
    // and answers whether songs were added. A row without an action imports nothing.
    using AddMusicAction = std::function<QCoro::Task<bool>(MySongListStore *store)>;
    static QHash<QString, AddMusicAction> &addMusicActions();
    // The rows of the add-music sheet for the plugin switches, in their order.
    static QList<AddMusicRow_c> addMusicRows(bool enableBili, bool enableMusicCloud, bool enableWebdav);
    // The picker imports: the chosen songs prepended to the store's list (edit mode opened with a
    // backup when closed), toast "[去重]成功添加n首歌曲", the list marked changed and scrolled to its
    // first row. False (nothing changed) when the picker gave nothing.
    static QCoro::Task<bool> menuEvent_leadLocalSongs(MySongListStore *store);
    static QCoro::Task<bool> menuEvent_leadMusicCloudSongs(MySongListStore *store);
    static QCoro::Task<bool> menuEvent_leadWebdavSongs(MySongListStore *store);
    // The import step of the three: the songs prepended into the store.
    static bool leadSongs(MySongListStore *store, const QList<SongEntity_c> &songs, bool dedup);
};
