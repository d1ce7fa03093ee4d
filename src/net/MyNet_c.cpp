/*
 * Builds HTTP requests, runs them as coroutines and turns their failures into log entries and
 * toasts. A service call goes from myGet or myPost through serviceRequest, which forms the address
 * and headers, to serviceCall and serviceFetch, which add the sign-in token, await the transfer
 * and judge the envelope code. A 4000 answer can lead to refreshSignIn, where concurrent requests
 * share one refresh through m_refreshing, m_refreshedFrom and m_refreshOutcome, and then to one
 * repeat. The plain operations use plainFetch instead, without token or envelope. Both paths
 * report transfer errors through onErrorDo.
 */
#include "MyNet_c.h"

#include "MyGlobalUtil_c.h"
#include "MyNetLogMask.h"
#include "MyUrl_e.h"

#include <QCoroSignal>
#include <QIODevice>
#include <QNetworkAccessManager>

namespace {

// serviceFetch strips these from a request that leaves the service's own origin, even when the
// caller set them.
constexpr const char *secretHeaders[] = {"JwtUser", "Cookie", "Authorization", "Proxy-Authorization"};

QByteArray percent(const QString &text) { return QUrl::toPercentEncoding(text); }

// Keys and values are encoded before they are joined, so a '&' or '=' inside a value cannot split
// a pair. A query already in the address is kept: "a=1" with the pair b, "x y" becomes
// "a=1&b=x%20y".
void appendQuery(QUrl &url, const MyQuery &query)
{
    if (query.isEmpty())
        return;
    QByteArrayList pairs;
    for (const auto &[key, value] : query)
        pairs << percent(key) + '=' + percent(value);
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString added = QString::fromLatin1(pairs.join('&'));
    url.setQuery(existing.isEmpty() ? added : existing + u'&' + added, QUrl::StrictMode);
}

// A string comes out bare, without JSON quotes, and null as an empty value; other values keep
// their JSON form, so 5 gives "5".
QString jsonValueText(const ordered_json &value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_null())
        return QString();
    return dumpJson(value);
}

// The bytes of a POST body under its content type.
QByteArray encodeBody(const MyNetBody &data, const QString &contentType)
{
    if (const auto *bytes = std::get_if<QByteArray>(&data))
        return *bytes;
    const auto *json = std::get_if<ordered_json>(&data);
    if (!json)
        return {};
    // The prefix test also accepts a content type with a charset behind it. {"id":7,"q":"a b"}
    // becomes "id=7&q=a%20b".
    if (json->is_object() && contentType.startsWith(QLatin1String("application/x-www-form-urlencoded"))) {
        QByteArrayList pairs;
        for (auto it = json->begin(); it != json->end(); ++it)
            pairs << percent(fromStd(it.key())) + '=' + percent(jsonValueText(it.value()));
        return pairs.join('&');
    }
    // Under a JSON content type a string falls through to the dump below, which keeps its quotes.
    if (json->is_string() && !contentType.contains(QLatin1String("json")))
        return QByteArray::fromStdString(json->get<std::string>());
    return dumpJsonStd(*json).c_str();
}

} // namespace

MyNet_c::MyNet_c(QObject *parent)
    : QObject(parent)
    , m_serviceClient(new QNetworkAccessManager(this))
    , m_plainClient(new QNetworkAccessManager(this))
{
}

MyNet_c *MyNet_c::to()
{
    // Lives to the end of the process: requests may still be finishing while it shuts down.
    static MyNet_c *instance = new MyNet_c();
    return instance;
}

const MyLogger &MyNet_c::mylog()
{
    static const MyLogger logger(QStringLiteral("MyNet_c"));
    return logger;
}

// An empty refresh hook makes a refresh count as failed, and an empty expired hook lets signedOut
// run in its place.
void MyNet_c::setSignInHooks(FlushSignIn refresh, std::function<void()> signedOut, std::function<void()> expired,
                             int maxRefreshes)
{
    m_flushSignIn = std::move(refresh);
    m_signedOut = std::move(signedOut);
    m_expired = std::move(expired);
    m_maxRefreshes = maxRefreshes;
}

