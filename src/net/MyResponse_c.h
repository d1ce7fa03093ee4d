#pragma once

#include "MyJson.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class MyNetResponse_c;
class QThreadPool;

// The envelope of every reply of the maker's service: {"code": integer, "data": any, "tip": text}.
// Success is 2000 or 2777 (a success whose tip is meant for the user); 4000 means the sign-in
// expired; -1 stands for no usable reply (none, or a body that is not a JSON object).
class MyResponse_c {
public:
    qint64 code = -1;
    ordered_json data = "";   // never absent: a missing member is {}, a failed parse ""
    QString tip;

    MyResponse_c() = default;
    MyResponse_c(qint64 code_, ordered_json data_, QString tip_)
        : code(code_), data(std::move(data_)), tip(std::move(tip_)) {}

    // The envelope of a response, parsed once per response (kept in it as "myRespCache"). No
    // response gives (-1, "", ""); a response of bytes (a media download) gives (2000, "", "");
    // any other body must be a JSON object.
    static MyResponse_c fromResp(const std::shared_ptr<MyNetResponse_c> &resp);
    // Parses the envelope of a response into its cache once, as fromResp does, which then reads
    // it from there. A body of parseOnWorkerFrom bytes or more is parsed on a worker thread
    // (myAnswerPool) while the caller's thread goes on; the failure, if any, is logged on the
    // caller's thread as fromResp logs it.
    static QCoro::Task<> parseOnce(std::shared_ptr<MyNetResponse_c> resp);
    // Below this a body parses in well under a millisecond: the hop to a worker and back, and the
    // reordering of answers it brings, would buy nothing.
    static constexpr qsizetype parseOnWorkerFrom = 256 * 1024;
    // Reads "code" (an integer), "data" and "tip" (a text) with their defaults; throws
    // MyException on a member of the wrong type or a value that is not an object.
    static MyResponse_c fromJson(const ordered_json &j);
    // Never throws: text that is not a JSON object, or has a member of the wrong type, gives
    // (-1, "", "") and one SEVERE entry "Json解析错误".
    static MyResponse_c fromJsonStr(const QString &text);

    struct Check {
        bool checkDataNotEmpty = false;   // a number or a boolean counts; a text, list or map must not be empty
        bool checkDataNotNull = false;    // the payload is present (always so)
    };
    bool isSuccess(Check check) const;
    bool isSuccess() const { return isSuccess(Check{}); }
    bool isFaild_external() const { return code == -1; }

    // "code; payload; tip" (the payload as compact JSON, or its text when it is a text).
    QString toString() const;
    // The same with the values of secret members of the payload (tokens, passwords) masked.
    QString toMaskedString() const;

    bool operator==(const MyResponse_c &) const = default;
};

// The threads that read large answers of the service (the envelope, a lyric text inside it): a
// pool of their own, so that an answer never waits behind a library scan holding the shared
// pool's threads. Created on first use, owned by the application.
QThreadPool *myAnswerPool();
