/*
 * Moves content between local files and network sources, in coroutines that log exceptions and
 * give an empty optional instead of throwing them on. downSrcToFile lets the transfer fill a
 * MyFileReplace_c temporary file, checks what arrived and commits last, so a failed download
 * leaves an earlier file alone. cos_upload hashes the content on a worker thread, asks the service
 * for a name and an upload address, sends the same bytes there and turns the name into a
 * reference. The WebDAV reader is shared state that setWebdavReader must fill before a WebDAV
 * source can be fetched.
 */
#include "MySrcTransfer_c.h"

#include "MyFileSafety.h"
#include "MyNetLogMask.h"
#include "MyNet_c.h"
#include "MyNetHeaders_c.h"
#include "MyResponse_c.h"
#include "MySrcFileOps_c.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

MySrcTransfer_c::WebdavReader &webdavReader()
{
    static MySrcTransfer_c::WebdavReader reader;
    return reader;
}

// The length the server announced for an uncompressed body. Checked against what arrived, it
// catches a body cut short that the client let pass as complete, and a write cut short on disk.
std::optional<qint64> announcedLength(const MyNetResp &resp)
{
    // Content-Length counts the body as sent, so under gzip it would not match the unpacked file.
    // In that case, and without a usable number, commit gets no size to compare. A plain answer
    // announcing 5000 bytes makes commit refuse a file of 4990.
    const QByteArray encoding = resp->header("Content-Encoding").trimmed().toLower();
    bool known = false;
    const qint64 length = resp->header("Content-Length").trimmed().toLongLong(&known);
    if (!known || length < 0 || !(encoding.isEmpty() || encoding == "identity"))
        return std::nullopt;
    return length;
}

// An answer of status 200, else an error naming what came instead.
void checkStatus(const MyNetResp &resp)
{
    // Must run before announcedLength, which dereferences resp without a test.
    if (!resp)
        throw MyException(QStringLiteral("no answer"));
    // Exactly 200 is asked for, so a 206 with part of the content fails too.
    if (resp->statusCode != 200)
        throw MyException(QStringLiteral("status %1").arg(resp->statusCode));
}

// Streams the body of a source of the service, the object storage or Bilibili into path; the
// answer carries no body.
QCoro::Task<MyNetResp> fetchToFile(MySrcType_e kind, QString value, QString path, MyCacheProgressFn progress)
{
    // value and path are the coroutine's own copies, so they stay valid while it is suspended.
    MyNet_c *net = MyNet_c::to();
    switch (kind) {
    case MySrcType_e::Bili: {
        MyNetBiliGetOpt opt{.onReceiveProgress = std::move(progress), .downloadPath = std::move(path)};
        co_return co_await net->bili_get(value, std::move(opt));
    }
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId: {
        MyNetGetOpt opt{.header = MyNetHeaders_c::getMySrcHeaders(value), .onReceiveProgress = std::move(progress),
                        .downloadPath = std::move(path)};
        co_return co_await net->myGet(value, true, std::move(opt));
    }
    case MySrcType_e::MyCos: {
        MyNetPlainGetOpt opt{.downloadPath = std::move(path)};
        co_return co_await net->get(value, MyNetHeaders_c::getMyCosHeaders(value), std::move(progress),
                                    MyRespType_e::Bytes, std::move(opt));
    }
    default:
        // downSrcToFile handles UrlLink and Webdav itself; another kind without a case here ends
        // in its catch block and is logged.
        throw MyException(QStringLiteral("not a source fetched by GET"));
    }
}

// Content and hashes travel together so that both describe the same bytes, even if the file
// changes later.
struct UploadBytes {
    QByteArray bytes;
    QString md5;
    QString sha1;
};

UploadBytes readAndHash(std::optional<QString> file, std::optional<QByteArray> data)
{
    UploadBytes out;
    // Content in memory is taken before the file. With neither, bytes stays empty, which
    // cos_upload treats as nothing to send.
    if (data) {
        out.bytes = *data;
    } else if (file) {
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly))
            throw MyException(QStringLiteral("cannot read the file: %1").arg(f.errorString()));
        out.bytes = f.readAll();
    }
    out.md5 = QString::fromLatin1(QCryptographicHash::hash(out.bytes, QCryptographicHash::Md5).toHex());
    out.sha1 = QString::fromLatin1(QCryptographicHash::hash(out.bytes, QCryptographicHash::Sha1).toHex());
    return out;
}

