#pragma once

#include "MyJson.h"

#include <QList>
#include <QString>

// The records of the service's version and notice answers.
//
// ProcedureUpdateDownlistEntity_c — one downloadable package of a version: name (the
// architecture or package), depict (one line), link; each "" when absent.
struct ProcedureUpdateDownlistEntity_c {
    QString name;
    QString depict;
    QString link;

    ordered_json toJson() const;
    // Throws MyJsonTypeError when a value is not a text.
    static ProcedureUpdateDownlistEntity_c fromJson(const ordered_json &json);
    bool operator==(const ProcedureUpdateDownlistEntity_c &) const = default;
};

// ProcedureUpdateEntity_c — one published version of the client for one system type and branch.
// Absent keys: texts "", integers -1, `type` the running system's, `branch` "Main". The answer
// may also carry the integers id, uid, state and lasted_time, checked and not kept. `downlist`
// is a text holding a JSON array of packages: read only when it is a non-empty text (an array or
// anything else gives no packages); a broken text is logged ("json 解析错误") and keeps the
// packages read before the fault.
struct ProcedureUpdateEntity_c {
    QString name;
    qint64 version = -1;
    QString version_str;
    QString type = runningSystemType;
    QString branch = QStringLiteral("Main");
    qint64 access = -1;
    qint64 important = -1;   // 100 an important release, 200 not
    qint64 necessary = -1;   // 100 the update is required, 200 not
    QString link;
    QList<ProcedureUpdateDownlistEntity_c> downlist;
    QString depict;
    QString log;              // the change log of this version, Markdown
    qint64 created_time = -1; // seconds since the epoch

    // The system type the service knows this client by.
    static inline const QString runningSystemType = QStringLiteral("linux");

    ordered_json toJson() const;
    // Throws MyJsonTypeError on a value of the wrong JSON type or when json is not an object.
    static ProcedureUpdateEntity_c fromJson(const ordered_json &json);
    bool operator==(const ProcedureUpdateEntity_c &) const = default;
};

// ProcedureNoticeEntity_c — one notice of the maker: id (notices are numbered in increasing
// order; -1 when absent), title, content (Markdown), created_time (seconds since the epoch, -1
// when absent). The answer may also carry the integers uid, access, state and lasted_time,
// checked and not kept.
struct ProcedureNoticeEntity_c {
    qint64 id = -1;
    QString title;
    QString content;
    qint64 created_time = -1;

    ordered_json toJson() const;
    // Throws MyJsonTypeError on a value of the wrong JSON type or when json is not an object.
    static ProcedureNoticeEntity_c fromJson(const ordered_json &json);
    bool operator==(const ProcedureNoticeEntity_c &) const = default;
};
