#pragma once

#include "MyEQConfig.h"

#include "MyModelRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the preset selector. Roles: name, bandCount, tag (" " + band count + " "),
// isCurrent (the preset at the page's index).
class MyEQPresetModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, BandCountRole, TagRole, IsCurrentRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_pages.size()); }
    void setPages(QList<MyEQConfigPage_c> pages, int current);

    // Every row as a map of its roles and "row" (for a list store made in QML).
    Q_INVOKABLE QVariantList rows() const { return myModelRows(*this); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<MyEQConfigPage_c> m_pages;
    int m_current = 0;
};
