#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the connection's sqlite3 handle: bind by position (0-based here),
// step, read columns. Texts go in and out as UTF-8 (QString's fast converters), so SQLite never
// translates text itself. Failures throw MyException with SQLite's message ("SQLite: ...").
class MyDBStatement {
public:
    MyDBStatement(sqlite3 *db, const QString &sql);
    ~MyDBStatement();
    MyDBStatement(MyDBStatement &&other) noexcept;
    MyDBStatement &operator=(MyDBStatement &&other) noexcept;
    MyDBStatement(const MyDBStatement &) = delete;
    MyDBStatement &operator=(const MyDBStatement &) = delete;

    void bind(int index, qint64 value);
    void bind(int index, std::optional<qint64> value);
    // A null QString binds as the empty text: a text that is present stays present.
    void bind(int index, const QString &value);
    // Text already in UTF-8, bound as it is (kept until reset()).
    void bindUtf8(int index, QByteArray utf8);
    void bindNull(int index);
    // Integers, reals, texts and null; anything else binds as its text.
    void bind(int index, const QVariant &value);

    // Runs to the next row: true while a row is there, false when done.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Ready for new bindings and a new run.
    void reset();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    // Any value as text (a blob read as UTF-8).
    QString text(int column) const;
    // An integer, a whole real or a text of digits; nothing for null or anything else, with
    // `malformed` set when a value was there.
    std::optional<qint64> lenientInt(int column, bool &malformed) const;
    // The rows the last run changed.
    qint64 changes() const;

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QList<QByteArray> m_texts;   // bound texts, alive until reset
};
