#pragma once

#include "BiliImport.h"
#include "MyNetTypes.h"

#include <QMetaType>

#include <functional>

// A favourite folder or an uploader's collection as a row of the outer lists: its title, the
// second line (the folder's intro, the collection's id) and the count its tag shows.
struct BiliFolderListItem_c {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(qint64 count MEMBER count CONSTANT)
public:
    QString title;
    QString subtitle;
    qint64 count = 0;
};
Q_DECLARE_METATYPE(BiliFolderListItem_c)

template <>
struct MyListItemTraits<BiliStarFolderEntity_c> {
    static QVariant item(const BiliStarFolderEntity_c &f) { return QVariant::fromValue(BiliFolderListItem_c{f.title, f.intro, f.mediaCount}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const BiliStarFolderEntity_c &, int) { return {}; }
};

template <>
struct MyListItemTraits<BiliUpFolderEntity_c> {
    static QVariant item(const BiliUpFolderEntity_c &f)
    {
        return QVariant::fromValue(BiliFolderListItem_c{f.name, QString::number(f.id), f.total});
    }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const BiliUpFolderEntity_c &, int) { return {}; }
};

using BiliStarFolderListStore = MyListStore<BiliStarFolderEntity_c>;
using BiliUpFolderListStore = MyListStore<BiliUpFolderEntity_c>;

// The video sheet of a favourite folder ("导入Bili收藏夹") or of an uploader ("导入B站UP的视频"):
// its list of entries (ticked once loaded), the folder's header, the switches "忽略失效的歌曲"
// (favourites only) and "按音源去重", and the import of the ticked rows from the last to the
// first (rows of state 9 skipped while ignoring the invalid ones).
class BiliVideoSheetCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by an import sheet")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QObject *list READ listObject CONSTANT)
    Q_PROPERTY(bool isStar READ isStar CONSTANT)
    Q_PROPERTY(bool dedup MEMBER m_dedup NOTIFY changed)
    Q_PROPERTY(bool ignoreInvalid MEMBER m_ignoreInvalid NOTIFY changed)
    Q_PROPERTY(QString folderTitle READ folderTitle NOTIFY changed)
    Q_PROPERTY(QString folderIntro READ folderIntro NOTIFY changed)
    Q_PROPERTY(qint64 folderCount READ folderCount NOTIFY changed)

public:
    // The loader fills the list (nothing: it could not); it may change the header through
    // setFolder first.
    using Loader = std::function<QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>>(BiliVideoSheetCtrl *sheet)>;

    BiliVideoSheetCtrl(MySongListStore *target, bool isStar, Loader loader, QObject *parent = nullptr);
    ~BiliVideoSheetCtrl() override;

    QString title() const { return m_isStar ? QStringLiteral("导入Bili收藏夹") : QStringLiteral("导入B站UP的视频"); }
    QObject *listObject() const { return m_list; }
    BiliVideoListStore *entries() const { return m_entries.get(); }
    bool isStar() const { return m_isStar; }
    bool dedup() const { return m_dedup; }
    void setDedup(bool on) { m_dedup = on; emit changed(); }
    bool ignoreInvalid() const { return m_ignoreInvalid; }
    void setIgnoreInvalid(bool on) { m_ignoreInvalid = on; emit changed(); }
    QString folderTitle() const { return m_folder.title; }
    QString folderIntro() const { return m_folder.intro; }
    qint64 folderCount() const { return m_folder.mediaCount; }
    void setFolder(BiliStarFolderEntity_c folder) { m_folder = std::move(folder); emit changed(); }
    bool result() const { return m_result; }

    // The load (started before the sheet shows; once): a later call waits for it to end.
    Q_INVOKABLE MyQmlTask start() { return load(); }
    QCoro::Task<> load();
    Q_INVOKABLE bool importTicked();
    // The sheet has closed: its loader sends no further request (so does deleting the sheet).
    Q_INVOKABLE void closed();
    // Cancelled once the sheet closes; the loaders hand it to their readers.
    std::shared_ptr<MyCancelToken_c> cancelToken() const { return m_cancel; }

    // The loaders of the flows.
    static Loader starLoader(BiliStarFolderEntity_c folder);
    static Loader uploadsLoader(qint64 mid);
    static Loader collectionLoader(BiliUpFolderEntity_c folder);

signals:
    void changed();
    void loadFinished();

private:
    QPointer<MySongListStore> m_target;
    bool m_isStar;
    Loader m_loader;
    std::unique_ptr<BiliVideoListStore> m_entries;
    BiliImportListCtrl *m_list;
    BiliStarFolderEntity_c m_folder;
    bool m_dedup = true;
    bool m_ignoreInvalid = true;
    bool m_result = false;
    bool m_closed = false;
    bool m_started = false;
    bool m_loaded = false;
    std::shared_ptr<MyCancelToken_c> m_cancel = std::make_shared<MyCancelToken_c>();
};

