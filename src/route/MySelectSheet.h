#pragma once

#include "MySheet.h"

#include <QVariantList>

#include <functional>

// One row of a choice sheet.
struct MySelectRow_c {
    QString title;
    QString infoCross;
    bool checked = false;   // the current value: emphasised, with the check mark at its right

    QVariantMap toVariant() const;
    bool operator==(const MySelectRow_c &) const = default;
};

// A single-choice sheet: a settings list of rows; a tap on a row records it and closes the sheet
// with its index. Dismissal gives nothing.
class MySelectSheet_c : public MySheet_c {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rowsVariant CONSTANT)

public:
    explicit MySelectSheet_c(QList<MySelectRow_c> rows, QObject *parent = nullptr);

    const QList<MySelectRow_c> &rows() const { return m_rows; }
    QVariantList rowsVariant() const;
    // A tap on row `index`.
    Q_INVOKABLE bool choose(int index);

    // Rows of items with their own texts: the item whose value is the current one is checked.
    static QList<MySelectRow_c> itemRows(const QList<MySelectRow_c> &items, const QVariantList &values,
                                         const QVariant &current);
    // Rows of plain values: title = name(value), followed by "（默认）" for the default value;
    // infoCross = toInfoCross(value) when given; the current value checked.
    template <typename T>
    static QList<MySelectRow_c> dataRows(const QList<T> &values, const T &def, const T &current,
                                         const std::function<QString(const T &)> &name,
                                         const std::function<QString(const T &)> &toInfoCross = {})
    {
        QList<MySelectRow_c> rows;
        for (const T &v : values) {
            MySelectRow_c row;
            row.title = name(v) + (v == def ? defaultMark() : QString());
            if (toInfoCross)
                row.infoCross = toInfoCross(v);
            row.checked = v == current;
            rows << row;
        }
        return rows;
    }
    static QString defaultMark() { return QStringLiteral("（默认）"); }
    static QUrl contentUrl();

private:
    QList<MySelectRow_c> m_rows;
};
