#pragma once

#include <QAbstractItemModel>
#include <QVariantList>
#include <QVariantMap>

// Every row of a flat model as a map of its named roles, plus "row" (its index): what a list
// store made in QML shows, read in one call instead of one call per row and role.
inline QVariantList myModelRows(const QAbstractItemModel &model)
{
    const QHash<int, QByteArray> roles = model.roleNames();
    const int n = model.rowCount();
    QVariantList out;
    out.reserve(n);
    for (int row = 0; row < n; ++row) {
        const QModelIndex index = model.index(row, 0);
        QVariantMap map;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            if (it.key() >= Qt::UserRole)
                map.insert(QString::fromLatin1(it.value()), model.data(index, it.key()));
        map.insert(QStringLiteral("row"), row);
        out.append(map);
    }
    return out;
}
