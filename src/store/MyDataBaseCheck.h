#pragma once

#include <QString>

// The start-up check of the database file, before the program opens it: a file that SQLite
// cannot read as a database, or whose pages fail SQLite's quick check, is damaged. A damaged
// file is never deleted: it is kept aside under a new name (with its journal files) so that
// nothing in it is lost, and the program starts with a fresh one.
//
// Only damage counts: a file that cannot be opened for other reasons (its folder cannot be read,
// it is locked) is left where it is, and opening it reports the error as before.
struct MyDataBaseCheck_c {
    enum class State { Missing, Sound, Damaged, Unchecked };
    State state = State::Missing;
    QString why;   // SQLite's words for the damage, or why the file could not be checked

    // Runs on any thread; opens the file read-only and closes it again.
    static MyDataBaseCheck_c check(const QString &file);
    // Renames the file and its "-wal" and "-shm" files to "<file>.damaged-<yyyyMMdd-HHmmss>" (a
    // number appended when that name is taken). The new name, or empty with the reason in `why`.
    static QString setAside(const QString &file, QString *why);
};
