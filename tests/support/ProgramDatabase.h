#pragma once

#include "MyDataBase_c.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <optional>
#include <sqlite3.h>

// The database of the program run as a separate process by an end-to-end test, in the test's
// documents folder.
inline QString programDatabaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database/sqlite/")
           + QString::fromLatin1(MyDataBase_c::fileName);
}

// The data of a row of one of the program's tables, read beside the running program (read-only,
// so nothing of the program's own start is disturbed); nothing while there is no such row yet.
inline std::optional<QString> storedData(const MyDBCollection &collection, qint64 id)
{
    const QString file = programDatabaseFile();
    sqlite3 *db = nullptr;
    std::optional<QString> value;
    if (QFile::exists(file) && sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        const QByteArray sql = QByteArray("SELECT data FROM \"") + collection.name + "\" WHERE id = ?";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, id);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
                value = QString::fromUtf8(text ? text : "");
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// A settings row of the program's database (see storedData).
inline std::optional<QString> storedRow(qint64 id)
{
    return storedData(SingletionEntityDB::collection(), id);
}

// Not a first start: the agreement was given by this version before (the tab frame comes first).
inline void agreedBefore()
{
    QDir().mkpath(QFileInfo(programDatabaseFile()).absolutePath());
    auto db = MyDataBase_c::openHere(programDatabaseFile());
    QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), 1200000),
                                   SingletionEntityDB::fromCreate(QStringLiteral("800"), 1200005)};
    db->singletion.setsSync(rows);
    db->close();
}
