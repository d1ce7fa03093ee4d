/*
 * Runs WebDAV operations as coroutines. Each operation describes its request as a Call with the
 * statuses it accepts and passes it to send, which adds the authorization, repeats the request
 * after a 401 it can answer, and throws MyWebdavError_c for any outcome that is not accepted. The
 * constructor fixes the base address and the credentials that all calls share through m_auth. A
 * client must be owned by a shared_ptr, because send calls shared_from_this.
 */
#include "MyWebdavClient_c.h"

#include "MyGlobalUtil_c.h"
#include "MyNetLogMask.h"
#include "MyNetStreamPut.h"
#include "MyNetTransfer.h"

#include <QCoroFuture>
#include <QCoreApplication>
#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent>

namespace {

// Asks for these properties by name instead of all that the server holds. The resourcetype is what
// tells a folder from a file.
const QByteArray kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
    "<d:displayname/><d:resourcetype/><d:getcontentlength/><d:getcontenttype/>"
    "<d:getetag/><d:getlastmodified/><d:creationdate/>"
    "</d:prop></d:propfind>";

QString describe(const QByteArray &method, const QUrl &url)
{
    return QString::fromLatin1(method) + u' ' + MyNetLogMask::url(url);
}

} // namespace

MyWebdavError_c::MyWebdavError_c(const QString &what, std::optional<int> status, MyNetErrorKind_e kind)
    : MyException(what)
    , m_status(status)
    , m_kind(kind)
{
}

QNetworkAccessManager *MyWebdavClient_c::networkManager(const QString &trustedCertPem)
{
    // One manager per trusted certificate, with "" for none; trimming keeps a trailing line break
    // from making a second one. The QPointer turns null when its manager is deleted, and the next
    // call makes a new one. Call this on the application's thread, since the application object
    // becomes the parent.
    static QHash<QString, QPointer<QNetworkAccessManager>> managers;
    // A reference into the table, so the assignment below fills the entry itself.
    QPointer<QNetworkAccessManager> &nam = managers[trustedCertPem.trimmed()];
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        myDeleteBeforeAppEnds(nam);
        // A 401 is answered by the clients (MyWebdavAuth_c), for their own origin only; Qt's
        // own answer (and its cache of credentials by host) stays unused: nothing is given here.
        QObject::connect(nam, &QNetworkAccessManager::authenticationRequired, nam, [](QNetworkReply *, QAuthenticator *) {});
    }
    return nam;
}

// m_nam reads the certificate from config, so it has to be initialised before m_config takes
// config over. The order is that of the declarations in the class, not of this list.
MyWebdavClient_c::MyWebdavClient_c(Config config, QNetworkAccessManager *nam)
    : m_nam(nam ? nam : networkManager(config.trustedCertPem))
    , m_config(std::move(config))
{
    m_baseUrl = m_config.link.endsWith(u'/') ? m_config.link : m_config.link + u'/';
    m_base = QUrl(m_baseUrl);
    // Credentials written into the link become the client's own: Qt would otherwise answer
    // challenges with them by itself, from its per-host cache, on hops the client does not see.
    if (!m_base.userInfo().isEmpty()) {
        // A user or password given in the config wins over those in the link. The link loses its
        // own in either case, and m_baseUrl is rewritten to agree with m_base.
        if (m_config.user.isEmpty() && m_config.password.isEmpty()) {
            m_config.user = m_base.userName(QUrl::FullyDecoded);
            m_config.password = m_base.password(QUrl::FullyDecoded);
        }
        m_base.setUserInfo(QString());
        m_baseUrl = m_base.toString(QUrl::FullyEncoded);
    }
    // Comes last because it needs the stripped address and the final credentials.
    m_auth = std::make_shared<MyWebdavAuth_c>(m_base, m_config.user, m_config.password);
}

QUrl MyWebdavClient_c::urlOf(const QString &path) const { return MyWebdavPath::url(m_base, path); }

