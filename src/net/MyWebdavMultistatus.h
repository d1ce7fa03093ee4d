#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One resource of a PROPFIND answer. Paths are text as the user reads them: each href is
// percent-decoded exactly once (a server that lists "100%25" names the file "100%"), and
// requests encode each segment again (MyWebdavPath::url).
struct MyWebdavEntry_c {
    QString path;        // the listed folder's path + name, "/" after a folder's name
    QString name;        // the last element of the decoded href
    bool isDir = false;  // resourcetype holds collection
    QString mimeType;    // getcontenttype, "" when absent
    qint64 size = 0;     // getcontentlength; 0 for folders and when absent
    QString etag;
    std::optional<QDateTime> created;    // creationdate
    std::optional<QDateTime> modified;   // getlastmodified
};

// Paths on a share and the addresses of requests.
namespace MyWebdavPath {

// The address of a path on the server at base (an address ending in "/"): base's path joined to
// the path's segments, each percent-encoded (so "#", "?", "%", "[" and blanks stay in the name).
// A path that is itself an http(s) address is taken as it is.
QUrl url(const QUrl &base, const QString &path);
// The folder part of a path, ending in "/" ("/a/b.mp3" -> "/a/"; "/" for a root file).
QString folderOf(const QString &path);
// A path that ends in "/".
QString asFolder(const QString &path);

} // namespace MyWebdavPath

// Reads a 207 Multi-Status body (RFC 4918). folderPath: the path the request named (decoded);
// folderUrl: the address asked, to tell the folder itself from its members. With `members`, the
// resources inside the folder, in the server's order: the folder's own response is left out
// (by its href; the first response when none matches), as are responses without a 200 propstat
// and names that cannot be a file name ("", ".", "..", or holding "/"). Without `members`, the
// first resource only (the properties of one entry). Throws MyException when the body is not a
// multistatus document. Safe to call on any thread.
// A body of two pieces or more is read in pieces of about pieceBytes side by side (see the .cpp),
// with the same result as in one go; tests and the fuzzer choose small pieces to hold it to that.
inline constexpr qsizetype myWebdavPieceBytes = 256 * 1024;
QList<MyWebdavEntry_c> myWebdavParseMultistatus(const QByteArray &body, const QString &folderPath,
                                                const QUrl &folderUrl, bool members,
                                                qsizetype pieceBytes = myWebdavPieceBytes);
