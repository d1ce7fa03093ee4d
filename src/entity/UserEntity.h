#pragma once

#include "MyJson.h"
#include "MySrc.h"

#include <QString>

#include <optional>

// A user as the maker's service describes one (the signed-in user's record, cached in settings
// row 1000001, and the public records of a user search).
//
// JSON keys are the field names, in the order below ("icon" as the avatar's text form). Readers
// take an absent or null key as its default; a present value of another type than the field's
// (integer, text, boolean) throws MyJsonTypeError. `passwd` belongs to the service's record
// format only: the program never puts a typed password into it nor sends it anywhere.
struct UserDataEntity_c {
    qint64 uid = -1;          // below 1: no user
    QString name;
    QString passwd;
    qint64 state = -1;
    qint64 usid = -1;
    QString phone;
    QString email;            // empty: none bound
    qint64 created_time = -1;
    MySrc_c<MySrcInfo_c> icon;   // the avatar; an empty reference of kind Undefined when none
    QString motto;
    qint64 sex = -1;          // 1 male, 2 female; anything else shows nothing
    qint64 birthday = -1;
    qint64 level = 0;
    qint64 experience = 0;
    bool has_tag_qq = false;
    bool has_tag_wx = false;
    qint64 listen_len = 0;
    qint64 createPlayList_num = 0;
    qint64 starPlayList_num = 0;
    qint64 createSongNum = 0;
    qint64 createLyricNum = 0;

    // The avatar from its text form: a text without a leading info record keeps kind Undefined,
    // an empty text gives an empty reference.
    static MySrc_c<MySrcInfo_c> iconFrom(const QString &iconStr);

    static UserDataEntity_c fromJson(const ordered_json &obj);
    // Merges a map into `record`, key by key in field order: an absent or null key leaves its
    // field; "passwd" replaces it only when not empty; "icon" becomes a new reference from its
    // text. A value of the wrong type throws, leaving the fields merged before it changed.
    static void cFromJson(const ordered_json &obj, UserDataEntity_c &record);
    // cFromJson of JSON text; false (and one SEVERE entry "json 解析错误" with the error alone:
    // the text holds the e-mail address and phone number) when the text is not such a map.
    static bool cFromJsonStr(const QString &text, UserDataEntity_c &record);
    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }

    bool operator==(const UserDataEntity_c &) const = default;
};

// Where the signed-in user is, as the profile page would show it ("IP " and the text). Nothing
// of this program fills it: it stays empty, and the profile page shows no IP tag.
struct UserIpInfo_c {
    QString ip;
    QString region;
    QString isp;

    // The tag's text; none while nothing is known.
    std::optional<QString> showText() const;
};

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
