#pragma once

#include "MyLogger.h"

#include "MyModelRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the log page: one per record, in the order given (newest first).
//
// Roles: date ("2024-06-10", local), clock ("13:05:09.027", local), dateTime (the standard
// date-time text, for the record's sheet), prefix (the item's prefix, "" without one), msgText (the
// text form of the message parts, "[a, b]"), msgParts (the parts, for the sheet), levelName,
// levelValue, isError (level value 900 or more), levelColor ("#66ccff" below 900, "#ebc2ce" from
// 900), loggerName.
class MyLogRecordModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        DateRole = Qt::UserRole + 1,
        ClockRole,
        DateTimeRole,
        PrefixRole,
        MsgTextRole,
        MsgPartsRole,
        LevelNameRole,
        LevelValueRole,
        IsErrorRole,
        LevelColorRole,
        LoggerNameRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_records.size()); }
    const QList<MyLogRecord> &records() const { return m_records; }
    // Shows `records` (shared, not copied); the same list again changes nothing.
    void setRecords(QList<MyLogRecord> records);

    // Every row as a map of its roles and "row" (for a list store made in QML).
    Q_INVOKABLE QVariantList rows() const { return myModelRows(*this); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<MyLogRecord> m_records;
};
