#pragma once

#include <QAbstractListModel>
#include <QJSValue>
#include <QtQml/qqmlregistration.h>

// The controller of a simple list (settings rows, a sheet's options): a list model over the
// owner's own JS array of items, in display order. It keeps that array itself, not a copy, so a
// page that changes rows in place only calls update(); update_list(list) makes another array the
// list. Views bound to it rebuild on either; an update that leaves the rows as they were changes
// nothing but a dataChanged of every row.
//
// onInitFun runs once, given the controller, when the first view attaches itself (attach()).
class MySimpleListController : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue list READ list NOTIFY listChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QJSValue onInitFun READ onInitFun WRITE setOnInitFun NOTIFY onInitFunChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1 };

    explicit MySimpleListController(QObject *parent = nullptr);

    const QJSValue &list() const { return m_list; }
    int count() const { return m_count; }
    const QJSValue &onInitFun() const { return m_onInitFun; }
    void setOnInitFun(const QJSValue &fn);

    // Makes list (a JS array) the controller's list and notifies the views.
    Q_INVOKABLE void update_list(const QJSValue &list);
    // The rows changed in place: the views read them again.
    Q_INVOKABLE void update();
    // A view shows the list; the first call runs onInitFun.
    Q_INVOKABLE void attach();
    Q_INVOKABLE QJSValue at(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void listChanged();
    void onInitFunChanged();
    // After every update_list and update.
    void updated();

private:
    static int lengthOf(const QJSValue &list);

    QJSValue m_list;
    QList<QJSValue> m_shown;   // the rows the views were last told about
    int m_count = 0;
    QJSValue m_onInitFun;
    bool m_attached = false;
};
