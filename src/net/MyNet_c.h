#pragma once

#include "MyErrTipStr_c.h"
#include "MyLogger.h"
#include "MyNetHeaders_c.h"
#include "MyNetTransfer.h"
#include "MyNetTypes.h"

#include <QCoroTask>
#include <QObject>

class QIODevice;
class QNetworkAccessManager;

// Named options of the requests (C++20 designated initialisers: {.doErrTip = false}).
struct MyNetGetOpt {
    std::optional<MyErrTipStr_c> errTipObj;
    MyHeaderMap header;
    MyProgressFn onReceiveProgress;
    std::optional<QString> prefix;   // put in front of the path instead of the service address
    MyQuery queryParameters;
    MyRespType_e responseType = MyRespType_e::Json;
    QString downloadPath;   // not empty: the body streams into this file (as download does)
};
struct MyNetPostOpt {
    std::shared_ptr<MyCancelToken_c> cancelToken;
    bool cancelIsFailure = true;   // MyNetRequest_c::cancelIsFailure
    QString contentType = QStringLiteral("application/x-www-form-urlencoded");
    MyNetBody data;
    bool doErrTip = true;
    bool doFlushJwt = true;   // sign-in calls pass false
    std::optional<MyErrTipStr_c> errTipObj;
    MyHeaderMap header;
    MyQuery queryParameters;
};
struct MyNetPostJsonOpt {
    std::shared_ptr<MyCancelToken_c> cancelToken;
    bool cancelIsFailure = true;   // MyNetRequest_c::cancelIsFailure
    MyNetBody data;
    bool doErrTip = true;
    std::optional<MyErrTipStr_c> errTipObj;
    MyQuery queryParameters;
};
struct MyNetPlainGetOpt {
    MyQuery queryParameters;
    QString downloadPath;   // not empty: the body streams into this file (as download does)
};
struct MyNetBiliGetOpt {
    MyHeaderMap header;
    MyBiliHeaders_e headerType = MyBiliHeaders_e::WWW;
    MyProgressFn onReceiveProgress;
    MyQuery queryParameters;
    MyRespType_e responseType = MyRespType_e::Json;
    QString downloadPath;   // not empty: the body streams into this file (as download does)
};
struct MyNetPutOpt {
    std::shared_ptr<MyCancelToken_c> cancelToken;
    bool cancelIsFailure = true;   // MyNetRequest_c::cancelIsFailure
};
using MyNetPutData = std::variant<QByteArray, std::shared_ptr<QIODevice>>;

// The HTTP client of the program: one instance (MyNet_c::to()) with two connection pools.
//
// The service client (myGet, myPost, myPost_json) talks to the maker's service. Before a
// request it adds "Referer", "Origin" and "Host" (unless the caller gave them), "User-Agent"
// ("TesseloMusic App"), "ClientInfo" (getUserAgentStr) and, only when the address is the
// service's own origin, "JwtUser". After it, the envelope is parsed (MyResponse_c::fromResp):
// 2000 passes; 4000 refreshes the sign-in once and repeats the request once ("flushJwt");
// every other code is shown as a toast ("istip") and logged — except 2777, a success whose tip
// the toast shows — and handed to the caller, which decides by the envelope.
//
// The plain client (get, download, bili_get, put) talks to any host: no service headers, no
// envelope check.
//
// Every failure (time-out per phase 7001/7002/7003, a status outside 200–299, an answer past
// what is read into memory 7005, a connection error, a cancelled request, more than 3
// redirects) is logged with its secrets masked, shown as a toast when asked, and makes the
// operation give nothing (nullptr). download alone throws it.
//
// While no service address is set (MyUrl_e::isServiceSet), a request to the service, or to any
// address on the placeholder's host, is not sent: it gives nothing, as a service out of reach
// does (envelope code -1, so the callers' caches answer), without a toast or an error entry;
// the log says once a run that the program runs without a service.
class MyNet_c : public QObject {
    Q_OBJECT

public:
    static MyNet_c *to();
    static const MyLogger &mylog();

    // Base options; tests and other clients (WebDAV) copy or change them.
    static inline MyNetOptions_c serviceOptions{std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(16), 3};
    static inline MyNetOptions_c plainOptions{std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(60), 3};

    static constexpr const char *clientName = "TesseloMusic";
    static constexpr const char *serviceUserAgent = "TesseloMusic App";
    static constexpr const char *appBranch = "Main";   // SettingStore::appBranchStr

    // The sign-in token ("JwtUser"); "" when signed out.
    const QString &jwtUser() const { return m_jwtUser; }
    void setJwtUser(const QString &token) { m_jwtUser = token; }
    // Clears the token, and the count of refreshes in a row with it.
    void signOut_todo()
    {
        m_jwtUser.clear();
        m_refreshesInARow = 0;
        ++m_signOuts;
    }

