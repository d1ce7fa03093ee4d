#pragma once

#include "PlaylistEntity.h"

#include <QAbstractListModel>

// The local library's songs as a list model. It reads the library's own song list (no copy);
// the library announces every change to it (rows appended by a scan batch, rows removed, a
// reset after a load or a sort), so a view of 10,000 songs is fed in batches, never rebuilt per
// song.
class PlaylistLocalSongsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SidRole = Qt::UserRole + 1,
        NameRole,
        ArtistRole,
        AlbumRole,
        PathRole,     // the first audio source's value
        HasMd5Role,   // the first audio source carries an MD5
        IconRole,     // the cover reference's text form; empty without one
    };

    explicit PlaylistLocalSongsModel(const PlaylistEntity_c *library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class PlaylistLocalLibrary;
    const PlaylistEntity_c *m_library;
};
