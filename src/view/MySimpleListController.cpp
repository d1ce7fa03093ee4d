/*
 * Compares the array's elements with the rows last shown and resets the model only when a row was
 * added, removed, replaced or moved. Views are answered from m_shown, not m_list, so they see
 * consistent rows while a script edits its array, until update() runs.
 */
#include "MySimpleListController.h"

#include <QJSEngine>
#include <QQmlEngine>

MySimpleListController::MySimpleListController(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MySimpleListController::setOnInitFun(const QJSValue &fn)
{
    m_onInitFun = fn;
    emit onInitFunChanged();
}

int MySimpleListController::lengthOf(const QJSValue &list)
{
    return list.isArray() ? list.property(QStringLiteral("length")).toInt() : 0;
}

void MySimpleListController::update_list(const QJSValue &list)
{
    m_list = list;
    update();
}

void MySimpleListController::update()
{
    const int n = lengthOf(m_list);
    QList<QJSValue> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(m_list.property(quint32(i)));
    // Objects are equal by identity: for [a, b], editing a's fields gives dataChanged for rows 0
    // to 1, while [b, a] or [a] resets.
    bool same = rows.size() == m_shown.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows[i].strictlyEquals(m_shown[i]);
    if (same) {
        if (n > 0)
            emit dataChanged(index(0), index(n - 1));
    } else {
        beginResetModel();
        // The rows may change only between the begin and end calls, or views would hold stale
        // indexes.
        m_shown = std::move(rows);
        m_count = n;
        endResetModel();
    }
    emit listChanged();
    emit updated();
}

void MySimpleListController::attach()
{
    if (m_attached)
        return;
    // Set before the call, so an onInitFun that itself calls attach() does not run twice.
    m_attached = true;
    if (!m_onInitFun.isCallable())
        return;
    QJSEngine *engine = qjsEngine(this);
    const QJSValue result = engine ? m_onInitFun.call({engine->newQObject(this)}) : m_onInitFun.call();
    if (result.isError())
        qWarning("MySimpleListController.onInitFun: %s", qPrintable(result.toString()));
}

QJSValue MySimpleListController::at(int i) const
{
    return i >= 0 && i < m_shown.size() ? m_shown[i] : QJSValue();
}

int MySimpleListController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MySimpleListController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != ItemRole)
        return {};
    return QVariant::fromValue(m_shown[index.row()]);
}

QHash<int, QByteArray> MySimpleListController::roleNames() const { return {{ItemRole, "item"}}; }
