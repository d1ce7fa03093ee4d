#pragma once

#include "MyDirListCtrl.h"
#include "MyQmlTask.h"
#include "MyWebdavClient_c.h"
#include "WebdavEntity.h"

#include <QPointer>

class PlaylistStore;
class WebdavSelection;

// The folder browser of one WebDAV connection (WebdavFolderList.qml): one folder of the share at
// a time; a folder's audio files become songs (type 110), enriched by the folder's song-info
// file; a tapped song plays with the folder's songs as a temporary playlist (pid 104, type 101).
//
// Paths are the share's paths as text (decoded once from the listing): a folder's path ends in
// "/", the root's is "/". A listed folder keeps its entries (children) and songs in its entry for
// the life of the view; entering it again shows them without a request; a refresh lists again.
//
// A listing makes its songs, its sort and its merge with the song-info file on a worker: a
// folder of thousands of files does not hold the window.
//
// The song-info file is trusted only for the file it names: an entry's artist, cover, lyric and
// audio sources go to a listed file only when the entry's first audio source names that file's
// path on this connection. A file without such an entry plays its own path.
//
// Modes (set before the view is complete):
//   Browse  the page "/webdav/folders": taps enter folders and play songs, the mark and the
//           locate button follow the playing song, the menu ("创建文件夹", "搜索", "添加到歌单",
//           "帮助", "下载"), the row menu, pull-to-refresh, removal on the server
//   Search  the list of the sheet "搜索歌曲": as Browse; its removal deletes its own ticked
//           entries and reloads the list it was opened from (`origin`)
//   Pick    the file sheet of the picker: a song tap selects it (WebdavSelection), files that are
//           no songs say "请选择歌曲文件", the mark and the locate button follow the selection
//   Picked  the sheet "已选择的歌曲": the selection itself, always in edit mode; removal (and
//           each row's button) takes entries out of the selection; no save, cancel or refresh
class WebdavFolderListCtrl : public MyDirListCtrl {
    Q_OBJECT
    Q_PROPERTY(QVariant webdav READ webdavValue WRITE setWebdavValue NOTIFY optionsChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY optionsChanged)
    Q_PROPERTY(WebdavSelection *selection READ selection WRITE setSelection NOTIFY optionsChanged)
    Q_PROPERTY(WebdavFolderListCtrl *origin READ origin WRITE setOrigin NOTIFY optionsChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY folderChanged)

public:
    enum Mode { Browse, Search, Pick, Picked };
    Q_ENUM(Mode)

    explicit WebdavFolderListCtrl(QObject *parent = nullptr);

    const WebdavEntity_c &webdav() const { return m_webdav; }
    void setWebdav(const WebdavEntity_c &w);
    QVariant webdavValue() const { return QVariant::fromValue(m_webdav); }
    void setWebdavValue(const QVariant &value);
    int mode() const { return m_mode; }
    void setMode(int mode);
    WebdavSelection *selection() const { return m_selection; }
    void setSelection(WebdavSelection *selection);
    WebdavFolderListCtrl *origin() const { return m_origin; }
    void setOrigin(WebdavFolderListCtrl *origin);
    QString currentPath() { return dirs().currentPath(); }

    // The root of a share: path "/", name "根目录", a folder not listed yet.
    static MyDirEntity_c rootEntity();
    Q_INVOKABLE static QVariant newRoot() { return QVariant::fromValue(rootEntity()); }
    // A root made of what the store shows (the selected-songs sheet has no folder of its own).
    Q_INVOKABLE QVariant rootOfStore();

    // Lists the folder into the entry (its children sorted, its songs in the server's order);
    // false when the listing failed (toast "加载文件列表失败"; the entry keeps what it had).
    static QCoro::Task<bool> loadDir(MyWebdavClientPtr client, MyDirEntity_c entry, WebdavEntity_c connection);