// Where the import sheets show: the program's opens the QML sheets; tests script them. Each call
// completes when its sheet closes.
class BiliImportUi_i {
public:
    virtual ~BiliImportUi_i() = default;
    virtual QCoro::Task<> videos(BiliVideosImportCtrl *sheet) = 0;
    // The text page "导入多首Bili歌曲": the confirmed text, or nothing.
    virtual QCoro::Task<std::optional<QString>> multiText() = 0;
    virtual QCoro::Task<> multi(BiliMultiImportCtrl *sheet) = 0;
    virtual QCoro::Task<> star(class BiliStarImportCtrl *sheet) = 0;
    virtual QCoro::Task<> up(class BiliUpImportCtrl *sheet) = 0;
    virtual QCoro::Task<> videoSheet(BiliVideoSheetCtrl *sheet) = 0;

    static BiliImportUi_i *instance();
    static void setInstance(BiliImportUi_i *ui);   // not owned; nullptr: the program's
};

// What the two outer sheets share: the id input, the list of folders (a tap opens the row's video
// sheet, not waited for, and the outer sheet stays), the result (that of the latest video sheet
// opened from the input; when it imported, closeRequested closes the outer sheet).
class BiliOuterImportCtrl : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(MyTextHolder *input READ input CONSTANT)
    Q_PROPERTY(QObject *list READ listObject CONSTANT)

public:
    MyTextHolder *input() const { return m_input; }
    QObject *listObject() const { return m_list; }
    bool result() const { return m_result; }

    Q_INVOKABLE MyQmlTask lookup() { return lookupTask(); }
    virtual QCoro::Task<> lookupTask() = 0;
    Q_INVOKABLE MyQmlTask openRow(int index) { return openRowTask(index); }
    virtual QCoro::Task<> openRowTask(int index) = 0;
    Q_INVOKABLE void closed() { m_closed = true; }

signals:
    void changed();
    void closeRequested();

protected:
    explicit BiliOuterImportCtrl(MySongListStore *target, QObject *parent = nullptr);
    // The video sheet of the input: its result becomes this sheet's.
    QCoro::Task<> openFromInput(bool isStar, BiliVideoSheetCtrl::Loader loader);
    // The uid of the input ("请输入正确的bili用户uid" without one), written back.
    std::optional<qint64> inputUid();

    QPointer<MySongListStore> m_target;
    MyTextHolder *m_input;
    QObject *m_list = nullptr;
    bool m_result = false;
    bool m_closed = false;
};

// The outer sheet "导入Bili收藏夹": a user's favourite folders (user-id mode) or one folder by its
// id (folder-id mode).
class BiliStarImportCtrl : public BiliOuterImportCtrl {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the add-music sheet")
    Q_PROPERTY(bool userMode MEMBER m_userMode NOTIFY changed)

public:
    explicit BiliStarImportCtrl(MySongListStore *target, QObject *parent = nullptr);

    BiliStarFolderListStore *folders() const { return m_folders.get(); }
    bool userMode() const { return m_userMode; }
    void setUserMode(bool on) { m_userMode = on; emit changed(); }
    QCoro::Task<> lookupTask() override;
    QCoro::Task<> openRowTask(int index) override;

private:
    std::unique_ptr<BiliStarFolderListStore> m_folders;
    bool m_userMode = true;
};

// The outer sheet "导入B站UP的视频": an uploader's uploads ("Ta的投稿") or their seasons and series
// ("Ta的合集/列表", failure told from emptiness).
class BiliUpImportCtrl : public BiliOuterImportCtrl {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the add-music sheet")
    Q_PROPERTY(bool foldersTab MEMBER m_foldersTab NOTIFY changed)

public:
    explicit BiliUpImportCtrl(MySongListStore *target, QObject *parent = nullptr);

    BiliUpFolderListStore *collections() const { return m_collections.get(); }
    bool foldersTab() const { return m_foldersTab; }
    void setFoldersTab(bool on) { m_foldersTab = on; emit changed(); }
    QCoro::Task<> lookupTask() override;
    QCoro::Task<> openRowTask(int index) override;

private:
    std::unique_ptr<BiliUpFolderListStore> m_collections;
    bool m_foldersTab = false;
};

// The add-music sheet's Bilibili rows ("biliVideos", "biliMulti", "biliStar", "biliUp"), each
// importing into the songs page's list; registered once at start.
struct BiliImportRows_c {
    static QCoro::Task<bool> menuEvent_leadBiliVideos(MySongListStore *store);
    static QCoro::Task<bool> showLeadMultiBiliSong(MySongListStore *store);
    static QCoro::Task<bool> menuEvent_leadBiliStar(MySongListStore *store);
    static QCoro::Task<bool> showLeadBiliUpVideos(MySongListStore *store);
    static void install();
};
