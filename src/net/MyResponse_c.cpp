#include "MyResponse_c.h"

#include "MyLogger.h"
#include "MyNetLogMask.h"
#include "MyNetTypes.h"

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

} // namespace

MyResponse_c MyResponse_c::fromResp(const std::shared_ptr<MyNetResponse_c> &resp)
{
    if (!resp)
        return MyResponse_c(-1, "", QString());
    if (resp->respCache)
        return *resp->respCache;
    MyResponse_c env;
    try {
        env = resp->responseType == MyRespType_e::Bytes ? MyResponse_c(2000, "", QString())
                                                        : fromJsonStr(resp->text());
    } catch (const std::exception &e) {
        netLog().severe(MyLogItem(QStringLiteral("resp 解析错误"), QStringList{QString::fromUtf8(e.what())}));
        env = MyResponse_c(-1, "", QString());
    }
    resp->respCache = env;
    return env;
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
        const ordered_json j = parseJsonOrDiscard(text);
        if (j.is_discarded())
            error = QStringLiteral("the body is not JSON");
        else if (!j.is_object())
            error = QStringLiteral("the body is not a JSON object");
        else
            return fromJson(j);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    netLog().severe(MyLogItem(QStringLiteral("Json解析错误"), QStringList{error, MyNetLogMask::text(text)}));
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