    // The page's start (also the picker's file sheet): the playing-song watcher, the placeholder,
    // the client (none: toast "webdav连接失败", an empty list), the root's listing shown.
    Q_INVOKABLE void pageStart();
    QCoro::Task<> pageStartTask();
    // The shown folder listed again (pull-to-refresh, after creating, renaming, uploading).
    QCoro::Task<bool> defOnReflush();
    Q_INVOKABLE MyQmlTask reloadFolder();
    // Deletes the entries of those rows on the server (last first), then reloads; false when a
    // deletion failed ("webdav文件删除失败").
    QCoro::Task<bool> defOnRemoveDo(QList<int> rows);
    // The row menu's "删除": defOnRemoveDo of one row; on success the ticks follow.
    Q_INVOKABLE MyQmlTask removeRow(int index);
    // The row menu's "重命名" and the menu's "创建文件夹": the text-input page, whose confirm
    // does the work.
    Q_INVOKABLE void renameTap(int index);
    Q_INVOKABLE void makeFolderTap();
    QCoro::Task<bool> makeFolder(QString name);
    QCoro::Task<bool> renameEntry(MyDirEntity_c entry, QString newName);
    // The row menu's "详情": {ok, name, path, size, type, created, modified} of the server's
    // answer; {ok: false} after the toast "文件信息读取失败".
    Q_INVOKABLE MyQmlTask details(int index);
    // The row menu's "下载": edit mode on; the ticked rows' songs to the download queue.
    Q_INVOKABLE void downloadTicked();
    // "添加到歌单" of the menu (ticked songs) and of a row (its song alone): appendSongsRequested.
    Q_INVOKABLE void addToPlaylistTap();
    Q_INVOKABLE void appendRowSong(int index);
    // Pick: " 全选 ": the selection becomes every song file shown, in display order.
    Q_INVOKABLE void selectAllShown();
    // Picked: the row's button takes the entry out of the selection.
    Q_INVOKABLE void unpickRow(int index);
    // Search: shows the shown folder's entries again (after the origin's reload).
    Q_INVOKABLE void showFolder();
    Q_INVOKABLE QVariant currentFolder() { return QVariant::fromValue(dirs().current()); }

signals:
    void appendSongsRequested(const QVariantList &songs);
    void searchRequested();
    void helpRequested();
    // Picked: the selection changed here; the file sheet redraws.
    void selectionEdited();

protected:
    void initFunction() override;
    std::function<QString()> folderPathBuilderFun() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;
    CtrlBtn<EditFn> onEditCancelFun() override;

private:
    template <typename F, typename V>
    void setOption(F &field, V value);
    qint64 playingSid() const;
    void defOnItemTap(const MyDirEntity_c &entry);
    void pickTap(const MyDirEntity_c &entry);
    QCoro::Task<> enterAndLoad(MyDirEntity_c entry);
    QCoro::Task<> playEntry(MyDirEntity_c entry);
    QCoro::Task<MyWebdavClientPtr> client();

    WebdavEntity_c m_webdav;
    int m_mode = Browse;
    QPointer<WebdavSelection> m_selection;
    QPointer<WebdavFolderListCtrl> m_origin;
    QPointer<PlaylistStore> m_queue;
};

// The state of one call of the picker (WebdavBottomSheet.showSelectPopup): its options, the
// deduplication switch, the confirmed flag and the selection, chosen entries by path in the order
// they were chosen.
class WebdavSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool multiple MEMBER multiple CONSTANT)              // enableMulit
    Q_PROPERTY(bool checkDoDedup MEMBER checkDoDedup CONSTANT)      // enableCheckDoDedup
    Q_PROPERTY(bool dedup MEMBER dedup NOTIFY dedupChanged)
    Q_PROPERTY(bool confirmed MEMBER confirmed NOTIFY changed)

public:
    using QObject::QObject;
    bool multiple = false;
    bool checkDoDedup = false;
    bool dedup = false;
    bool confirmed = false;

    int count() const { return int(m_order.size()); }
    bool contains(const QString &path) const { return m_entries.contains(path); }
    QList<MyDirEntity_c> entries() const;
    Q_INVOKABLE QVariantList entryList() const;
    void add(const MyDirEntity_c &entry);   // at the end; an entry already chosen moves there
    void remove(const QString &path);
    Q_INVOKABLE void clear();
    // A folder holding the chosen entries in selection order (the root of Picked's list).
    Q_INVOKABLE QVariant root() const;

signals:
    void changed();
    void dedupChanged();

private:
    QStringList m_order;
    QHash<QString, MyDirEntity_c> m_entries;
};
