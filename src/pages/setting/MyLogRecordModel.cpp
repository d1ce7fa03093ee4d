/*
 * Shows log records as list rows. setRecords() swaps the whole list in a model reset, and data()
 * formats each field when a view asks for it, so no texts are stored.
 */
#include "MyLogRecordModel.h"

void MyLogRecordModel::setRecords(QList<MyLogRecord> records)
{
    // Tests whether both lists share the same data, not whether their records are equal, so the
    // cost does not grow with the log. An equal list built separately still resets the model.
    if (records.isSharedWith(m_records))
        return;
    const bool countChange = records.size() != m_records.size();
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    if (countChange)
        emit countChanged();
}

int MyLogRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MyLogRecordModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MyLogRecord &r = m_records.at(index.row());
    switch (role) {
    case DateRole: return r.time.toString(QStringLiteral("yyyy-MM-dd"));
    case ClockRole: return r.time.toString(QStringLiteral("HH:mm:ss.zzz"));
    case DateTimeRole: return r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Qt::DisplayRole:
    case PrefixRole: return r.content.prefix.value_or(QString());
    // The brackets stay even without message parts, which gives "[]".
    case MsgTextRole: return u'[' + r.content.msg.value_or(QStringList()).join(QStringLiteral(", ")) + u']';
    case MsgPartsRole: return r.content.msg.value_or(QStringList());
    case LevelNameRole: return r.levelName;
    case LevelValueRole: return r.levelValue;
    // The limit of 900 is repeated in LevelColorRole, so change both together: 899 is no error and
    // blue, 900 is an error and pink.
    case IsErrorRole: return r.levelValue >= 900;
    case LevelColorRole: return r.levelValue >= 900 ? QStringLiteral("#ebc2ce") : QStringLiteral("#66ccff");
    case LoggerNameRole: return r.loggerName;
    }
    return {};
}

QHash<int, QByteArray> MyLogRecordModel::roleNames() const
{
    return {{DateRole, "date"},           {ClockRole, "clock"},           {DateTimeRole, "dateTime"},
            {PrefixRole, "prefix"},       {MsgTextRole, "msgText"},       {MsgPartsRole, "msgParts"},
            {LevelNameRole, "levelName"}, {LevelValueRole, "levelValue"}, {IsErrorRole, "isError"},
            {LevelColorRole, "levelColor"}, {LoggerNameRole, "loggerName"}};
}
