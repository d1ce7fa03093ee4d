#pragma once

#include <QAbstractListModel>
#include <QList>

// The rows the message panel shows: one per message in insertion order (id, picture, label).
// sync() applies the store's messages as row changes: removed rows are removed, new ones
// appended, a changed picture or label is one dataChanged; the same rows change nothing.
class MsgListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SvgRole, LabelRole };
    struct Row {
        int id = 0;
        QString svg;
        QString label;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `rows` in increasing id order, as the store keeps them.
    void sync(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};