QString textMember(const ordered_json &data, const char *key)
{
    // find also gives end() when data is no object, so that case throws the same error as a
    // missing key.
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        throw MyException(QStringLiteral("the answer has no text \"%1\"").arg(QLatin1String(key)));
    return fromStd(it->get<std::string>());
}

// The source's text form for the log: a link's query (where signed media addresses keep their
// signature) masked.
QString loggedSource(const QString &text, const QString &value)
{
    const QUrl url(value);
    // Masking replaces the tail of text, so it needs text to end with value. A value without a
    // scheme, such as a plain id, leaves text unchanged.
    if (!text.endsWith(value) || !url.isValid() || url.scheme().isEmpty())
        return text;
    return text.left(text.size() - value.size()) + MyNetLogMask::url(url);
}

} // namespace

// An empty reader makes WebDAV downloads fail with "no WebDAV client".
void MySrcTransfer_c::setWebdavReader(WebdavReader reader) { webdavReader() = std::move(reader); }

QCoro::Task<std::optional<QString>> MySrcTransfer_c::downSrcToFile(MySrcType_e kind, QString value, QString text,
                                                                   QString file, MyCacheProgressFn progress)
{
    // Decided before target exists, so no folder or temporary file is made and nothing is logged.
    if (!mySrcTypeIsNet(kind))
        co_return std::nullopt;
    try {
        // Inside the try, so that its own exceptions are caught as well and its clean-up has run
        // before the catch block logs.
        MyFileReplace_c target(file);
        switch (kind) {
        case MySrcType_e::UrlLink: {
            const MyNetResp resp = co_await MyNet_c::to()->download(value, target.tempPath(), std::move(progress));
            // The status comes first, because the temporary file may hold the body of an error
            // answer, which must not replace the target.
            checkStatus(resp);
            if (target.tempSize() <= 0)
                throw MyException(QStringLiteral("empty body"));
            target.commit(announcedLength(resp));
            break;
        }
        case MySrcType_e::Webdav: {
            const WebdavSrc_c inner = WebdavSrc_c::fromString(value);
            // A copy, so that a call of setWebdavReader during the read does not exchange the
            // function being run.
            const WebdavReader reader = webdavReader();
            if (!reader)
                throw MyException(QStringLiteral("no WebDAV client"));
            if (!co_await reader(inner, target.tempPath(), {}))
                throw MyException(QStringLiteral("the WebDAV read failed"));
            if (target.tempSize() <= 0)
                throw MyException(QStringLiteral("empty body"));
            // The reader hands back no headers, so there is no announced length to compare; its
            // result and a non-empty file have to do.
            target.commit();
            break;
        }
        default: {
            const MyNetResp resp = co_await fetchToFile(kind, value, target.tempPath(), std::move(progress));
            checkStatus(resp);
            if (target.tempSize() <= 0)
                throw MyException(QStringLiteral("empty body"));
            target.commit(announcedLength(resp));
            break;
        }
        }
        co_return target.path();
    } catch (const std::exception &e) {
        MySrcFileOps_c::mylog().severe(MyLogItem(QStringLiteral("下载到文件失败"),
                                                 QStringList{QStringLiteral("SrcStore.downAudioSrcToFile"), loggedSource(text, value), file,
                                                             QString::fromUtf8(e.what())}));
    }
    co_return std::nullopt;
}

std::chrono::seconds MySrcTransfer_c::cosSendTimeout(qint64 size)
{
    // 20 seconds per MiB, cut to whole seconds, with a floor of 20: 5 MiB gives 100, 1.5 MiB gives
    // 30, and 100 KiB comes to 1 and is raised to 20.
    const qint64 s = qint64(double(size) / 1048576.0 * 20.0);
    return std::chrono::seconds(std::max<qint64>(20, s));
}

QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> MySrcTransfer_c::cos_upload(std::optional<QString> file, MyCosUploadOpt opt)
{
    try {
        // A missing file has size 0 and ends here, before a worker is started and without a log
        // entry.
        const qint64 size = file ? QFileInfo(*file).size() : opt.in_data ? opt.in_data->size() : 0;
        if (size <= 0)
            co_return std::nullopt;
        // Reading and hashing can take long for a large file, so they run in the thread pool. run
        // copies its arguments, so the worker does not depend on this coroutine's variables.
        QFuture<UploadBytes> reading = QtConcurrent::run(readAndHash, file, opt.in_data);
        const UploadBytes up = co_await reading;
        if (up.bytes.isEmpty())
            co_return std::nullopt;
        // Counted from the bytes read rather than the earlier file size, so the size announced to
        // the service, the hashes and content-length agree even if the file changed in between.
        const qint64 sent = up.bytes.size();

        MyNet_c *net = MyNet_c::to();
        MyErrTipStr_c uploadTips;
        uploadTips.addAll({{4013, QString()}, {4010, QStringLiteral("缺少文件信息")}, {4011, QStringLiteral("上传失败")},
                           {4015, QStringLiteral("文件太大，上传失败")}, {4017, QStringLiteral("上传次数过多")},
                           {5000, QStringLiteral("服务器异常")}});
        // Options are built before the co_await: GCC 12 miscompiles braced lists inside one.
        MyNetGetOpt askOpt{.errTipObj = uploadTips,
                           .queryParameters = {{QStringLiteral("hash_md5"), up.md5},
                                               {QStringLiteral("hash_sha1"), up.sha1},
                                               {QStringLiteral("size"), QString::number(sent)},
                                               {QStringLiteral("type"), QString::number(opt.fileType)}}};
        const MyNetResp asked = co_await net->myGet(QStringLiteral("/api/proxy/cos/upload/geturl"), opt.doErrTip,
                                                    std::move(askOpt));
        const MyResponse_c answer = MyResponse_c::fromResp(asked);
        std::optional<QString> name;
        if (answer.isSuccess({.checkDataNotEmpty = true})) {
            // Set before the upload and cleared again unless the PUT is answered with 200, so a
            // name that leaves this branch means the upload went through.
            name = textMember(answer.data, "name");
            const QString url = textMember(answer.data, "url");
            // Without a file the type has to come from the content alone; an undetermined type is
            // passed on as empty text.
            const std::optional<QString> mime = MySrcFileOps_c::getFileMimeType(file.value_or(QString()), up.bytes);
            MyHeaderMap header;
            header.insert(QStringLiteral("content-length"), QString::number(sent));
            header.insert(QStringLiteral("x-cos-meta-md5"), up.md5);
            MyNetPutOpt putOpt;   // named: GCC 12 destroys a defaulted aggregate argument of a co_await twice
            const MyNetResp put = co_await net->put(url, mime.value_or(QString()), up.bytes, opt.doErrTip, header,
                                                    opt.onSendProgress, cosSendTimeout(sent), std::move(putOpt));
            if (!put || put->statusCode != 200)
                name.reset();
        } else if (answer.code == 4013 && answer.data.is_string() && !answer.data.get<std::string>().empty()) {
            // With code 4013 the data is the name itself, and it is used without sending the
            // bytes.
            name = fromStd(answer.data.get<std::string>());
        }
        if (!name)
            co_return std::nullopt;
        // For other types the reference holds the name; type 1 goes on to exchange it for an
        // address.
        if (opt.fileType != 1)
            co_return MySrc_c<MySrcInfo_c>(*name, MySrcInfo_c{MySrcType_e::MyCos});

        MyErrTipStr_c downTips;
        downTips.addAll({{4010, QStringLiteral("返回的文件名称缺失")}, {4011, QStringLiteral("返回的文件名称格式错误")},
                         {4004, QStringLiteral("返回的文件名不存在")}});
        MyNetGetOpt downOpt{.errTipObj = downTips, .queryParameters = {{QStringLiteral("name"), *name}}};
        const MyNetResp down =
            co_await net->myGet(QStringLiteral("/api/proxy/cos/down/geturl"), opt.doErrTip, std::move(downOpt));
        const MyResponse_c address = MyResponse_c::fromResp(down);
        // An answer without a text address falls through to the empty result, although the name
        // was already obtained.
        if (address.isSuccess({.checkDataNotEmpty = true}) && address.data.is_string())
            co_return MySrc_c<MySrcInfo_c>(fromStd(address.data.get<std::string>()), MySrcInfo_c{MySrcType_e::MyCos});
    } catch (const std::exception &e) {
        MySrcFileOps_c::mylog().severe(MyLogItem(QStringLiteral("cos 文件上传失败"),
                                                 QStringList{QString::fromUtf8(e.what()), file.value_or(QString())}));
    }
    co_return std::nullopt;
}
