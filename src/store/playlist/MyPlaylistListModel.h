#pragma once

#include "PlaylistEntity.h"

#include <QAbstractListModel>

// One list of playlists for the views (the created, starred or local playlists, search
// results): a row per playlist, its header fields as roles. The model holds the list itself;
// the store reads it back through lists().
//
// setLists changes only what changed: the same list changes nothing; the same playlists in the
// same order change the data of the rows that differ; anything else resets the model.
class MyPlaylistListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PidRole = Qt::UserRole + 1,
        UidRole,
        NameRole,
        IconRole,      // the cover's text form
        DepictRole,
        StateRole,
        AccessRole,
        TypeRole,
        ListenRole,
        SongNumRole,
        IsStarRole,
        IsLoveRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_lists.size()); }
    const QList<PlaylistEntity_c> &lists() const { return m_lists; }
    void setLists(QList<PlaylistEntity_c> lists);
    // The row of the playlist with that pid; -1 when none.
    Q_INVOKABLE int indexOfPid(qint64 pid) const;

signals:
    void countChanged();

private:
    QList<PlaylistEntity_c> m_lists;
};
