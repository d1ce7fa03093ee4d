#pragma once

#include "MyJson.h"

#include <QString>

#include <optional>

// The private sign-in record that stays on this machine (settings row 1000000): who signed in
// last and the sign-in token ("JwtUser") of that sign-in, none after a sign-out.
//
// JSON keys in this order: "uid", "name", "passwd", "jwt" ("jwt" null when there is no token).
// "passwd" is always written empty; a value found in a stored record is never used.
struct UserPrivateEntity_c {
    qint64 uid = -1;
    QString name;
    QString passwd;
    std::optional<QString> jwt;

    // Absent or null keys take their defaults; a value of the wrong type throws MyJsonTypeError.
    static UserPrivateEntity_c fromJson(const ordered_json &obj);
    // Never fails: text that is not such a record logs "json 解析错误" with the error alone (the
    // text holds the token and stays out of the log) and gives a record without uid and token,
    // which reads as signed out.
    static UserPrivateEntity_c fromJsonStr(const QString &text);
    // The record with passwd written empty.
    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }

    bool operator==(const UserPrivateEntity_c &) const = default;
};