// ---- service client

MyNetRequest_c MyNet_c::serviceRequest(QByteArray method, const QString &path, const std::optional<QString> &prefix,
                                       const MyHeaderMap &header, const MyQuery &query) const
{
    QString address;
    // A given prefix wins for any path. Otherwise a path that starts with '/' or '.' is joined to
    // the service address, and anything else is taken as a full address, which may belong to
    // another host.
    if (prefix)
        address = urlJoinPath(*prefix, path);
    else if (path.startsWith(u'/') || path.startsWith(u'.'))
        address = urlJoinPath(MyUrl_e::myUrl_prefix, path);
    else
        address = path;
    MyNetRequest_c rq;
    rq.method = std::move(method);
    rq.url = QUrl(address);
    appendQuery(rq.url, query);
    rq.headers = header;
    const std::pair<const char *, const QString *> site[] = {
        {"Referer", &MyUrl_e::myUrl_referer}, {"Origin", &MyUrl_e::myUrl_origin}, {"Host", &MyUrl_e::myUrl_host}};
    // The check ignores case, so a caller's "referer" keeps the preset "Referer" out instead of
    // both being sent.
    for (const auto &[name, value] : site)
        if (!myHeaderHas(rq.headers, QLatin1String(name)))
            rq.headers.insert(QLatin1String(name), *value);
    // A copy: a later change of serviceOptions leaves a request that is already built alone.
    rq.options = serviceOptions;
    return rq;
}

QCoro::Task<MyNetResp> MyNet_c::myGet(QString path, bool istip, MyNetGetOpt opt)
{
    MyNetRequest_c rq = serviceRequest("GET", path, opt.prefix, opt.header, opt.queryParameters);
    rq.istip = istip;
    rq.flushJwt = true;
    rq.errTipObj = std::move(opt.errTipObj);
    // Must come before the next line, which moves downloadPath away. A body that goes to a file is
    // marked Bytes whatever type the caller asked for.
    rq.responseType = opt.downloadPath.isEmpty() ? opt.responseType : MyRespType_e::Bytes;
    rq.downloadPath = std::move(opt.downloadPath);
    rq.onReceiveProgress = std::move(opt.onReceiveProgress);
    co_return co_await serviceCall(std::move(rq));
}

QCoro::Task<MyNetResp> MyNet_c::myPost(QString path, MyNetPostOpt opt)
{
    MyNetRequest_c rq = serviceRequest("POST", path, std::nullopt, opt.header, opt.queryParameters);
    rq.contentType = opt.contentType;
    // Encoded once here, so a repeat after a sign-in refresh sends the same bytes.
    rq.body = encodeBody(opt.data, opt.contentType);
    rq.cancelToken = std::move(opt.cancelToken);
    rq.cancelIsFailure = opt.cancelIsFailure;
    rq.istip = opt.doErrTip;
    rq.flushJwt = opt.doFlushJwt;
    rq.errTipObj = std::move(opt.errTipObj);
    co_return co_await serviceCall(std::move(rq));
}

QCoro::Task<MyNetResp> MyNet_c::serviceCall(MyNetRequest_c rq)
{
    // Whatever fails on the way gives no response; the failures of the request itself were
    // logged and shown by the interceptors already.
    try {
        const MyNetOutcome_c out = co_await serviceFetch(std::move(rq));
        co_return out.resp;
    } catch (const std::exception &e) {
        // An exception that gets this far, say from a sign-out hook, is logged and reaches the
        // caller as a null response.
        mylog().severe(MyLogItem(QStringLiteral("网络请求错误"), QStringList{QString::fromUtf8(e.what())}));
    }
    co_return MyNetResp();
}

QCoro::Task<MyNetResp> MyNet_c::myPost_json(QString path, MyNetPostJsonOpt opt)
{
    // Built as a named value: GCC 12 destroys an aggregate temporary inside co_await twice.
    MyNetPostOpt post{
        .cancelToken = std::move(opt.cancelToken),
        .cancelIsFailure = opt.cancelIsFailure,
        .contentType = QStringLiteral("application/json"),
        .data = std::move(opt.data),
        .doErrTip = opt.doErrTip,
        .doFlushJwt = true,
        .errTipObj = std::move(opt.errTipObj),
        .queryParameters = std::move(opt.queryParameters),
    };
    // The content type set above makes encodeBody write an object as JSON text instead of form
    // pairs.
    co_return co_await myPost(std::move(path), std::move(post));
}

