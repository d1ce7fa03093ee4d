/*
 * Gives the stores one way to send GET, form and JSON requests: each function packs the request's
 * texts and query into the client's options, awaits the client and turns the reply into a
 * MyResponse_c.
 */
#include "MyServiceCall.h"

#include "MyNet_c.h"
#include "MyPopup.h"

namespace myservice {

MyErrTipStr_c tipTable(const QHash<qint64, QString> &texts)
{
    MyErrTipStr_c table;
    table.addAll(texts);
    return table;
}

bool isSuccessCode(qint64 code) { return code == 2000 || code == 2777; }

// The arguments are taken by value because the coroutine goes on after the caller's temporaries
// may be gone; references could dangle across the wait.
QCoro::Task<MyResponse_c> getEnvelope(QString path, QHash<qint64, QString> texts, MyQuery query, bool show)
{
    MyNetGetOpt opt{.errTipObj = tipTable(texts), .queryParameters = std::move(query)};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(std::move(path), show, std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

QCoro::Task<MyResponse_c> postForm(QString path, QHash<qint64, QString> texts, MyQuery query, MyNetBody form, bool show)
{
    // Here `show` travels inside the options, while myGet takes it as an argument of its own.
    MyNetPostOpt opt{.data = std::move(form), .doErrTip = show, .errTipObj = tipTable(texts),
                     .queryParameters = std::move(query)};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(std::move(path), std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

QCoro::Task<MyResponse_c> postJson(QString path, QHash<qint64, QString> texts, MyQuery query, MyNetBody body)
{
    // There is no `show` for JSON requests, so the option keeps the default of its type.
    MyNetPostJsonOpt opt{.data = std::move(body), .errTipObj = tipTable(texts), .queryParameters = std::move(query)};
    const MyNetResp resp = co_await MyNet_c::to()->myPost_json(std::move(path), std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

void unreadableAnswer(const MyLogger &log, const QString &path, const QString &failText, const QString &error, bool show)
{
    log.severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{path, error}));
    if (show)
        MyPopup::showSWinToast(failText);
}

} // namespace myservice
