#include "MyResponse_c.h"

#include "MyLogger.h"
#include "MyNetLogMask.h"
#include "MyNetTypes.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// The network client's logger (MyNet_c's), named here so that the envelope reads without the client.
const MyLogger &netLog()
{
    static const MyLogger instance(QStringLiteral("MyNet_c"));
    return instance;
}

QString payloadText(const ordered_json &data)
{
    return data.is_string() ? fromStd(data.get<std::string>()) : dumpJson(data);
}

// The envelope of a JSON object, or the error that makes it (-1, "", "").
MyResponse_c envelopeOf(const ordered_json &j, QString &error)
{
    if (j.is_discarded())
        error = QStringLiteral("the body is not JSON");
    else if (!j.is_object())
        error = QStringLiteral("the body is not a JSON object");
    else
        return MyResponse_c::fromJson(j);
    return MyResponse_c(-1, "", QString());
}

// A body read into an envelope, with what its failure logs. Touches nothing but its own values:
// it runs on worker threads too.
struct Parsed {
    MyResponse_c env;
    QString error;   // not empty: the body gave no envelope
    QString text;    // the body as text, for the log of a failure
};

Parsed parseBody(const QByteArray &body)
{
    Parsed out;
    try {
        // Read as UTF-8 as it came; a body that does not read so (broken UTF-8 inside a text,
        // or no JSON at all) is read again as text, its broken sequences replaced, so that it
        // gives what fromJsonStr gives.
        const ordered_json j = ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        if (!j.is_discarded()) {
            out.env = envelopeOf(j, out.error);
        } else {
            out.text = QString::fromUtf8(body);
            out.env = envelopeOf(parseJsonOrDiscard(out.text), out.error);
        }
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
        out.env = MyResponse_c(-1, "", QString());
    }
    if (!out.error.isEmpty() && out.text.isNull())
        out.text = QString::fromUtf8(body);
    return out;
}

void logParseFailure(const Parsed &parsed)
{
    netLog().severe(MyLogItem(QStringLiteral("Json解析错误"), QStringList{parsed.error, MyNetLogMask::text(parsed.text)}));
}

} // namespace

QThreadPool *myAnswerPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

MyResponse_c MyResponse_c::fromResp(const std::shared_ptr<MyNetResponse_c> &resp)
{
    if (!resp)
        return MyResponse_c(-1, "", QString());
    if (resp->respCache)
        return *resp->respCache;
    MyResponse_c env;
    try {
        if (resp->responseType == MyRespType_e::Bytes) {
            env = MyResponse_c(2000, "", QString());
        } else {
            Parsed parsed = parseBody(resp->body);
            if (!parsed.error.isEmpty())
                logParseFailure(parsed);
            env = std::move(parsed.env);
        }
    } catch (const std::exception &e) {
        netLog().severe(MyLogItem(QStringLiteral("resp 解析错误"), QStringList{QString::fromUtf8(e.what())}));
        env = MyResponse_c(-1, "", QString());
    }
    resp->respCache = env;
    return env;
}

QCoro::Task<> MyResponse_c::parseOnce(std::shared_ptr<MyNetResponse_c> resp)
{
    if (!resp || resp->respCache || resp->responseType == MyRespType_e::Bytes || resp->body.size() < parseOnWorkerFrom) {
        fromResp(resp);
        co_return;
    }
    // The worker gets its own reference to the body, which nobody changes while it is shared.
    QFuture<Parsed> parsing = QtConcurrent::run(myAnswerPool(), [body = resp->body] { return parseBody(body); });
    Parsed parsed = co_await parsing;
    if (resp->respCache)
        co_return;   // parsed meanwhile by a caller that did not wait
    if (!parsed.error.isEmpty())
        logParseFailure(parsed);
    resp->respCache = std::move(parsed.env);
}

MyResponse_c MyResponse_c::fromJson(const ordered_json &j)
{
    if (!j.is_object())
        throw MyException(QStringLiteral("the envelope is not a JSON object"));
    MyResponse_c env(-1, ordered_json::object(), QString());
    if (auto it = j.find("code"); it != j.end() && !it->is_null()) {
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw MyException(QStringLiteral("the envelope's code is out of range"));
        if (!it->is_number_integer())
            throw MyException(QStringLiteral("the envelope's code is not an integer"));
        env.code = it->get<qint64>();
    }
    if (auto it = j.find("data"); it != j.end() && !it->is_null())
        env.data = *it;
    if (auto it = j.find("tip"); it != j.end() && !it->is_null()) {
        if (!it->is_string())
            throw MyException(QStringLiteral("the envelope's tip is not a text"));
        env.tip = fromStd(it->get<std::string>());
    }
    return env;
}

MyResponse_c MyResponse_c::fromJsonStr(const QString &text)
{
    QString error;
    try {
        MyResponse_c env = envelopeOf(parseJsonOrDiscard(text), error);
        if (error.isEmpty())
            return env;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    logParseFailure(Parsed{MyResponse_c(), error, text});
    return MyResponse_c(-1, "", QString());
}

bool MyResponse_c::isSuccess(Check check) const
{
    if (code != 2000 && code != 2777)
        return false;
    if (!check.checkDataNotEmpty)
        return true;
    if (data.is_number() || data.is_boolean())
        return true;
    if (data.is_string())
        return !data.get_ref<const std::string &>().empty();
    if (data.is_array() || data.is_object())
        return !data.empty();
    return false;
}

QString MyResponse_c::toString() const
{
    return QString::number(code) + QStringLiteral("; ") + payloadText(data) + QStringLiteral("; ") + tip;
}

QString MyResponse_c::toMaskedString() const
{
    return MyResponse_c(code, MyNetLogMask::json(data), tip).toString();
}