    // Service requests; nullptr when the request failed.
    QCoro::Task<MyNetResp> myGet(QString path, bool istip, MyNetGetOpt opt = {});
    QCoro::Task<MyNetResp> myPost(QString path, MyNetPostOpt opt = {});
    QCoro::Task<MyNetResp> myPost_json(QString path, MyNetPostJsonOpt opt = {});

    // Requests to any host; nullptr when the request failed.
    QCoro::Task<MyNetResp> get(QString url, MyHeaderMap header = {}, MyProgressFn onReceiveProgress = {},
                               MyRespType_e responseType = MyRespType_e::Json, MyNetPlainGetOpt opt = {});
    // Streams the body into savePath (its folder is created), written on a thread of its own
    // (MyNetFileSink). nullptr when the request cannot start (not an http(s) address); any later
    // failure is thrown as MyNetError_c after it was logged and shown. The target is replaced
    // only by a complete body. The GET operations stream the same way when their options name a
    // downloadPath, and give nothing on failure.
    QCoro::Task<MyNetResp> download(QString url, QString savePath, MyProgressFn onReceiveProgress = {});
    // get with a preset Bilibili header set, whose entries replace the caller's of the same name.
    QCoro::Task<MyNetResp> bili_get(QString url, MyNetBiliGetOpt opt = {});
    // contentType: empty gives "application/octet-stream"; sendTimeout replaces the base one.
    QCoro::Task<MyNetResp> put(QString url, QString contentType, MyNetPutData data, bool istip,
                               MyHeaderMap header = {}, MyProgressFn onSendProgress = {},
                               std::optional<std::chrono::milliseconds> sendTimeout = std::nullopt,
                               MyNetPutOpt opt = {});

    // "lrcid=7&lrcid=9"; throws MyException for an empty list.
    static QString listToUrlParams(const QList<qint64> &ids);
    // The "ClientInfo" text: compact JSON {"name", "version", "versionStr", "appBranch",
    // "system_type", "device_info"}. Empty (and one SEVERE entry each time) until the device
    // information is known; kept for the run once built.
    static QString getUserAgentStr();
    // The object behind it; throws while the device information is unknown.
    static ordered_json getUserAgent();

    // The toast of a code: the request's own table first, then the global one.
    static QString getErrTip(qint64 code, const QString &tip, const std::optional<MyErrTipStr_c> &requestTable);

    // Where toasts go: the overlay of the interface sets this. Without it the text is logged.
    using ToastHook = std::function<void(const QString &text)>;
    void setToastHook(ToastHook hook) { m_toastHook = std::move(hook); }
    // The user store's sign-in refresh (true when a new token is set) and what happens when a
    // refresh fails (the user is signed out). One refresh serves every request that got 4000
    // with the same token; a failed refresh signs out once and is not retried for that token.
    // After `maxRefreshes` refreshes in a row without a request of their tokens answered other
    // than 4000, the next 4000 refreshes nothing: `expired` runs instead (the user store signs out
    // and says so), and the request shows no toast of its own.
    // A sign-out (signOut_todo) or a sign-in of another token while a refresh waits takes over:
    // the requests that waited for it end with their 4000 answer, without a repeat (the refresh's
    // token would go with it, maybe to the service of a new address), a toast or a sign-out.
    using FlushSignIn = std::function<QCoro::Task<bool>()>;
    void setSignInHooks(FlushSignIn refresh, std::function<void()> signedOut, std::function<void()> expired = {},
                        int maxRefreshes = 3);
    int refreshesInARow() const { return m_refreshesInARow; }

signals:
    void signInRefreshed(bool ok);

private:
    explicit MyNet_c(QObject *parent = nullptr);

    QCoro::Task<MyNetResp> serviceCall(MyNetRequest_c rq);
    QCoro::Task<MyNetOutcome_c> serviceFetch(MyNetRequest_c rq);
    QCoro::Task<MyNetOutcome_c> plainFetch(MyNetRequest_c rq);
    // Overtaken: the sign-in changed hands while the refresh waited (see setSignInHooks).
    enum class Refresh { Renewed, Failed, Expired, Overtaken };
    QCoro::Task<Refresh> refreshSignIn(QString sentToken);
    MyNetRequest_c serviceRequest(QByteArray method, const QString &path, const std::optional<QString> &prefix,
                                  const MyHeaderMap &header, const MyQuery &query) const;
    void onErrorDo(const MyNetRequest_c &rq, const MyNetError_c &error);
    void toast(const QString &text);

    QNetworkAccessManager *m_serviceClient;
    QNetworkAccessManager *m_plainClient;
    QString m_jwtUser;
    ToastHook m_toastHook;
    FlushSignIn m_flushSignIn;
    std::function<void()> m_signedOut;
    std::function<void()> m_expired;
    int m_maxRefreshes = 3;
    int m_refreshesInARow = 0;
    bool m_refreshing = false;
    std::optional<QString> m_refreshedFrom;   // the token the last refresh replaced (or tried to)
    Refresh m_refreshOutcome = Refresh::Failed;   // … and how that ended
    quint64 m_signOuts = 0;
};
