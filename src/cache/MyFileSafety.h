#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Deletes target (a file, a link or a folder with everything in it) when it lies strictly inside
// folder, both by its written path and by the real location of its parent folder, so that a link
// on the way cannot lead the deletion elsewhere. A link is removed itself, never what it points
// to, and links inside a deleted folder are not followed. A missing target is no error.
// Gives the empty text on success, else what went wrong. Safe to call from worker threads.
QString myDeleteInside(const QString &folder, const QString &target);

// Whether a file name is a transfer's temporary file: ".part." + the target's name + a random
// suffix, or "<target>.XXXXXX.part" as earlier versions named them. Such a file is never a
// finished file: lookups pass over it.
bool myIsTempFileName(const QString &name);

// Deletes the temporary files below folder (recursively, links not followed) that no
// MyFileReplace_c of this process is writing: what a crash or a kill left behind. Gives the
// errors, one "path: reason" each. Safe to call from worker threads.
QStringList myRemoveStaleTempFiles(const QString &folder);

// Replaces one file as a whole. The content goes to a temporary file beside the target (named
// so that myIsTempFileName knows it), which takes the target's place only in commit(); until
// then an earlier target stays as it was. Whatever was not committed is removed when the object
// goes, together with the folders it made for the target when they stayed empty. Every write is
// checked to its last byte (a full disk cuts writes short without failing them in buffered Qt
// files). Errors are thrown as MyException.
class MyFileReplace_c {
public:
    // Creates the target's missing folders.
    explicit MyFileReplace_c(const QString &target);
    ~MyFileReplace_c();
    MyFileReplace_c(const MyFileReplace_c &) = delete;
    MyFileReplace_c &operator=(const MyFileReplace_c &) = delete;

    // A fresh, empty temporary file beside the target, e.g. for a writer that replaces it.
    QString tempPath();
    qint64 tempSize() const;
    // Writes the bytes into the temporary file.
    void write(const QByteArray &bytes);
    // Moves the temporary file into the target's place; with expectedSize, only when it holds
    // exactly that many bytes.
    void commit(std::optional<qint64> expectedSize = std::nullopt);

    const QString &path() const { return m_target; }

private:
    QString m_target;
    QString m_temp;
    QStringList m_madeFolders;   // deepest first
    bool m_committed = false;
};
