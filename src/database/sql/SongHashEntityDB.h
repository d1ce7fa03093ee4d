#pragma once

#include "MyEntityDBObj_c.h"

// The digests of one audio file, in "SongHashDB" (ids given by the database). `path` is unique:
// writing a row whose path another row holds replaces that row. data is the empty text.
class SongHashEntityDB : public MyEntityDBObj_c {
public:
    SongHashEntityDB() = default;

    QString hash1;   // MD5 of the file's content, lower-case hexadecimal
    QString hash2;   // SHA-1 of the same content, lower-case hexadecimal
    QString path;    // the file's path, normalised by standardPath

    static const MyDBCollection &collection();

    // A new row with the automatic id, then updateData.
    static SongHashEntityDB fromCreate(std::optional<QString> md5, std::optional<QString> sha1, QString filePath);
    // Sets each digest that is given, and path = standardPath(filePath).
    void updateData(std::optional<QString> md5, std::optional<QString> sha1, QString filePath);

    // Runs of two or more "\" become one "\", then runs of two or more "/" become one "/".
    static QString standardPath(QString filePath);

    // "id", "hash1", "hash2", "path", "info"
    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }

    void bindExtra(MyDBStatement &s, int first) const;
    void readExtra(const MyDBStatement &s, int first);
};
