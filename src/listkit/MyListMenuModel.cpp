/*
 * Serves menu rows to views by role and runs the callbacks those rows carry. Rows come in as a
 * whole through setRows(), and rowAt() gathers what data() gives for the named roles into one map.
 * Row numbers given to tap() and jump() count against the rows held at that moment; one out of
 * range does nothing.
 */
#include "MyListMenuModel.h"

int MyListMenuModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MyListMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MyListMenuRow_c &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case IdRole:
        return row.id;
    case SubtitleRole:
        return row.subtitle;
    case SvgNameRole:
        return row.svgName;
    case SvgImgRole:
        return row.svgImg;
    case EmphasisRole:
        return row.emphasis;
    case PointRightRole:
        return row.pointRight;
    case HasTapRole:
        // Only whether a callback exists goes out; the callback itself is run through tap().
        return row.hasTap();
    case RightTextRole:
        return row.rightText;
    case JumpTargetsRole: {
        QVariantList targets;
        targets.reserve(row.jumpTargets.size());
        for (int t : row.jumpTargets)
            targets.append(t);
        return targets;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MyListMenuModel::roleNames() const
{
    return {
        {IdRole, "rowId"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {SvgNameRole, "svgName"},
        {SvgImgRole, "svgImg"},
        {EmphasisRole, "emphasis"},
        {PointRightRole, "pointRight"},
        {HasTapRole, "hasTap"},
        {JumpTargetsRole, "jumpTargets"},
        {RightTextRole, "rightText"},
    };
}

QVariantMap MyListMenuModel::rowAt(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= m_rows.size())
        return out;
    // Built from roleNames(), so a new role shows up here once it is named there and handled in
    // data().
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        out.insert(QString::fromUtf8(it.value()), data(index(row), it.key()));
    return out;
}

void MyListMenuModel::setRows(QList<MyListMenuRow_c> rows)
{
    // Compared before the move replaces m_rows. The signal waits until the reset has ended, so its
    // handlers read the new count; swapping five rows for five others resets without it.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QStringList MyListMenuModel::titles() const
{
    QStringList out;
    for (const MyListMenuRow_c &row : m_rows)
        out.append(row.title);
    return out;
}

const MyListMenuRow_c *MyListMenuModel::find(const QString &id) const
{
    // The first match wins if ids repeat. The pointer leads into m_rows, so do not keep it across
    // setRows().
    for (const MyListMenuRow_c &row : m_rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

void MyListMenuModel::tap(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy: the tap may replace the rows.
    const std::function<void()> onTap = m_rows.at(row).onTap;
    if (onTap)
        onTap();
}

void MyListMenuModel::jump(int row, int target)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Held by value as in tap(): replacing the rows would destroy the stored function while it
    // runs.
    const std::function<void(int)> onJump = m_rows.at(row).onJump;
    if (onJump)
        onJump(target);
}
