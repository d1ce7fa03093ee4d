// libFuzzer target for the envelope of the maker's service (MyResponse_c). The input is a reply's
// body. Besides not crashing:
// - the text reader never throws, and gives (-1, "", "") exactly when the body is not a JSON
//   object or a member has the wrong type;
// - otherwise it gives what the JSON reader gives for the parsed object;
// - the envelope of a reply is parsed once: a response's envelope is the text reader's, again;
// - the log texts (plain and masked) are made without fault, and masking keeps code and tip.
#include "FuzzCheck.h"
#include "MyNetTypes.h"
#include "MyResponse_c.h"

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(body);
    const MyResponse_c env = MyResponse_c::fromJsonStr(text);
    const MyResponse_c failed(-1, "", QString());

    std::optional<MyResponse_c> direct;
    const ordered_json j = parseJsonOrDiscard(text);
    if (!j.is_discarded() && j.is_object()) {
        try {
            direct = MyResponse_c::fromJson(j);
        } catch (const MyException &) {
        }
    }
    require(direct ? env == *direct : env == failed, "the text reader gives the JSON reader's envelope, or the failure");
    require(!direct || !direct->data.is_null(), "the payload is never absent");

    const auto resp = std::make_shared<MyNetResponse_c>();
    resp->body = body;
    require(MyResponse_c::fromResp(resp) == env, "a response's envelope is its text's");
    require(MyResponse_c::fromResp(resp) == env, "and stays so once kept");

    (void)env.isSuccess();
    (void)env.isSuccess({.checkDataNotEmpty = true, .checkDataNotNull = true});
    (void)env.toString();
    const QString masked = env.toMaskedString();
    require(masked.startsWith(QString::number(env.code) + QStringLiteral("; ")), "the masked text starts with the code");
    require(masked.endsWith(QStringLiteral("; ") + env.tip), "the masked text ends with the tip");
    return 0;
}
