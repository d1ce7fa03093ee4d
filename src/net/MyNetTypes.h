#pragma once

#include "MyJson.h"
#include "MyResponse_c.h"
#include "MyStackTrace.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Request headers by name. Names are matched without regard to case (see myHeaderFind).
using MyHeaderMap = QMap<QString, QString>;
// Query parameters in order.
using MyQuery = QList<std::pair<QString, QString>>;
// Bytes done and bytes in total (-1 when unknown).
using MyProgressFn = std::function<void(qint64 done, qint64 total)>;

// How the body of a reply is handed over. Json and Plain keep the text (envelopes parse it);
// Bytes marks a media body, which passes the envelope check as a success.
enum class MyRespType_e { Json, Plain, Bytes };

// The body of a POST: nothing, a JSON value (an object is form-encoded under the form content
// type and written as JSON under a JSON content type) or raw bytes.
using MyNetBody = std::variant<std::monostate, ordered_json, QByteArray>;

// Time-outs of one phase each, and redirects. Each time-out is the longest quiet time allowed in
// its phase: connecting; sending the body; waiting for and receiving the answer.
struct MyNetOptions_c {
    std::chrono::milliseconds connectTimeout{8000};
    std::chrono::milliseconds sendTimeout{16000};
    std::chrono::milliseconds receiveTimeout{16000};
    int maxRedirects = 3;
};

// Cancels the requests it is given to. cancel() aborts them; a request started with a token
// that is already cancelled fails at once.
class MyCancelToken_c : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return m_cancelled; }
signals:
    void cancelled();
private:
    bool m_cancelled = false;
};

// One HTTP response that passed its status check (200–299).
class MyNetResponse_c {
public:
    int statusCode = 0;
    QUrl uri;                                       // the final address, after redirects
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;                                // empty for a download (it went to the file)
    MyRespType_e responseType = MyRespType_e::Json;
    mutable std::optional<MyResponse_c> respCache;  // "myRespCache": the envelope, parsed once

    QByteArray header(QByteArrayView name) const;   // the first value, name without case
    QString text() const { return QString::fromUtf8(body); }
};
using MyNetResp = std::shared_ptr<MyNetResponse_c>;

// The kinds of failure of a request.
enum class MyNetErrorKind_e {
    ConnectTimeout,    // 7001
    SendTimeout,       // 7002
    ReceiveTimeout,    // 7003
    BadResponse,       // the HTTP status, or 7004 without one
    TooLarge,          // 7005: the answer is past what is read into memory
    Cancelled,         // -1 from here on
    Certificate,
    Connection,
    TooManyRedirects,
    NoService,         // an address of the service while none is set: nothing was sent
    Other,
};

// A failed request, as thrown by MyNet_c::download.
class MyNetError_c : public MyException {
public:
    MyNetError_c(MyNetErrorKind_e kind, QString detail, std::optional<int> status = std::nullopt);
    MyNetErrorKind_e kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }
    // The code whose message the toast shows.
    qint64 tipCode() const;

private:
    MyNetErrorKind_e m_kind;
    std::optional<int> m_status;
};

// Case-insensitive header lookup.
MyHeaderMap::const_iterator myHeaderFind(const MyHeaderMap &headers, const QString &name);
bool myHeaderHas(const MyHeaderMap &headers, const QString &name);
// Sets a header, replacing any entry of the same name in another case.
void myHeaderSet(MyHeaderMap &headers, const QString &name, const QString &value);
void myHeaderRemove(MyHeaderMap &headers, const QString &name);
