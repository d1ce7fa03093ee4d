#pragma once

// The common steps of the stores' requests to the maker's service: a request's table of texts,
// the envelope of a GET or a form or JSON POST, and reading a list answer of records. The stores
// keep their own texts, paths and caches.
#include "MyErrTipStr_c.h"
#include "MyLogger.h"
#include "MyNetTypes.h"
#include "MyResponse_c.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace myservice {

MyErrTipStr_c tipTable(const QHash<qint64, QString> &texts);
bool isSuccessCode(qint64 code);

// The envelope of the answer (code -1 when none came). show: a failure is a toast with the
// request's text for its code (the client's general one for codes the table lacks).
QCoro::Task<MyResponse_c> getEnvelope(QString path, QHash<qint64, QString> texts, MyQuery query = {}, bool show = true);
QCoro::Task<MyResponse_c> postForm(QString path, QHash<qint64, QString> texts, MyQuery query, MyNetBody form = {},
                                   bool show = true);
QCoro::Task<MyResponse_c> postJson(QString path, QHash<qint64, QString> texts, MyQuery query, MyNetBody body);

// An answer under a success code that cannot be read: logged ("json解析错误", path and error) and,
// with `show`, shown with the request's failure text. Nothing stored or shown changes.
void unreadableAnswer(const MyLogger &log, const QString &path, const QString &failText, const QString &error,
                      bool show = true);

// The records of a list answer, each read by `read` (which throws on a bad one); none, and the
// error, when the answer is no list or an item is no record.
template <typename T, typename Read>
std::optional<QList<T>> recordsOf(const ordered_json &data, QString &error, Read read)
{
    if (!data.is_array()) {
        error = QStringLiteral("not a list: ") + QString::fromUtf8(data.type_name());
        return std::nullopt;
    }
    QList<T> out;
    out.reserve(qsizetype(data.size()));
    try {
        for (const ordered_json &item : data)
            out << read(item);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    return out;
}

} // namespace myservice
