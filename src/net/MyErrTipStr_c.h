#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Maps result codes of the service, HTTP statuses and the client's own failure codes (-1,
// 7001–7005; 7005 is an answer refused for its size) to the messages shown as toasts. One global
// table holds the built-in texts; a request may bring a table of its own, consulted first.
class MyErrTipStr_c {
public:
    struct Init {
        bool doInit = false;   // fill the built-in table
    };
    MyErrTipStr_c() = default;
    explicit MyErrTipStr_c(Init init);

    // The global table, built once with the built-in texts.
    static const MyErrTipStr_c &_instance();

    std::optional<QString> get(qint64 code) const;
    // The message to show: the table's text for the code; for 1777, 2777, 4777 and 5777 the
    // service's tip (even empty); else a non-empty tip; else the table's text for -1.
    std::optional<QString> tryGet(qint64 code, const QString &tip) const;
    QString mustGet(qint64 code, const QString &tip) const { return tryGet(code, tip).value_or(QString()); }
    void addAll(const QHash<qint64, QString> &texts);

private:
    QHash<qint64, QString> m_texts;
};
