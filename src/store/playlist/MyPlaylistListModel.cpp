/*
 * Serves a held list of playlists to Qt views and takes in replacements through setLists, the one
 * place that changes m_lists. It compares old and new rows to pick between silence, row updates
 * and a reset, so views keep their scroll position and selection when only header fields differ.
 */
#include "MyPlaylistListModel.h"

int MyPlaylistListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lists.size());
}

QVariant MyPlaylistListModel::data(const QModelIndex &index, int role) const
{
    // Guards the m_lists access below: an invalid or out-of-range index yields an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlaylistEntity_c &p = m_lists[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return p.name;
    case PidRole: return p.pid;
    case UidRole: return p.uid;
    case IconRole: return p.icon.toString();
    case DepictRole: return p.depict;
    case StateRole: return p.state;
    case AccessRole: return p.access;
    case TypeRole: return p.type;
    case ListenRole: return p.listen;
    case SongNumRole: return p.song_num;
    case IsStarRole: return p.isstar;
    case IsLoveRole: return p.islove;
    default: return {};
    }
}

QHash<int, QByteArray> MyPlaylistListModel::roleNames() const
{
    return {
        {PidRole, "pid"},       {UidRole, "uid"},       {NameRole, "name"},       {IconRole, "icon"},
        {DepictRole, "depict"}, {StateRole, "state"},   {AccessRole, "access"},   {TypeRole, "type"},
        {ListenRole, "listen"}, {SongNumRole, "songNum"}, {IsStarRole, "isstar"}, {IsLoveRole, "islove"},
    };
}

void MyPlaylistListModel::setLists(QList<PlaylistEntity_c> lists)
{
    if (lists == m_lists)
        return;
    // Equal sizes keep m_lists[i] in range in the loop. Pids are compared by position, so going
    // from pids 1, 2 to 2, 1 counts as different and resets.
    bool samePlaylists = lists.size() == m_lists.size();
    for (qsizetype i = 0; samePlaylists && i < lists.size(); ++i)
        samePlaylists = lists[i].pid == m_lists[i].pid;
    if (!samePlaylists) {
        // Taken before the move, after which the sizes can no longer be compared.
        const bool countChanges = lists.size() != m_lists.size();
        beginResetModel();
        m_lists = std::move(lists);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (lists[i] == m_lists[i])
            continue;
        m_lists[i] = std::move(lists[i]);
        const QModelIndex at = index(int(i));
        // Without a role list, dataChanged tells views that every role of the row may have
        // changed.
        emit dataChanged(at, at);
    }
}

int MyPlaylistListModel::indexOfPid(qint64 pid) const
{
    for (qsizetype i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].pid == pid)
            return int(i);
    return -1;
}
