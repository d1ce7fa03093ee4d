// libFuzzer target for the PROPFIND reader (myWebdavParseMultistatus). The first byte of an input
// picks the reading ("m" a folder's members, "o" the properties of one entry; any other byte by
// its value), the rest is the body as the server sent it. Besides not crashing:
// - it gives entries or throws MyException, nothing else;
// - a member's name is a file name ("" ".", ".." and names holding "/" never come out), its path
//   is the folder's path and the name ("/" after a folder's), and a folder has size 0;
// - a body read in small pieces side by side gives what it gives in one go (the same entries, or
//   an exception both ways).
#include "FuzzCheck.h"
#include "MyStackTrace.h"
#include "MyWebdavMultistatus.h"

#include <limits>

namespace {

constexpr char kinds[] = "mo";
const QString folderPath = QStringLiteral("/声音/");
const QUrl folderUrl(QStringLiteral("http://127.0.0.1:8080/open/%E5%A3%B0%E9%9F%B3/"));

bool sameEntry(const MyWebdavEntry_c &a, const MyWebdavEntry_c &b)
{
    return a.path == b.path && a.name == b.name && a.isDir == b.isDir && a.mimeType == b.mimeType && a.size == b.size
        && a.etag == b.etag && a.created == b.created && a.modified == b.modified;
}

// The entries, or nothing when the reader refused the body.
std::optional<QList<MyWebdavEntry_c>> read(const QByteArray &body, bool members, qsizetype pieceBytes)
{
    try {
        return myWebdavParseMultistatus(body, folderPath, folderUrl, members, pieceBytes);
    } catch (const MyException &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool members = fuzzKind(data[0], kinds) == 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const std::optional<QList<MyWebdavEntry_c>> whole = read(body, members, std::numeric_limits<qsizetype>::max());
    if (whole && members) {
        for (const MyWebdavEntry_c &e : *whole) {
            require(!e.name.isEmpty() && e.name != QLatin1String(".") && e.name != QLatin1String("..") && !e.name.contains(u'/'),
                    "a member's name is a file name");
            require(e.path == folderPath + e.name + (e.isDir ? QStringLiteral("/") : QString()), "a member's path is the folder's and its name");
            require(!e.isDir || e.size == 0, "a folder has size 0");
        }
    }
    if (whole && !members)
        require(whole->size() == 1 && whole->first().path == folderPath, "one entry, of the path asked");

    // Pieces of a few dozen bytes: the body is cut after many of its responses.
    const std::optional<QList<MyWebdavEntry_c>> pieces = read(body, members, 48);
    require(pieces.has_value() == whole.has_value(), "pieces are refused as the whole is");
    if (whole) {
        require(pieces->size() == whole->size(), "pieces give as many entries as the whole");
        for (qsizetype i = 0; i < whole->size(); ++i)
            require(sameEntry(pieces->at(i), whole->at(i)), "pieces give the entries of the whole");
    }
    return 0;
}