// Sends one service request and judges its envelope. It calls itself for the repeat after a
// refresh, at most one level deep, because the repeat has flushJwt off.
QCoro::Task<MyNetOutcome_c> MyNet_c::serviceFetch(MyNetRequest_c rq)
{
    // Without a service address nothing is prepared either (the client description would be
    // built, and its failure logged, for a request that never leaves).
    if (MyUrl_e::isPlaceholderAddress(rq.url)) {
        const MyNetError_c refused(MyNetErrorKind_e::NoService, QStringLiteral("no service address is set"));
        onErrorDo(rq, refused);
        co_return MyNetOutcome_c{nullptr, refused};
    }
    // Request interceptor. The token and cookies go to the service's own origin only: a full
    // address of another host (media, images, a server address being tested) goes without them.
    const bool own = MyUrl_e::isServiceOrigin(rq.url);
    // Kept as a copy because m_jwtUser can change during the awaits below. The answer has to be
    // judged against the token it was sent with, not the one set by then.
    const QString sentToken = own ? m_jwtUser : QString();
    if (own) {
        myHeaderSet(rq.headers, QStringLiteral("JwtUser"), m_jwtUser);
    } else {
        for (const char *name : secretHeaders)
            myHeaderRemove(rq.headers, QLatin1String(name));
    }
    // Replaces a value from the caller, unlike "Referer", "Origin" and "Host", which
    // serviceRequest adds only when they are absent.
    myHeaderSet(rq.headers, QStringLiteral("User-Agent"), QLatin1String(serviceUserAgent));
    myHeaderSet(rq.headers, QStringLiteral("ClientInfo"), getUserAgentStr());

    MyNetOutcome_c out = co_await myNetTransfer(m_serviceClient, rq);
    // Has to come before the envelope is read: the code below dereferences out.resp without a
    // check.
    if (out.error) {
        onErrorDo(rq, *out.error);
        co_return out;
    }

    // Response interceptor. A large body is parsed on a worker; the callers then read the
    // envelope from the response's cache.
    co_await MyResponse_c::parseOnce(out.resp);
    const MyResponse_c &env = *out.resp->respCache;
    // The token was taken: the refreshes that led to it worked. (Not the refresh's own request,
    // which the service answers whatever it then thinks of the token it gives.)
    if (!m_refreshing && !sentToken.isEmpty() && env.code != 4000 && env.code != -1 && sentToken == m_jwtUser)
        m_refreshesInARow = 0;
    if (env.code == 2000)
        co_return out;
    bool quiet = false;   // the sign-in ended otherwise, and the user was told so (or acted)
    // A 4000 answer from another host says nothing about this sign-in, so it starts no refresh.
    if (env.code == 4000 && rq.flushJwt && own) {
        const Refresh refresh = co_await refreshSignIn(sentToken);
        if (refresh == Refresh::Renewed) {
            // The copy still carries the old "JwtUser" header; the nested call overwrites it with
            // the token that the refresh has set.
            MyNetRequest_c again = rq;
            again.flushJwt = false;   // a 4000 answer to the repeat is final
            co_return co_await serviceFetch(std::move(again));
        }
        quiet = refresh == Refresh::Expired || refresh == Refresh::Overtaken;
    }
    if (rq.istip && !quiet)
        toast(getErrTip(env.code, env.tip, rq.errTipObj));
    if (env.code != 2777) {
        ordered_json where;
        where["headers"] = toStd(MyNetLogMask::responseHeaders(out.resp->headers));
        where["uri"] = toStd(MyNetLogMask::url(out.resp->uri));
        mylog().severe(MyLogItem(QStringLiteral("网络请求失败"), QStringList{env.toMaskedString(), dumpJson(where)}));
    }
    // The response is handed over although its code is not 2000. A caller that only checks for
    // null would take a refused request for a success.
    co_return out;
}

