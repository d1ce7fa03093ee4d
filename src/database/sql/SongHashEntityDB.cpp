/*
 * Maps a file's digests and path to three extra columns and to JSON. Paths go through standardPath
 * in updateData, so that spellings differing only in doubled separators meet in the same unique
 * path.
 */
#include "SongHashEntityDB.h"

#include "MyDBStatement.h"

#include <QRegularExpression>

const MyDBCollection &SongHashEntityDB::collection()
{
    static const MyDBCollection c{"SongHashDB",
                                  {{"hash1", "TEXT NOT NULL DEFAULT ''"},
                                   {"hash2", "TEXT NOT NULL DEFAULT ''"},
                                   {"path", "TEXT NOT NULL DEFAULT ''"}},
                                  "path"};
    return c;
}

SongHashEntityDB SongHashEntityDB::fromCreate(std::optional<QString> md5, std::optional<QString> sha1,
                                              QString filePath)
{
    SongHashEntityDB row;
    row.updateData(std::move(md5), std::move(sha1), std::move(filePath));
    return row;
}

void SongHashEntityDB::updateData(std::optional<QString> md5, std::optional<QString> sha1, QString filePath)
{
    // A digest that is not given keeps its old value: passing only the MD5 leaves hash2 as it was.
    if (md5)
        hash1 = std::move(*md5);
    if (sha1)
        hash2 = std::move(*sha1);
    path = standardPath(std::move(filePath));
    info.data = QStringLiteral("");
}

QString SongHashEntityDB::standardPath(QString filePath)
{
    // Most of the work is skipped for a path without doubled separators. Otherwise "a//b///c"
    // becomes "a/b/c", while a mixed pair such as "\/" stays as it is.
    if (!filePath.contains(QLatin1String("\\\\")) && !filePath.contains(QLatin1String("//")))
        return filePath;
    static const QRegularExpression backslashes(QStringLiteral(R"(\\{2,})"));
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    filePath.replace(backslashes, QStringLiteral("\\"));
    filePath.replace(slashes, QStringLiteral("/"));
    return filePath;
}

ordered_json SongHashEntityDB::toJson() const
{
    ordered_json j;
    j["id"] = id;
    j["hash1"] = toStd(hash1);
    j["hash2"] = toStd(hash2);
    j["path"] = toStd(path);
    j["info"] = dumpJsonStd(info.toJson());
    return j;
}

void SongHashEntityDB::bindExtra(MyDBStatement &s, int first) const
{
    // The offsets follow the column order in collection(); readExtra relies on the same order, so
    // all three change together.
    s.bind(first, hash1);
    s.bind(first + 1, hash2);
    s.bind(first + 2, path);
}

void SongHashEntityDB::readExtra(const MyDBStatement &s, int first)
{
    hash1 = s.text(first);
    hash2 = s.text(first + 1);
    path = s.text(first + 2);
}
