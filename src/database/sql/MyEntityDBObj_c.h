#pragma once

#include "MyEntityDBBase.h"

#include <QList>

#include <limits>

class MyDBStatement;

// A stored property of a collection besides the id and the envelope.
struct MyDBColumn {
    const char *name;
    const char *sqlType;
};

// How a row class is stored: its table, its own properties after the envelope, and the one
// column (if any) that carries a unique, case-sensitive index with replace on conflict.
struct MyDBCollection {
    const char *name;
    QList<MyDBColumn> extraColumns;
    const char *uniqueColumn = nullptr;
};

// The common base of the twelve row classes: the id and the envelope.
//
// A row made without an id carries `autoIncrement`: writing it stores it under an id larger
// than every id then in its collection, and the write reports that id. Rows are plain values:
// one read from the database is a copy, and a change reaches the database only when the row is
// written again.
class MyEntityDBObj_c {
public:
    static constexpr qint64 autoIncrement = std::numeric_limits<qint64>::min();

    qint64 id = autoIncrement;
    MyEntityDBBase info;

    // {"id": id, "info": "<the envelope's JSON as text>"}
    ordered_json toJson() const;
    QString toJsonStr() const;

    // The collection's own properties, in the order of its extraColumns, bound to / read from a
    // statement from position `first` on. Row classes with own properties hide these two.
    void bindExtra(MyDBStatement &, int) const {}
    void readExtra(const MyDBStatement &, int) {}

protected:
    MyEntityDBObj_c() = default;
    MyEntityDBObj_c(qint64 id_, MyEntityDBBase info_) : id(id_), info(std::move(info_)) {}
};
