/*
 * Holds the user's root folder and the upload queue's slot, and makes the cloud requests for both.
 * cloud_netGetRootDir replaces the held folder, and cloud_netSetRootDir writes it back whole
 * through cloud_netSetDir, so changes are made in m_rootDir first and then sent. The upload queue
 * calls cloud_hasFile and then cloud_netUpload for a file, and empties its slot through
 * releaseUploadController when it closes. Failed requests come back as none, false or an
 * unsuccessful response, and methods that use members after a wait test a QPointer first.
 */
#include "PluginsCloud.h"

#include "GlobalStore.h"
#include "MusicCloudUploadController.h"
#include "MyEntityJson.h"
#include "MyPopup.h"
#include "MyNet_c.h"
#include "MySrcFileOps_c.h"
#include "MySrcTransfer_c.h"
#include "PluginsStore.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

namespace {

MyErrTipStr_c tips(const QHash<qint64, QString> &texts)
{
    MyErrTipStr_c t;
    t.addAll(texts);
    return t;
}

// A member that is missing or no string gives an empty text, which callers must test for.
QString textMember(const ordered_json &data, const char *key)
{
    if (!data.is_object())
        return {};
    const auto it = data.find(key);
    return it != data.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// Reads the folder's file list on a worker: a folder of thousands of files is a large JSON text.
MusicCloudEntity_c withFilesRead(MusicCloudEntity_c dir)
{
    // The result is not looked at here: a folder whose list fails to parse is still returned, and
    // the write methods refuse it later through hasFileList().
    dir.parseContentFiles();
    return dir;
}

} // namespace

PluginsCloud::PluginsCloud(QObject *parent)
    : QObject(parent)
{
}

PluginsCloud::~PluginsCloud() = default;

PluginsCloud *PluginsCloud::to()
{
    // Null while the plugin store is not registered, so callers test the pointer before use.
    PluginsStore *store = MyStoreRegistry::has<PluginsStore>() ? MyStoreRegistry::find<PluginsStore>() : nullptr;
    return store ? store->cloud() : nullptr;
}

const MyLogger &PluginsCloud::mylog()
{
    return MusicCloudEntity_c::mylog();
}

std::optional<QList<MusicCloudListItem_c>> PluginsCloud::rootRows()
{
    // None means that no folder is held, which differs from a folder with an empty list.
    if (!m_rootDir)
        return std::nullopt;
    return m_rootDir->getContentList();
}

void PluginsCloud::clearRootDir()
{
    // Emits only if a folder was held, so clearing twice notifies once.
    if (!m_rootDir)
        return;
    m_rootDir.reset();
    emit rootDirChanged();
}

void PluginsCloud::setUploadController(std::shared_ptr<MusicCloudUploadController_c> queue)
{
    m_upload = std::move(queue);
    emit uploadControllerChanged();
}

void PluginsCloud::releaseUploadController(const MusicCloudUploadController_c *queue)
{
    // The identity test keeps a queue that closes late from emptying a slot that already holds
    // another one.
    if (!m_upload || m_upload.get() != queue)
        return;
    // Handed out as the last owner may be the loop that is running now: it ends later.
    std::shared_ptr<MusicCloudUploadController_c> keep = std::move(m_upload);
    emit uploadControllerChanged();
    // The queue calls this from its own closeDo, so it must outlive the call. The functor holds a
    // reference until the event loop has run it, after closeDo has returned.
    QMetaObject::invokeMethod(this, [keep] {}, Qt::QueuedConnection);
}

void PluginsCloud::showUploadList()
{
    if (!m_upload) {
        MyPopup::showSWinToast(QStringLiteral("当前没有上传中的任务"));
        return;
    }
    // Only asks for the sheet; whoever is connected to the signal opens it.
    emit uploadListRequested();
}

QCoro::Task<std::optional<MusicCloudEntity_c>> PluginsCloud::cloud_netGetRootDir()
{
    QPointer<PluginsCloud> self(this);
    MyNetGetOpt opt{.errTipObj = tips({{4011, QStringLiteral("云盘根目录获取失败")}})};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/cloud/rootDir/get"), true, std::move(opt));
    const MyResponse_c answer = MyResponse_c::fromResp(resp);
    // The failure ways leave m_rootDir as it was, so a failed refresh does not lose the folder on
    // display.
    if (!self || !answer.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    MusicCloudEntity_c dir;
    try {
        dir = MusicCloudEntity_c::fromJson(answer.data);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{myjson::errorText(e), dumpJson(answer.data)}));
        co_return std::nullopt;
    }
    // The folder is moved to the worker, which works on its own copy and shares nothing with
    // m_rootDir.
    QFuture<MusicCloudEntity_c> reading = QtConcurrent::run(withFilesRead, std::move(dir));
    MusicCloudEntity_c read = co_await reading;
    if (!self)
        co_return std::nullopt;
    // Assigned before the signal so that receivers already read the new folder; the caller gets a
    // copy that later changes to m_rootDir do not touch.
    m_rootDir = read;
    emit rootDirChanged();
    co_return read;
}

