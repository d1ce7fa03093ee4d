/*
 * Feeds the message rows to a view and turns a whole new row list into small model changes. sync
 * first removes rows whose id is gone, then appends unknown ids, and this leaves both lists with
 * the same ids in the same order, which the final position-by-position comparison relies on.
 */
#include "MsgListModel.h"

QVariant MsgListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole: return row.id;
    case SvgRole: return row.svg;
    case LabelRole:
    case Qt::DisplayRole: return row.label;
    default: return {};
    }
}

QHash<int, QByteArray> MsgListModel::roleNames() const
{
    return {{IdRole, "msgId"}, {SvgRole, "svg"}, {LabelRole, "label"}};
}

void MsgListModel::sync(const QList<Row> &rows)
{
    const auto has = [](const QList<Row> &list, int id) {
        return std::any_of(list.cbegin(), list.cend(), [id](const Row &r) { return r.id == id; });
    };
    // Runs from the end so that a removal doesn't shift the rows still to be checked.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (has(rows, m_rows.at(i).id))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Ids only grow, so every new row comes after the kept ones.
    QList<Row> added;
    for (const Row &row : rows)
        if (!has(m_rows, row.id))
            added << row;
    if (!added.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
        m_rows += added;
        endInsertRows();
    }
    // Going from ids 0, 1, 2 to 1, 2, 3 with a new label on 2, only index 1 reports a change here.
    for (int i = 0; i < m_rows.size() && i < rows.size(); ++i) {
        if (m_rows.at(i) == rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i), {SvgRole, LabelRole});
    }
}
