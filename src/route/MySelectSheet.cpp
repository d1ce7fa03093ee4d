/*
 * Builds the rows of a single-choice sheet, hands them to QML as maps and closes the sheet with
 * the chosen row's index, which the caller maps back to its own list.
 */
#include "MySelectSheet.h"

QVariantMap MySelectRow_c::toVariant() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("infoCross"), infoCross}, {QStringLiteral("checked"), checked}};
}

MySelectSheet_c::MySelectSheet_c(QList<MySelectRow_c> rows, QObject *parent)
    : MySheet_c(QVariant(contentUrl()), parent)
    , m_rows(std::move(rows))
{
}

QUrl MySelectSheet_c::contentUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/popup/MySelectContent.qml")); }

QVariantList MySelectSheet_c::rowsVariant() const
{
    QVariantList out;
    for (const MySelectRow_c &row : m_rows)
        out << row.toVariant();
    return out;
}

bool MySelectSheet_c::choose(int index)
{
    // A bad index leaves the sheet open.
    if (index < 0 || index >= m_rows.size())
        return false;
    return close(index);
}

QList<MySelectRow_c> MySelectSheet_c::itemRows(const QList<MySelectRow_c> &items, const QVariantList &values,
                                               const QVariant &current)
{
    QList<MySelectRow_c> rows = items;
    // Items and values pair by position, and any earlier check is overwritten. With values {10,
    // 20} and current 20, the second of three items is checked; the third has no value and stays
    // unchecked.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].checked = i < values.size() && values.at(i) == current;
    return rows;
}