// Decides what a 4000 answer leads to. The first request to arrive runs the hook; those that come
// during the refresh wait for its signal, and those that come later with the same token read the
// stored outcome.
QCoro::Task<MyNet_c::Refresh> MyNet_c::refreshSignIn(QString sentToken)
{
    // The requests that share a refresh end alike; the toast of "expired" is shown once.
    const auto shared = [this] { return m_refreshOutcome == Refresh::Expired ? Refresh::Failed : m_refreshOutcome; };
    if (sentToken.isEmpty())
        co_return Refresh::Failed;   // sent signed out: there is no sign-in to refresh
    // The wait ends with the emit at the end of the running refresh. The outcome is stored before
    // that emit, so shared() reads the new one.
    if (m_refreshing) {
        co_await qCoro(this, &MyNet_c::signInRefreshed);
        co_return shared();
    }
    // Example: A and B both go out with token T1. A is refused and its refresh sets T2. When B's
    // refusal comes in later, it gets Renewed from here and repeats with T2, without a second
    // refresh.
    if (m_refreshedFrom == sentToken)   // this token was refreshed already; its requests repeat or fail alike
        co_return shared();
    // With a limit of 3, three refreshes raise the count to 1, 2 and 3, and the next refused token
    // ends here. serviceFetch sets the count back to 0 once a current token is accepted.
    if (m_refreshesInARow >= m_maxRefreshes) {
        // Every new token was refused at once: refreshing again would go on without end.
        mylog().info(MyLogItem(QStringLiteral("刷新登录失败"),
                               QStringList{QStringLiteral("%1 refreshes in a row: signed out").arg(m_refreshesInARow)}));
        // Remembered so that late 4000 answers to the same token end as Failed above, without
        // another sign-out or another run of the hook.
        m_refreshedFrom = sentToken;
        m_refreshOutcome = Refresh::Expired;
        // Comes after the log entry, since it resets the count printed there, and before the
        // hooks, so they find the token already cleared.
        signOut_todo();
        if (m_expired)
            m_expired();
        else if (m_signedOut)
            m_signedOut();
        emit signInRefreshed(false);
        co_return Refresh::Expired;
    }
    // Counted before the outcome is known, so a failed refresh counts as well. The flag must be up
    // before the first await, or a second 4000 would start a refresh of its own.
    ++m_refreshesInARow;
    m_refreshing = true;
    m_refreshedFrom = sentToken;
    // Compared after the await to notice a sign-out in between: 2 before and 3 after means
    // overtaken, even if the hook reports success.
    const quint64 signOuts = m_signOuts;
    bool ok = false;
    if (m_flushSignIn) {
        const FlushSignIn refresh = m_flushSignIn;   // kept in this frame while it runs
        // A throwing hook counts as a failed refresh. If its exception left this function,
        // m_refreshing would stay true and later 4000 answers would wait for a signal that is not
        // sent.
        try {
            ok = co_await refresh();
        } catch (const std::exception &e) {
            mylog().severe(MyLogItem(QStringLiteral("刷新登录失败"), QStringList{QString::fromUtf8(e.what())}));
        }
    }
    m_refreshing = false;
    // Signed out meanwhile, or (the refresh having set no token) signed in with another one.
    const bool overtaken = signOuts != m_signOuts || (!ok && m_jwtUser != sentToken);
    // Overtaken is tested first: a refresh that succeeded after a sign-out must not lead to a
    // repeat.
    m_refreshOutcome = overtaken ? Refresh::Overtaken : ok ? Refresh::Renewed : Refresh::Failed;
    if (overtaken) {
        mylog().info(MyLogItem(QStringLiteral("刷新登录"), QStringList{QStringLiteral("overtaken by a sign-out or sign-in")}));
    } else if (!ok) {
        mylog().info(MyLogItem(QStringLiteral("刷新登录失败"), QStringList{QStringLiteral("signed out")}));
        // Reached only when nobody else changed the sign-in; after an overtaken refresh this would
        // clear the token of the newer one.
        signOut_todo();
        if (m_signedOut)
            m_signedOut();
    }
    // Wakes the waiting requests, so it has to follow the store to m_refreshOutcome and the
    // sign-out.
    emit signInRefreshed(m_refreshOutcome == Refresh::Renewed);
    co_return m_refreshOutcome;
}

