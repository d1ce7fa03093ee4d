#pragma once

#include "MusicCloudEntity.h"
#include "MyListCtrl.h"
#include "MyListStore.h"

#include <QMetaType>
#include <QPointer>

class PlaylistStore;

// A row of the music-cloud list as QML shows it (the row's "item").
struct MusicCloudListRow_c {
    Q_GADGET
    Q_PROPERTY(bool isFile READ isFile CONSTANT)
    Q_PROPERTY(bool hasRecord READ hasRecord CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc CONSTANT)
    Q_PROPERTY(QString fileNameId READ fileNameId CONSTANT)

public:
    MusicCloudListItem_c row;

    bool isFile() const { return row.type == MusicCloudListItemType_e::FileItem; }
    // A file row with its file, or a folder row with its folder.
    bool hasRecord() const { return isFile() ? row.file.has_value() : row.dir.has_value(); }
    // The song name of a file, the name of a folder; "" without the record.
    QString name() const;
    QString artist() const { return row.file ? row.file->info.artist : QString(); }
    // The cover's value ("" when the file has none).
    QString coverSrc() const { return row.file ? row.file->icon.src : QString(); }
    QString fileNameId() const { return row.file ? row.file->fileNameId : QString(); }
};
Q_DECLARE_METATYPE(MusicCloudListRow_c)

template <>
struct MyListItemTraits<MusicCloudListItem_c> {
    static QVariant item(const MusicCloudListItem_c &value) { return QVariant::fromValue(MusicCloudListRow_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const MusicCloudListItem_c &, int) { return {}; }
};

// The store of a music-cloud list. Context "myid": the name of the playing cloud file, or none.
class MusicCloudListStore : public MyListStore<MusicCloudListItem_c> {
    Q_OBJECT
public:
    explicit MusicCloudListStore(QList<MusicCloudListItem_c> list = {}, Options options = Options(), QObject *parent = nullptr)
        : MyListStore<MusicCloudListItem_c>(std::move(list), std::move(options), parent)
    {
    }
    explicit MusicCloudListStore(QObject *parent) : MusicCloudListStore({}, Options(), parent) {}
};

// The music-cloud list: one row per file of the user's root folder, over the list kit.
//
//   rows          picture and texts drawn by QML from MusicCloudListRow_c; the playing cloud file
//                 is drawn selected (context "myid" of the store, flushContext_myid)
//   tap           plays the file's song within the current playlist (the playlist unchanged)
//   control bar   its own count tag ("2/5" with ticked rows in edit mode), the upload button
//                 (enableUpload, outside edit mode)
//   refresh       reads the root folder again; its rows replace these only when it could be read
//   menu          "搜索", with enableAddToOther "添加到其他歌单" and "添加到播放列表", "下载",
//                 then the kit's rows
//   row action    in edit mode on a file row: "修改信息" (the song editor page; its answer
//                 replaces the row until the edit is saved or cancelled) and "下载"
//
// The owner gives the remove and save handlers (the page) or the selection hooks (the sheets) as
// options; absent ones take the defaults above.
class MusicCloudListCtrl : public MyListWidgetCtrl<MusicCloudListItem_c> {
    Q_OBJECT
    Q_PROPERTY(bool enableUpload READ enableUpload WRITE setEnableUpload NOTIFY optionsChanged)
    Q_PROPERTY(bool enableAddToOther READ enableAddToOther WRITE setEnableAddToOther NOTIFY optionsChanged)
    Q_PROPERTY(QString cloudCountText READ cloudCountText NOTIFY cloudCountChanged)

public:
    explicit MusicCloudListCtrl(QObject *parent = nullptr);
    MusicCloudListCtrl(MusicCloudListStore *store, Options options, QObject *parent = nullptr);

    bool enableUpload() const { return m_enableUpload; }
    void setEnableUpload(bool on);
    bool enableAddToOther() const { return m_enableAddToOther; }
    void setEnableAddToOther(bool on);

    // The count tag: in edit mode with ticked rows "ticked/rows", else the number of rows.
    QString cloudCountText() const;
    static QString countTextOf(bool editing, int ticked, int rows);

    // Context "myid" := the first audio source's value of the playing song when it is a cloud
    // file (kind MyId), else none.
    static void flushContext_myid(MyListBaseStore *store);
    // Starts the store's playing mark: flushContext_myid now and on every change of the song.
    static void watchPlayingFile(MyListBaseStore *store);
    // The rows that match `text` (all for an empty text): a file by its song name or artist, a
    // folder by its name; "a matches b" when, in lower case, either contains the other.
    static QList<MusicCloudListItem_c> searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text,
                                                   const std::function<void(const QList<MusicCloudListItem_c> &)> &result = {});
    static bool textMatches(const QString &a, const QString &b);

    // "搜索": the rows the search sheet starts from (the list's rows now).
    Q_INVOKABLE QVariantList searchRows() const;
    // The upload of local songs (see MusicCloudUploadFlow): the songs picked by the local-song
    // picker go into the upload queue; its sheet opens.
    Q_INVOKABLE MyQmlTask upload();
    // The row action "修改信息": the editor page with the row's file; an edited file replaces the
    // row and marks the edit changed.
    Q_INVOKABLE MyQmlTask editRow(int index);
    QCoro::Task<> editRowDo(int index);
    // The row action "下载": the row's song alone into the download queue.
    Q_INVOKABLE bool downloadRow(int index);

    // The menu's actions.
    void downloadTap();
    void addToPlaylistTap();
    QCoro::Task<> addToOtherTap();

    // The songs of the ticked rows (file rows with a file), in the order of the ticked list.
    QList<SongEntity_c> checkedSongs() const;

signals:
    void optionsChanged();
    void cloudCountChanged();
    // "搜索": the view opens the search sheet over searchRows().
    void searchRequested();

protected:
    void initFunction() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;

private:
    MusicCloudListStore *cloudStore() const { return static_cast<MusicCloudListStore *>(store()); }

    bool m_enableUpload = true;
    bool m_enableAddToOther = true;
};

// The sheet "搜索歌曲" of a music-cloud list: the rows the list showed when the sheet opened, a
// result list over them (upload off, the opening list's selection hooks) and the search.
class MusicCloudSearchCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(MusicCloudListCtrl *origin READ origin WRITE setOrigin NOTIFY resultsChanged)
    Q_PROPERTY(MusicCloudListCtrl *results READ results NOTIFY resultsChanged)

public:
    explicit MusicCloudSearchCtrl(QObject *parent = nullptr) : QObject(parent) {}
    ~MusicCloudSearchCtrl() override;

    MusicCloudListCtrl *origin() const { return m_origin; }
    // Set once: takes the list's rows and builds the result list.
    void setOrigin(MusicCloudListCtrl *origin);
    MusicCloudListCtrl *results() const { return m_results.get(); }

    // The rows given at the start that match `text` (MusicCloudListCtrl::searchSongs) become the
    // result rows.
    Q_INVOKABLE void search(const QString &text);

signals:
    void resultsChanged();

private:
    QPointer<MusicCloudListCtrl> m_origin;
    QList<MusicCloudListItem_c> m_rows;
    std::unique_ptr<MusicCloudListStore> m_store;
    std::unique_ptr<MusicCloudListCtrl> m_results;
};
