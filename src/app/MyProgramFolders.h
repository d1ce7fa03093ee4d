#pragma once

#include "MyStackTrace.h"

#include <QStringList>

// A folder the program must write to and cannot: what the error screen shows in words, in place
// of a stack (nothing in the program failed; the user can mend it).
class MyFolderError : public MyException {
public:
    MyFolderError(QString folder, QString reason);
    const QString &folder() const { return m_folder; }
    const QString &reason() const { return m_reason; }
    // The sentence for the user: which folder, why, what to do.
    QString words() const;

private:
    QString m_folder;
    QString m_reason;
};

// The folders the program writes to from its start: the log and database folders under the
// documents folder, and the cache folder. Checked at the start of the run sequence, so that an
// unwritable folder is named as such instead of failing somewhere later with a stack.
namespace MyProgramFolders {

QStringList folders();
// Creates each folder and writes (and removes) a small file in it; throws MyFolderError for the
// first one that cannot be written.
void ensureWritable();

} // namespace MyProgramFolders