// ---- plain client

QCoro::Task<MyNetOutcome_c> MyNet_c::plainFetch(MyNetRequest_c rq)
{
    // The request is passed without a move because onErrorDo still needs its headers, address and
    // toast settings.
    MyNetOutcome_c out = co_await myNetTransfer(m_plainClient, rq);
    if (out.error)
        onErrorDo(rq, *out.error);
    co_return out;
}

QCoro::Task<MyNetResp> MyNet_c::get(QString url, MyHeaderMap header, MyProgressFn onReceiveProgress,
                                    MyRespType_e responseType, MyNetPlainGetOpt opt)
{
    MyNetRequest_c rq;
    rq.url = QUrl(url);
    appendQuery(rq.url, opt.queryParameters);
    rq.headers = std::move(header);
    rq.onReceiveProgress = std::move(onReceiveProgress);
    // Read before downloadPath is moved on the next line.
    rq.responseType = opt.downloadPath.isEmpty() ? responseType : MyRespType_e::Bytes;
    rq.downloadPath = std::move(opt.downloadPath);
    rq.options = plainOptions;
    rq.istip = true;
    const MyNetOutcome_c out = co_await plainFetch(std::move(rq));
    co_return out.resp;
}

QCoro::Task<MyNetResp> MyNet_c::download(QString url, QString savePath, MyProgressFn onReceiveProgress)
{
    MyNetRequest_c rq;
    rq.url = QUrl(url);
    rq.downloadPath = std::move(savePath);
    rq.onReceiveProgress = std::move(onReceiveProgress);
    rq.responseType = MyRespType_e::Bytes;
    rq.options = plainOptions;
    rq.istip = true;
    const QString scheme = rq.url.scheme().toLower();
    // A bare "song.mp3" parses as a relative address without a host and is refused here, before
    // anything is sent.
    if (!rq.url.isValid() || rq.url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        onErrorDo(rq, MyNetError_c(MyNetErrorKind_e::Other, QStringLiteral("not an http(s) address")));
        co_return MyNetResp();
    }
    const MyNetOutcome_c out = co_await plainFetch(std::move(rq));
    // plainFetch has logged the error and shown its toast by now, so a caller that catches this
    // need not report it again.
    if (out.error)
        throw *out.error;
    co_return out.resp;
}

QCoro::Task<MyNetResp> MyNet_c::bili_get(QString url, MyNetBiliGetOpt opt)
{
    MyHeaderMap header = std::move(opt.header);
    // Takes url while it is still whole; the call to get below moves it away.
    const MyHeaderMap preset = MyNetHeaders_c::biliHeaders(opt.headerType, url);
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        myHeaderSet(header, it.key(), it.value());
    MyNetPlainGetOpt plain{.queryParameters = std::move(opt.queryParameters), .downloadPath = std::move(opt.downloadPath)};
    co_return co_await get(std::move(url), std::move(header), std::move(opt.onReceiveProgress), opt.responseType,
                           std::move(plain));
}

QCoro::Task<MyNetResp> MyNet_c::put(QString url, QString contentType, MyNetPutData data, bool istip, MyHeaderMap header,
                                    MyProgressFn onSendProgress, std::optional<std::chrono::milliseconds> sendTimeout,
                                    MyNetPutOpt opt)
{
    MyNetRequest_c rq;
    rq.method = "PUT";
    rq.url = QUrl(url);
    rq.contentType = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    // The bytes go into the request itself. A device is shared instead: the request holds its own
    // reference, so the device outlives a caller that lets go of it early.
    if (auto *bytes = std::get_if<QByteArray>(&data))
        rq.body = *bytes;
    else
        rq.bodyDevice = std::get<std::shared_ptr<QIODevice>>(data);
    rq.istip = istip;
    rq.headers = std::move(header);
    rq.onSendProgress = std::move(onSendProgress);
    rq.options = plainOptions;
    // Replaces the quiet time of the sending phase alone; connecting and receiving keep the plain
    // limits.
    if (sendTimeout)
        rq.options.sendTimeout = *sendTimeout;
    rq.cancelToken = std::move(opt.cancelToken);
    rq.cancelIsFailure = opt.cancelIsFailure;
    const MyNetOutcome_c out = co_await plainFetch(std::move(rq));
    co_return out.resp;
}

