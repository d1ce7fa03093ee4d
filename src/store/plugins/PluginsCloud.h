#pragma once

#include "MusicCloudEntity.h"
#include "MyLogger.h"
#include "MyNetTypes.h"
#include "MyResponse_c.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class MusicCloudUploadController_c;

// The music cloud of the plugin store (PluginsStore::cloud()): the user's root folder as last
// read, the one upload queue, and the service calls on the cloud.
//
// The service keeps one root folder per user, whose file list is a JSON text the client writes;
// the audio bytes sit in an object storage reached only through short-lived addresses the service
// signs. A file is named by the MD5 and SHA-1 of its bytes, so identical audio is stored once.
//
//   rootDir      none at start; replaced by each successful cloud_netGetRootDir (rootDirChanged);
//                the pages and the upload queue edit its file list in place and write it with
//                cloud_netSetDir. Dropped on sign-out.
//   upload slot  the running MusicCloudUploadController_c, from its creation by the list's upload
//                until its closeDo; shared, so an open upload sheet keeps showing a closed queue.
//
// Every call answers none or false instead of failing, and a reply the client cannot read counts
// as a failure. The service client shows a refusal's text where the call says it shows failures.
class PluginsCloud : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasRootDir READ hasRootDir NOTIFY rootDirChanged)
    Q_PROPERTY(MusicCloudUploadController_c *uploadController READ uploadControllerObject NOTIFY uploadControllerChanged)

public:
    explicit PluginsCloud(QObject *parent = nullptr);
    ~PluginsCloud() override;

    // The plugin store's cloud; null while there is no plugin store.
    static PluginsCloud *to();
    static const MyLogger &mylog();   // "PluginsStore"

    bool hasRootDir() const { return m_rootDir.has_value(); }
    std::optional<MusicCloudEntity_c> &rootDir() { return m_rootDir; }
    // The root folder's rows (none without a folder or when its files cannot be read).
    std::optional<QList<MusicCloudListItem_c>> rootRows();
    // Forgets the root folder (sign-out); the upload queue is left to finish or be stopped.
    void clearRootDir();
    // Tells the views that the root folder changed in place (a saved edit).
    void notifyRootDir() { emit rootDirChanged(); }

    const std::shared_ptr<MusicCloudUploadController_c> &uploadController() const { return m_upload; }
    MusicCloudUploadController_c *uploadControllerObject() const { return m_upload.get(); }
    void setUploadController(std::shared_ptr<MusicCloudUploadController_c> queue);
    // Empties the slot when it holds this queue.
    void releaseUploadController(const MusicCloudUploadController_c *queue);

    // The upload sheet "云盘上传任务" over the queue in the slot: asked of the pages that show it
    // (uploadListRequested, MusicCloudUploadSheet_c::showUploadList); without a queue the toast
    // "当前没有上传中的任务".
    void showUploadList();

    // GET "/api/cloud/rootDir/get" (failures shown; 4011 "云盘根目录获取失败"). A success with a
    // folder object becomes the root folder (its files read on a worker) and is given; anything
    // else gives none and keeps the folder held before.
    QCoro::Task<std::optional<MusicCloudEntity_c>> cloud_netGetRootDir();
    // Encodes the folder's file and folder lists into its texts and POSTs "/api/cloud/dir/set"
    // with the form fields "id", "name", "size", "files", "dirs" (failures shown; 4010
    // "缺少云盘文件夹信息", 4001 "没有权限修改该云盘文件夹", 4011 "修改云盘文件夹信息失败").
    QCoro::Task<bool> cloud_netSetDir(MusicCloudEntity_c dir);
    // cloud_netSetDir of the root folder as held now; false without one. The held folder keeps
    // the texts written.
    QCoro::Task<bool> cloud_netSetRootDir();
    // POST "/api/cloud/file/remove?hash=<first>&hash=<second>…" without body (failures shown;
    // 4010 "缺失要删除的文件信息", 5000 "删除失败"); an empty list is true without a request.
    QCoro::Task<bool> cloud_netRemoveFile(QStringList names);
    // GET "/api/proxy/cloud/hasfile?hash_md5=&hash_sha1=" (failures not shown; 4010 "缺少文件信息",
    // 4004 "", 5000 "服务器异常"); the envelope itself. A success with data means the service
    // holds these bytes for this user; data is then {name, size, icon, info, lrcid}.
    QCoro::Task<MyResponse_c> cloud_hasFile(QString md5, QString sha1);
    // Uploads a local file (its digests known): POST "/api/proxy/cloud/upload/geturl" with the
    // song info as JSON body and the query hash_md5, hash_sha1, size, icon and, only for a lyric id
    // above 0, lrcid (failures shown; 4013 "" (nothing shown), 4010 "缺少文件信息", 4011 "上传失败",
    // 4015 "文件太大，上传失败", 4017 "上传次数过多", 5000 "服务器异常"). On success the file is
    // PUT to the signed address on the plain client (no service headers), read from disk as it
    // is sent: content type by the file's name and first bytes, "content-length", "x-cos-meta-md5",
    // send time-out 20 s per MiB and at least 20 s; only status 200 counts. On 4013 the service
    // holds the bytes already: its stored name, no PUT. The stored name as a MyId source, or none
    // (an empty or unreadable file is refused before any request; a cancel aborts either request and,
    // being the queue's pause or stop, is shown nowhere).
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> cloud_netUpload(std::shared_ptr<MyCancelToken_c> cancelToken,
                                                                    QString filePath, QString md5, QString sha1,
                                                                    QString icon, SongInfoEntity_c info, qint64 lrcid,
                                                                    MyProgressFn onSendProgress);
    // The PUT's send time-out for a file of `size` bytes: whole seconds of size ÷ 1 MiB × 20, at
    // least 20.
    static std::chrono::seconds uploadSendTimeout(qint64 size);

signals:
    void rootDirChanged();
    // A reload of the root folder from the service succeeded (after an upload run): open lists
    // outside edit mode show it.
    void rootDirReloaded();
    void uploadControllerChanged();
    // The upload sheet over the queue in the slot is asked for (showUploadList).
    void uploadListRequested();

private:
    std::optional<MusicCloudEntity_c> m_rootDir;
    std::shared_ptr<MusicCloudUploadController_c> m_upload;
};
