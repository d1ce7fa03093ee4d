#pragma once

#include "MyLogger.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// Reads a log file back into records, as the log page shows them.
//
// A file is a sequence of entries: the record's JSON object, MyLogger::separator and "\n". The
// bytes are split at the separator and the fragments are taken from the last to the first, so the
// result is newest first. A fragment that is empty or only white space (the "\n" after the last
// separator) is skipped. Any other fragment is read as a record; one that is not a record (the cut
// first entry after the start-up trim, or a damaged one) becomes the record MyLogRecord::fromJsonStr
// gives for text that does not parse: level "" / -777, dated at the epoch, its text as the message.
//
// Text is UTF-8, read leniently: the start-up trim may cut a file inside a multi-byte character,
// and bytes that do not decode become U+FFFD instead of failing the read.
//
// Pure functions over their input: safe on worker threads, which is where the log page runs them
// (a file may hold about 7 MiB).
class MyLogReader {
public:
    static QList<MyLogRecord> parse(QByteArrayView bytes);
    // The whole file, parsed. A missing file gives the empty list; a file that cannot be read is
    // logged ("日志读取失败") and gives the empty list.
    static QList<MyLogRecord> readFile(const QString &path);
    // One fragment (without separator) as a record.
    static MyLogRecord parseFragment(QByteArrayView fragment);
};
