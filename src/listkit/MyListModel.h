#pragma once

#include <QAbstractListModel>

class MyListBaseStore;

// The rows of a list store as the views see them. It owns no data: every row is the store's item
// at that index, and the store alone announces changes, each as narrow as it is:
//   - a drag: one beginMoveRows/endMoveRows;
//   - a check, or the playing mark moving: dataChanged on the rows concerned, with the one role;
//   - update_list: nothing for the items already shown; otherwise the rows that differ, between the
//     unchanged head and tail, as a dataChanged plus one insert or one remove — never a reset, so
//     the view keeps its scroll position.
//
// Roles: "item" (the item as QML reads it), "checked", "selected" (never in edit mode), then the
// item type's own roles (MyListItemTraits).
class MyListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ItemRole = Qt::UserRole + 1,
        CheckedRole,
        SelectedRole,
        FirstItemRole = Qt::UserRole + 100,   // the item type's roles start here
    };

    explicit MyListModel(MyListBaseStore *store);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class MyListBaseStore;
    MyListBaseStore *m_store;
};