QCoro::Task<bool> PluginsCloud::cloud_netSetDir(MusicCloudEntity_c dir)
{
    // A folder whose list could not be read would be written as empty: the user's files gone.
    if (!dir.hasFileList() && !dir.parseContentFiles()) {
        mylog().severe(MyLogItem(QStringLiteral("云盘文件夹未写入"), QStringList{QStringLiteral("its file list cannot be read"), dir.files}));
        co_return false;
    }
    // The lists are turned back into the files and dirs texts before the form reads them;
    // otherwise the request would carry the state from before the edit.
    dir.saveContentFiles();
    dir.saveContentDirs();
    ordered_json form;
    form["id"] = dir.id;
    form["name"] = toStd(dir.name);
    form["size"] = dir.size;
    form["files"] = toStd(dir.files);
    form["dirs"] = toStd(dir.dirs);
    MyNetPostOpt opt{.data = std::move(form),
                     .errTipObj = tips({{4010, QStringLiteral("缺少云盘文件夹信息")},
                                        {4001, QStringLiteral("没有权限修改该云盘文件夹")},
                                        {4011, QStringLiteral("修改云盘文件夹信息失败")}})};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/cloud/dir/set"), std::move(opt));
    co_return MyResponse_c::fromResp(resp).isSuccess();
}

QCoro::Task<bool> PluginsCloud::cloud_netSetRootDir()
{
    if (!m_rootDir)
        co_return false;
    // Checked before the texts are written: a list that cannot be read would be written as "[]".
    if (!m_rootDir->hasFileList() && !m_rootDir->parseContentFiles()) {
        mylog().severe(MyLogItem(QStringLiteral("云盘文件夹未写入"), QStringList{QStringLiteral("its file list cannot be read"), m_rootDir->files}));
        co_return false;
    }
    // Writes the texts into the held folder too, so that they agree with its lists after the call.
    m_rootDir->saveContentFiles();
    m_rootDir->saveContentDirs();
    // A snapshot, since a refresh or clearRootDir may replace or drop m_rootDir while the request
    // is under way.
    const MusicCloudEntity_c dir = *m_rootDir;
    co_return co_await cloud_netSetDir(dir);
}

QCoro::Task<bool> PluginsCloud::cloud_netRemoveFile(QStringList names)
{
    // Nothing to remove counts as done, and no request without a hash is sent.
    if (names.isEmpty())
        co_return true;
    QString path = QStringLiteral("/api/cloud/file/remove");
    // The key is repeated for each name: a and b give "?hash=a&hash=b". Encoding keeps a name such
    // as "a&b" in one piece, as "a%26b".
    for (qsizetype i = 0; i < names.size(); ++i)
        path += (i == 0 ? QStringLiteral("?hash=") : QStringLiteral("&hash="))
                + QString::fromLatin1(QUrl::toPercentEncoding(names.at(i)));
    MyNetPostOpt opt{.errTipObj = tips({{4010, QStringLiteral("缺失要删除的文件信息")}, {5000, QStringLiteral("删除失败")}})};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(path, std::move(opt));
    co_return MyResponse_c::fromResp(resp).isSuccess();
}

QCoro::Task<MyResponse_c> PluginsCloud::cloud_hasFile(QString md5, QString sha1)
{
    MyNetGetOpt opt{.errTipObj = tips({{4010, QStringLiteral("缺少文件信息")}, {4004, QString()}, {5000, QStringLiteral("服务器异常")}}),
                    .queryParameters = {{QStringLiteral("hash_md5"), md5}, {QStringLiteral("hash_sha1"), sha1}}};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/proxy/cloud/hasfile"), false, std::move(opt));
    // Returned unjudged, because the caller needs the record in the data and not just a yes or no.
    co_return MyResponse_c::fromResp(resp);
}

