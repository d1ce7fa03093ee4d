#pragma once

#include <QString>

// The start-up check of the database file, before the program opens it. A file the program
// cannot use is never deleted: it is kept aside under a new name (with its journal files) so
// that nothing in it is lost, and the program starts with a fresh one. Such a file is
// - damaged: SQLite cannot read it as a database, or its pages fail SQLite's quick check;
// - newer: a newer version of the program wrote it (its schema version is above this one's);
//   kept aside as it is, for that version;
// - unusable: SQLite reads it, but its tables are not this program's (a file of another
//   program, or one whose table of a collection lacks that collection's columns).
//
// Only these count: a file that cannot be opened for other reasons (its folder cannot be read,
// it is locked) is left where it is, and opening it reports the error as before.
struct MyDataBaseCheck_c {
    enum class State { Missing, Sound, Damaged, Newer, Unusable, Unchecked };
    State state = State::Missing;
    QString why;   // SQLite's words for the damage, what is not this program's, or why the file
                   // could not be checked

    // Runs on any thread; opens the file read-only and closes it again.
    static MyDataBaseCheck_c check(const QString &file);
    // Whether the state is one that sets the file aside.
    static bool keptAside(State state) { return state == State::Damaged || state == State::Newer || state == State::Unusable; }
    // Renames the file and its "-wal" and "-shm" files to "<file>.<kind>-<yyyyMMdd-HHmmss>" (a
    // number appended when that name is taken), kind being "damaged", "newer" or "unusable" by
    // the state. The new name, or empty with the reason in `why`.
    static QString setAside(const QString &file, State state, QString *why);
};