QCoro::Task<MyNetResp> MyWebdavClient_c::send(Call call)
{
    const auto keep = shared_from_this();   // the client lives while a call of it runs
    const MyWebdavAuthPtr auth = m_auth;
    // At most three sends. The first 401 usually settles the scheme, and a second can still bring
    // a new or stale nonce; a third is reported as an error.
    for (int attempt = 0;; ++attempt) {
        // The earlier attempt has read from the device, so it must go back to its start. A
        // sequential device cannot, and its body can be sent only once.
        if (call.device && attempt > 0 && !call.device->reset())
            throw MyWebdavError_c(describe(call.method, call.url) + QStringLiteral(": the body cannot be sent again"));
        // Built anew for each attempt, because the transfer takes the request over.
        MyNetRequest_c rq;
        rq.method = call.method;
        rq.url = call.url;
        rq.headers = call.headers;
        rq.body = call.body;
        rq.bodyDevice = call.device;
        rq.contentType = call.contentType;
        rq.responseType = MyRespType_e::Bytes;
        rq.options = m_config.options;
        rq.cancelToken = call.cancel;
        rq.onSendProgress = call.onSend;
        rq.onReceiveProgress = call.onReceive;
        rq.downloadPath = call.downloadPath;
        rq.istip = false;
        // A function rather than a fixed value: each hop asks for its own method and address, and
        // an address outside the origin gets "". The captured pointer keeps the credentials alive
        // as long as the request.
        rq.authorize = [auth](const QByteArray &method, const QUrl &url) { return auth->forUrl(method, url); };
        rq.trustedCertPem = m_config.trustedCertPem;
        // A file is sent over a connection of the PUT's own (large writes off the GUI thread);
        // a redirect goes the general way, which follows it.
        std::optional<MyNetOutcome_c> streamed;
        // Sequential devices go the general way at once: if the streamed PUT gives no outcome, the
        // device has to be rewound for the general transfer.
        if (call.method == "PUT" && call.device && !call.device->isSequential()) {
            streamed = co_await myNetStreamPut(rq);
            if (!streamed && !call.device->reset())
                throw MyWebdavError_c(describe(call.method, call.url) + QStringLiteral(": the body cannot be sent again"));
        }
        MyNetOutcome_c outcome;
        if (streamed)
            outcome = std::move(*streamed);
        else
            outcome = co_await myNetTransfer(m_nam, std::move(rq));
        // An outcome holds a response or an error; the code below reads the error without testing
        // for it.
        if (outcome.resp) {
            // A success status the call did not name is an error too: a PROPFIND accepts 207, so a
            // 200 throws.
            if (call.accept.contains(outcome.resp->statusCode))
                co_return outcome.resp;
            throw MyWebdavError_c(describe(call.method, call.url) + QStringLiteral(": HTTP status %1").arg(outcome.resp->statusCode),
                                  outcome.resp->statusCode);
        }
        const MyNetError_c &error = *outcome.error;
        const std::optional<int> status = error.status();
        // errorUrl is the address that sent the 401, which after a redirect may differ from
        // call.url. answerChallenge is tested last because it changes the scheme and should do so
        // only when another attempt follows.
        if (status == 401 && attempt < 2 && auth->answerChallenge(outcome.errorUrl, MyWebdavAuth_c::challengesOf(outcome.errorHeaders)))
            continue;
        // A status such as 404 for DELETE or 405 for MKCOL arrives here as an error. If the call
        // accepts it, it becomes a response with status and headers but an empty body.
        if (status && call.accept.contains(*status)) {
            auto resp = std::make_shared<MyNetResponse_c>();
            resp->statusCode = *status;
            resp->uri = call.url;
            resp->headers = outcome.errorHeaders;
            resp->responseType = MyRespType_e::Bytes;
            co_return resp;
        }
        throw MyWebdavError_c(describe(call.method, call.url) + QStringLiteral(": ") + QString::fromUtf8(error.what()), status,
                              error.kind());
    }
}

MyWebdavClient_c::Call MyWebdavClient_c::makeCall(const char *method, QUrl url, QList<int> accept)
{
    Call c;
    c.method = QByteArray(method);
    c.url = std::move(url);
    c.accept = std::move(accept);
    return c;
}

QCoro::Task<> MyWebdavClient_c::checkOptions(QUrl url)
{
    // Only 200 passes; anything else throws and so stops the operation that called this. On an
    // unsettled connection the 401 is answered here, before write sends a large body.
    Call options = makeCall("OPTIONS", url, {200});   // not inside the co_await: GCC 12 miscompiles literals there
    co_await send(std::move(options));
}

QCoro::Task<> MyWebdavClient_c::ping()
{
    co_await checkOptions(m_base);
}

QCoro::Task<QByteArray> MyWebdavClient_c::read(QString path)
{
    const QUrl url = urlOf(path);
    co_await checkOptions(url);
    Call get = makeCall("GET", url, {200});
    const MyNetResp resp = co_await send(std::move(get));
    co_return resp->body;
}

QCoro::Task<> MyWebdavClient_c::readToFile(QString path, QString localPath, MyProgressFn progress,
                                           std::shared_ptr<MyCancelToken_c> cancel)
{
    const QUrl url = urlOf(path);
    co_await checkOptions(url);
    Call get = makeCall("GET", url, {200});
    // The path, the progress and the cancel token belong to the GET alone; the OPTIONS request
    // before it runs without them.
    get.downloadPath = localPath;
    get.onReceive = std::move(progress);
    get.cancel = std::move(cancel);
    co_await send(std::move(get));
}

