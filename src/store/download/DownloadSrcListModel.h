#pragma once

#include "MyModelRows.h"

#include <QAbstractListModel>

class DownloadSrcController;

// The rows of the download page: one per queued song, in queue order, over the controller's own
// list (no copy). A state change redraws its row; a move of the queue's index redraws the two
// rows whose `isCurrent` changed; added songs are inserted rows; a clear is a reset.
//
// Roles: name, artist, cover (the cover's source text), audioSrcType (kind of the first audio
// source, MySrcType_e as a number; -1 without one), audioSrcHasMd5, state (DownloadSrcItemState_e
// as a number), stateIcon ("refresh", "right", "cancel"), stateColor ("#66ccff" blue, "#ebc2ce"
// pink), isCurrent (the row is the queue's index: selected, and shows the progress bar), song (the
// song as a song row shows it, for its cover view).
class DownloadSrcListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ArtistRole,
        CoverRole,
        AudioSrcTypeRole,
        AudioSrcHasMd5Role,
        StateRole,
        StateIconRole,
        StateColorRole,
        IsCurrentRole,
        SongRole,
    };

    explicit DownloadSrcListModel(DownloadSrcController *controller);

    // Every row as a map of its roles and "row" (for a list store made in QML).
    Q_INVOKABLE QVariantList rows() const { return myModelRows(*this); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class DownloadSrcController;
    void beginAppend(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endAppend() { endInsertRows(); }
    void beginClear() { beginResetModel(); }
    void endClear() { endResetModel(); }
    void itemChanged(int row);
    void currentMoved(int before, int after);

    DownloadSrcController *m_controller;
};
