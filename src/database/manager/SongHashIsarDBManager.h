#pragma once

#include "MyIsarDBManager.h"
#include "SongHashEntityDB.h"

#include <QStringList>

class SongHashIsarDBManager : public MyIsarDBManager<SongHashEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;

    // One entry per path, in order, absent where no row holds the path. Paths are normalised
    // (SongHashEntityDB::standardPath) as the stored ones were; the match is exact and
    // case-sensitive. An empty list does not touch the database.
    QCoro::Task<QList<std::optional<SongHashEntityDB>>> findByPath(QStringList paths);
    // Every row with both digests equal (exact, case-sensitive), in ascending id order; empty
    // when either digest is empty.
    QCoro::Task<QList<SongHashEntityDB>> findByHash(QString md5, QString sha1);

    // Normalises the caller's paths in place.
    QList<std::optional<SongHashEntityDB>> findByPathSync(QStringList &paths);
    QList<SongHashEntityDB> findByHashSync(const QString &md5, const QString &sha1);
};