// ---- failures and toasts

void MyNet_c::onErrorDo(const MyNetRequest_c &rq, const MyNetError_c &error)
{
    if (error.kind() == MyNetErrorKind_e::NoService) {
        // Not a failure: the program runs offline. Said once a run; no toast, the callers go on
        // as with a service out of reach.
        static bool told = false;
        // exchange() returns the old value while setting the new one, so only the first call logs.
        if (!std::exchange(told, true))
            mylog().info(MyLogItem(QStringLiteral("no service address"),
                                   QStringList{QStringLiteral("nothing is sent to %1").arg(rq.url.host())}));
        return;
    }
    ordered_json where;
    where["headers"] = toStd(MyNetLogMask::headers(rq.headers));
    where["uri"] = toStd(MyNetLogMask::url(rq.url));
    // With cancelIsFailure off, a cancelled request leaves an info entry and no toast. With it on,
    // it goes on below like other errors, with tip code -1.
    if (error.kind() == MyNetErrorKind_e::Cancelled && !rq.cancelIsFailure) {
        mylog().info(MyLogItem(QStringLiteral("网络请求取消"), QStringList{error.message(), dumpJson(where)}));
        return;
    }
    mylog().severe(MyLogItem(QStringLiteral("网络请求错误"), QStringList{error.message(), dumpJson(where)}));
    if (rq.istip)
        toast(getErrTip(error.tipCode(), QString(), rq.errTipObj));
}

QString MyNet_c::getErrTip(qint64 code, const QString &tip, const std::optional<MyErrTipStr_c> &requestTable)
{
    // A text found in the request's table ends the search even if it is empty; the global table is
    // asked only when tryGet gives no value.
    if (requestTable)
        if (std::optional<QString> text = requestTable->tryGet(code, tip))
            return *text;
    return MyErrTipStr_c::_instance().mustGet(code, tip);
}

void MyNet_c::toast(const QString &text)
{
    // An empty text means no toast, which lets a tip table silence a code.
    if (text.isEmpty())
        return;
    if (m_toastHook)
        m_toastHook(text);
    else
        mylog().info(MyLogItem(QStringLiteral("toast"), QStringList{text}));
}

// ---- client description

QString MyNet_c::listToUrlParams(const QList<qint64> &ids)
{
    // An empty list would otherwise give an empty string, and so a query without any id.
    if (ids.isEmpty())
        throw MyException(QStringLiteral("listToUrlParams needs at least one id"));
    QStringList pairs;
    for (qint64 id : ids)
        pairs << QStringLiteral("lrcid=") + QString::number(id);
    return pairs.join(u'&');
}

// ordered_json keeps the order of insertion, so the keys appear in the text in the order they are
// set here.
ordered_json MyNet_c::getUserAgent()
{
    ordered_json j;
    j["name"] = clientName;
    j["version"] = TESSELO_VERSION_CODE;
    j["versionStr"] = TESSELO_VERSION_STR;
    j["appBranch"] = appBranch;
    j["system_type"] = toStd(MySystemTypeStr_e::getSystemTypeStr());
    j["device_info"] = toStd(MyGlobalUtil_c::deviceUA());
    return j;
}

QString MyNet_c::getUserAgentStr()
{
    // Filled only by a build that succeeded. After a failure it stays empty, so the next request
    // tries again, while the current one goes out with an empty "ClientInfo".
    static std::optional<QString> built;
    if (built)
        return *built;
    try {
        // If building the object throws, the assignment does not happen and nothing half-made is
        // kept.
        built = dumpJson(getUserAgent());
        return *built;
    } catch (const std::exception &e) {
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("getUserAgentStr 构造Json失败"), QStringList{QString::fromUtf8(e.what())}));
    }
    return QString();
}