std::chrono::seconds PluginsCloud::uploadSendTimeout(qint64 size)
{
    // Shares the rule of the object storage uploads, so the time allowed follows from the file's
    // size.
    return MySrcTransfer_c::cosSendTimeout(size);
}

QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> PluginsCloud::cloud_netUpload(std::shared_ptr<MyCancelToken_c> cancelToken,
                                                                              QString filePath, QString md5, QString sha1,
                                                                              QString icon, SongInfoEntity_c info,
                                                                              qint64 lrcid, MyProgressFn onSendProgress)
{
    // QFileInfo gives 0 for a file that does not exist, so missing and empty files both end here,
    // before any request.
    const qint64 length = QFileInfo(filePath).size();
    if (length <= 0)
        co_return std::nullopt;
    MyQuery query{{QStringLiteral("hash_md5"), md5},
                  {QStringLiteral("hash_sha1"), sha1},
                  {QStringLiteral("size"), QString::number(length)},
                  {QStringLiteral("icon"), icon}};
    // The queue passes -1 for a song without a lyric; 0 is left out as well.
    if (lrcid > 0)
        query.append({QStringLiteral("lrcid"), QString::number(lrcid)});
    // A cancel is the queue's pause or stop, not a failure to show.
    MyNetPostJsonOpt opt{.cancelToken = cancelToken,
                         .cancelIsFailure = false,
                         .data = info.toJson(),
                         .errTipObj = tips({{4013, QString()},
                                            {4010, QStringLiteral("缺少文件信息")},
                                            {4011, QStringLiteral("上传失败")},
                                            {4015, QStringLiteral("文件太大，上传失败")},
                                            {4017, QStringLiteral("上传次数过多")},
                                            {5000, QStringLiteral("服务器异常")}}),
                         .queryParameters = std::move(query)};
    // First of two requests: it announces the digests, size and song info, and the answer names
    // the address the bytes are then put to.
    const MyNetResp resp = co_await MyNet_c::to()->myPost_json(QStringLiteral("/api/proxy/cloud/upload/geturl"), std::move(opt));
    const MyResponse_c answer = MyResponse_c::fromResp(resp);

    // Stays none unless one of the two branches below supplies a name, so every other answer ends
    // as a failure.
    std::optional<QString> name;
    if (answer.isSuccess({.checkDataNotEmpty = true})) {
        const QString url = textMember(answer.data, "url");
        name = textMember(answer.data, "name");
        // Read as it is sent: the file never sits in memory whole.
        auto file = std::make_shared<QFile>(filePath);
        // The size is compared on the opened file because the first request announced it: a file
        // that grew from 1000 to 1200 bytes in between is not sent. The order matters too, as the
        // size is asked only after opening.
        if (name->isEmpty() || !file->open(QIODevice::ReadOnly) || file->size() != length) {
            mylog().severe(MyLogItem(QStringLiteral("云盘文件上传失败"), QStringList{file->errorString(), filePath}));
            co_return std::nullopt;
        }
        // peek leaves the read position at 0; reading these bytes would make the transfer start 64
        // bytes into the file.
        const QByteArray head = file->peek(64);
        const std::optional<QString> mime = MySrcFileOps_c::getFileMimeType(filePath, head);
        MyHeaderMap header;
        header.insert(QStringLiteral("content-length"), QString::number(length));
        header.insert(QStringLiteral("x-cos-meta-md5"), md5);
        MyNetPutOpt putOpt{.cancelToken = cancelToken, .cancelIsFailure = false};
        // The file is passed as a shared device, so it stays open as long as the request needs it.
        // The cancel token is the one of the first request, so a pause reaches either step.
        const MyNetResp put = co_await MyNet_c::to()->put(url, mime.value_or(QString()), std::shared_ptr<QIODevice>(file), true,
                                                          header, std::move(onSendProgress), uploadSendTimeout(length),
                                                          std::move(putOpt));
        // The name was given before the bytes were sent and counts only once they have arrived; a
        // cancelled or refused transfer drops it.
        if (!put || put->statusCode != 200)
            name.reset();
    } else if (answer.code == 4013 && answer.data.is_string() && !answer.data.get<std::string>().empty()) {
        // This answer carries the name itself as its data, and no bytes are sent.
        name = fromStd(answer.data.get<std::string>());
    }
    if (!name)
        co_return std::nullopt;
    co_return MySrc_c<MySrcInfo_c>(*name, MySrcInfo_c{MySrcType_e::MyId});
}