QCoro::Task<QList<MyWebdavEntry_c>> MyWebdavClient_c::propfind(QString path, bool members)
{
    const QUrl url = urlOf(path);
    Call find = makeCall("PROPFIND", url, {207});
    // Depth 1 asks for the folder and its direct members, 0 for the resource itself.
    find.headers.insert(QStringLiteral("Depth"), members ? QStringLiteral("1") : QStringLiteral("0"));
    find.body = kPropfindBody;
    find.contentType = QStringLiteral("application/xml; charset=utf-8");
    const MyNetResp resp = co_await send(std::move(find));
    // A listing of thousands of entries takes a while to read: not on the GUI thread.
    const QByteArray body = resp->body;
    // The worker gets copies of all it needs, so it shares no variable with this coroutine.
    QFuture<QList<MyWebdavEntry_c>> parsed = QtConcurrent::run([body, path, url, members] {
        return myWebdavParseMultistatus(body, path, url, members);
    });
    co_return co_await parsed;
}

QCoro::Task<QList<MyWebdavEntry_c>> MyWebdavClient_c::readDir(QString folder)
{
    co_return co_await propfind(MyWebdavPath::asFolder(folder), true);
}

QCoro::Task<MyWebdavEntry_c> MyWebdavClient_c::readProps(QString path)
{
    const QList<MyWebdavEntry_c> entries = co_await propfind(path, false);
    // value(0) gives a default entry when the answer lists nothing, where at(0) would fail.
    co_return entries.value(0);
}

QCoro::Task<> MyWebdavClient_c::mkdir(QString path)
{
    // 405 is the answer for a folder that already exists. Accepting it lets makeParents run over
    // existing folders.
    Call mkcol = makeCall("MKCOL", urlOf(MyWebdavPath::asFolder(path)), {201, 405});
    co_await send(std::move(mkcol));
}

QCoro::Task<> MyWebdavClient_c::makeParents(QString folder)
{
    // "/a/b/" creates "/a/" and then "/a/b/", each awaited before the next, because MKCOL fails
    // when the parent is missing. "/" sends nothing.
    const QStringList segments = folder.split(u'/', Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    for (const QString &segment : segments) {
        path += segment + u'/';
        co_await mkdir(path);
    }
}

QCoro::Task<> MyWebdavClient_c::write(QString path, MyWebdavBody body, QString contentType, MyProgressFn progress,
                                      std::shared_ptr<MyCancelToken_c> cancel)
{
    const QUrl url = urlOf(path);
    co_await checkOptions(url);
    // A PUT does not create missing folders, so they are made first, at the cost of one MKCOL per
    // level on every write.
    co_await makeParents(MyWebdavPath::folderOf(path));
    Call put = makeCall("PUT", url, {200, 201, 204});
    put.contentType = contentType;
    put.onSend = std::move(progress);
    put.cancel = std::move(cancel);
    // Bytes are copied into each attempt's request and need no rewinding; a device is shared with
    // the caller and kept alive by the call.
    if (auto *bytes = std::get_if<QByteArray>(&body))
        put.body = *bytes;
    else
        put.device = std::get<std::shared_ptr<QIODevice>>(body);
    co_await send(std::move(put));
}

QCoro::Task<> MyWebdavClient_c::rename(QString from, QString to)
{
    const QUrl target = urlOf(to);
    // 409 is accepted here because it tells that the target's folder is missing, which is mended
    // below.
    Call move = makeCall("MOVE", urlOf(from), {201, 204, 207, 409});
    move.headers.insert(QStringLiteral("Destination"), QString::fromLatin1(target.toEncoded()));
    // "F" forbids replacing an existing target. The server then answers 412, which is not accepted
    // and throws.
    move.headers.insert(QStringLiteral("Overwrite"), QStringLiteral("F"));
    // Sent as a copy, since the same call may be sent again below.
    const MyNetResp resp = co_await send(move);
    if (resp->statusCode != 409)
        co_return;
    // Without its trailing slash a folder target "/x/y/" is treated like a file, so that its
    // parent "/x/" is made and not the target itself.
    QString parent = to;
    while (parent.endsWith(u'/'))
        parent.chop(1);
    co_await makeParents(MyWebdavPath::folderOf(parent));
    // 409 is no longer accepted, so a second one throws instead of starting another round.
    move.accept = {201, 204, 207};
    co_await send(std::move(move));
}

QCoro::Task<> MyWebdavClient_c::remove(QString path)
{
    // 404 counts as done: removing what is already gone succeeds.
    Call del = makeCall("DELETE", urlOf(path), {200, 204, 404});
    co_await send(std::move(del));
}
