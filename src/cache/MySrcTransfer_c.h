#pragma once

#include "MyFileCacheManager_c.h"
#include "MySrc.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The named options of MySrcTransfer_c::cos_upload.
struct MyCosUploadOpt {
    bool doErrTip = true;                    // show the service's failures as toasts
    qint64 fileType = 1;                     // 1 an image; 11 the error log, 12 the info log
    std::optional<QByteArray> in_data;       // the bytes to send, in place of the file's
    MyCacheProgressFn onSendProgress;        // (sent, total) of the PUT
};

// The two transfers of the source store (SrcStore inherits them): a network source into a file,
// and a file into the maker's object storage. Both report failure by giving nothing and never
// throw; thrown errors on the way are logged ("下载到文件失败", "cos 文件上传失败").
class MySrcTransfer_c {
public:
    // Reads a WebDAV file (the reference's inner path on its connection) into a local path; true
    // when the whole file arrived. Installed by the WebDAV store; absent: WebDAV sources cannot
    // be fetched.
    using WebdavReader = std::function<QCoro::Task<bool>(WebdavSrc_c source, QString localPath, MyCacheProgressFn progress)>;
    static void setWebdavReader(WebdavReader reader);

    // Fetches the media behind a network source into `file`, by the source's kind:
    //   Bili           Bilibili GET (default header set) of the value
    //   UrlLink        plain download of the value
    //   Webdav         the value read as a WebDAV reference, through the WebDAV reader
    //   MyLink, MyId   service GET of the value with the source-site headers
    //   MyCos          plain GET of the value with the object-storage headers
    //   any other kind nothing, without a request
    // Only a complete answer with status 200 and a non-empty body counts. The body streams into
    // a temporary file beside `file` (written on the download writer thread, never held whole in
    // memory), which replaces `file` only then: a failed or cut transfer, an error status or a
    // full disk leaves no file behind (and an earlier `file` as it was), and a folder made for
    // it is removed again when it stays empty. progress gets (received, total).
    template <class Info>
    static QCoro::Task<std::optional<QString>> downAudioSrcToFile(const MySrc_c<Info> &source, QString file,
                                                                 MyCacheProgressFn progress = {})
    {
        return downSrcToFile(source.info.type, source.src, source.toString(), std::move(file), std::move(progress));
    }

    // Puts a file (or in_data) into the object storage: asks the service for an upload address
    // (GET "/api/proxy/cos/upload/geturl" with the MD5, SHA-1, size and type), PUTs the bytes
    // there, and for images asks for the download address (GET "/api/proxy/cos/down/geturl").
    // An answer 4013 means the storage holds these bytes already: nothing is sent and its data
    // is the stored name. Gives a MyCos reference: for an image its download address; for any
    // other type, whose download address is not asked for, the stored name. Nothing on failure
    // or when there is nothing to send. Reading and hashing run on a worker.
    static QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> cos_upload(std::optional<QString> file,
                                                                      MyCosUploadOpt opt = {});
    // The PUT's send time-out: 20 seconds per MiB, at least 20 seconds.
    static std::chrono::seconds cosSendTimeout(qint64 size);

private:
    static QCoro::Task<std::optional<QString>> downSrcToFile(MySrcType_e kind, QString value, QString text, QString file,
                                                             MyCacheProgressFn progress);
};
