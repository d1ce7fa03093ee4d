/*
 * Presents the controller's queue to QML as a flat list, reading each value from the controller at
 * the time of the call. It holds no rows itself, so the controller has to announce its changes:
 * begin and end calls around inserts and clears, itemChanged and currentMoved after the new value
 * is stored.
 */
#include "DownloadSrcListModel.h"

#include "MySongListItem.h"

#include "DownloadSrcController.h"

// Stores the pointer and calls nothing on it, since the controller creates the model in its own
// initializer list, before it is fully constructed. As QObject parent the controller also deletes
// the model.
DownloadSrcListModel::DownloadSrcListModel(DownloadSrcController *controller)
    : QAbstractListModel(controller)
    , m_controller(controller)
{
}

int DownloadSrcListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : m_controller->count();
}

QVariant DownloadSrcListModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or foreign indexes before at(), which requires a row inside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadSrcEntity_c &item = m_controller->list().at(index.row());
    const std::optional<SongAudioSrc_c> audio = item.song.tryGetAudioSrc();
    // Ignore shares the "right" icon with Success but gets the pink colour, so the two can be told
    // apart.
    const bool blue = item.state == DownloadSrcItemState_e::Wait || item.state == DownloadSrcItemState_e::Success;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return item.song.name;
    case ArtistRole: return item.song.artist;
    case CoverRole: return item.song.icon.toString();
    case AudioSrcTypeRole: return audio ? int(audio->info.type) : -1;
    case AudioSrcHasMd5Role: return audio && !audio->info.hash_md5.value_or(QString()).isEmpty();
    case StateRole: return int(item.state);
    case StateIconRole:
        switch (item.state) {
        case DownloadSrcItemState_e::Wait: return QStringLiteral("refresh");
        case DownloadSrcItemState_e::Faild: return QStringLiteral("cancel");
        case DownloadSrcItemState_e::Success:
        case DownloadSrcItemState_e::Ignore: return QStringLiteral("right");
        }
        return {};
    case StateColorRole: return blue ? QStringLiteral("#66ccff") : QStringLiteral("#ebc2ce");
    case IsCurrentRole: return index.row() == m_controller->index();
    case SongRole: return QVariant::fromValue(MySongListItem_c{item.song});
    }
    return {};
}

QHash<int, QByteArray> DownloadSrcListModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks its bindings without a compile
    // error.
    return {{NameRole, "name"},
            {ArtistRole, "artist"},
            {CoverRole, "cover"},
            {AudioSrcTypeRole, "audioSrcType"},
            {AudioSrcHasMd5Role, "audioSrcHasMd5"},
            {StateRole, "state"},
            {StateIconRole, "stateIcon"},
            {StateColorRole, "stateColor"},
            {IsCurrentRole, "isCurrent"},
            {SongRole, "song"}};
}

void DownloadSrcListModel::itemChanged(int row)
{
    const QModelIndex at = index(row);
    // These three roles are the ones computed from the item's state; a further role that depends
    // on it must be added here or its views stay outdated.
    emit dataChanged(at, at, {StateRole, StateIconRole, StateColorRole});
}

void DownloadSrcListModel::currentMoved(int before, int after)
{
    for (const int row : {before, after}) {
        // Either end may lie outside the list: the first start moves from -1 to 0, and finishing 5
        // rows moves from 4 to 5, so one row is redrawn in each case.
        if (row < 0 || row >= rowCount())
            continue;
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {IsCurrentRole});
    }
}
