/*
 * Turns the XML body of a 207 answer into a list of entries, and builds the request addresses and
 * folder paths that go with them. A large body is cut into pieces parsed on several threads; one
 * that is small or cannot be cut that way goes through a single reader. Either way the result is
 * first a list of plain records with undecoded hrefs and dates as text. Only then are hrefs
 * decoded, dates parsed and the folder's own record told apart from its members. Nothing is kept
 * between calls.
 */
#include "MyWebdavMultistatus.h"

#include "MyStackTrace.h"

#include <QLocale>
#include <QtConcurrent/QtConcurrentMap>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace {

// Elements are matched by namespace, so the prefix a server picks ("D:", "d:" or none) makes no
// difference.
const QString kDav = QStringLiteral("DAV:");

// The encoded path of an href, which is an absolute path or a whole address.
QByteArray hrefPath(const QString &href)
{
    QString text = href.trimmed();
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype slash = text.indexOf(u'/', scheme + 3);
        text = slash < 0 ? QStringLiteral("/") : text.mid(slash);
    }
    // A bare "?" starts a query; one that belongs to a name arrives as "%3F" and survives, because
    // decoding comes later.
    const qsizetype query = text.indexOf(u'?');
    if (query >= 0)
        text.truncate(query);
    return text.toUtf8();
}

QString decodedOnce(const QByteArray &encoded) { return QUrl::fromPercentEncoding(encoded); }

// Lets "/a/" and "/a" compare equal and leaves a folder's name as the last element. The size test
// keeps "/" from shrinking to "".
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Serves both as the record of a whole response and, inside readPropstat, as the scratch copy of
// one propstat.
struct Response {
    QString href;
    bool ok = false;        // a propstat with status 200 was read
    bool isDir = false;
    QString displayName, mimeType, etag, created, modified;
    qint64 size = 0;
};

// Takes the second word of the line, so "HTTP/1.1 200 OK" gives "200"; a missing status is empty
// text and does not pass.
bool is200(const QString &statusLine) { return statusLine.simplified().section(u' ', 1, 1) == QLatin1String("200"); }

// Reads one <propstat>; its properties count only when its status is 200.
void readPropstat(QXmlStreamReader &xml, Response &r)
{
    // Properties wait here until the whole propstat is read, since the status that decides whether
    // they count may come after them.
    Response props;
    QString status;
    // Every branch must consume its element up to the end tag, by readElementText or
    // skipCurrentElement; otherwise the next readNextStartElement would work at the wrong depth.
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() != kDav) {
            xml.skipCurrentElement();
            continue;
        }
        if (xml.name() == QLatin1String("status")) {
            status = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("prop")) {
            while (xml.readNextStartElement()) {
                const bool dav = xml.namespaceUri() == kDav;
                const auto name = xml.name();
                if (dav && name == QLatin1String("resourcetype")) {
                    while (xml.readNextStartElement()) {
                        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("collection"))
                            props.isDir = true;
                        xml.skipCurrentElement();
                    }
                } else if (dav && name == QLatin1String("displayname")) {
                    props.displayName = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (dav && name == QLatin1String("getcontentlength")) {
                    // Text that is no number, or one too large for 64 bits, gives 0 from
                    // toLongLong, the same as an absent length.
                    props.size = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toLongLong();
                } else if (dav && name == QLatin1String("getcontenttype")) {
                    props.mimeType = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                } else if (dav && name == QLatin1String("getetag")) {
                    props.etag = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                } else if (dav && name == QLatin1String("creationdate")) {
                    props.created = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                } else if (dav && name == QLatin1String("getlastmodified")) {
                    props.modified = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!is200(status))
        return;
    // Several propstats of one response may succeed. Merging fills only fields that are still
    // empty or 0, so the first value read stays.
    r.ok = true;
    r.isDir = r.isDir || props.isDir;
    for (auto [to, from] : {std::pair{&r.displayName, &props.displayName}, std::pair{&r.mimeType, &props.mimeType},
                            std::pair{&r.etag, &props.etag}, std::pair{&r.created, &props.created},
                            std::pair{&r.modified, &props.modified}})
        if (to->isEmpty())
            *to = *from;
    if (r.size == 0)
        r.size = props.size;
}

// "Tue, 15 Nov 1994 12:45:26 GMT" (RFC 9110's IMF-fixdate) in UTC; invalid for any other text.
QDateTime imfFixdate(QStringView text)
{
    static constexpr QLatin1StringView months("JanFebMarAprMayJunJulAugSepOctNovDec");
    // The length is tested first because the fixed offsets after it rely on it. The weekday name
    // is not compared with the date.
    if (text.size() != 29 || text.mid(3, 2) != u", " || !text.endsWith(u" GMT") || text[7] != u' ' || text[11] != u' '
        || text[16] != u' ' || text[19] != u':' || text[22] != u':')
        return {};
    // Reads n digits at a fixed offset, so "08" gives 8; -1 marks a character that is no digit.
    const auto number = [&](qsizetype at, qsizetype n) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            if (!text[i].isDigit())
                return -1;
            v = v * 10 + text[i].digitValue();
        }
        return v;
    };
    // "Nov" is found at 30, which gives month 30 / 3 + 1 = 11. A hit off a multiple of 3, such as
    // "anF" at 1, straddles two names and is refused.
    const qsizetype month = months.indexOf(text.mid(8, 3));
    const QDate date(number(12, 4), month < 0 || month % 3 ? -1 : int(month / 3) + 1, number(5, 2));
    const QTime time(number(17, 2), number(20, 2), number(23, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// Text that no reader accepts gives nullopt instead of an exception, so one odd date costs an
// entry its time and not the whole listing.
std::optional<QDateTime> httpDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // getlastmodified is an HTTP date ("Tue, 15 Nov 1994 12:45:26 GMT"), creationdate ISO 8601.
    // A listing holds two per entry: the usual forms are read directly (a format string costs
    // tens of microseconds a date, seconds for a large folder), anything else by Qt's readers.
    const QString plain = text.simplified();
    // front() needs a character: readPropstat trims both dates, so a blank one arrives empty and
    // has returned above. A leading digit selects the ISO reader.
    QDateTime t = plain.front().isDigit() ? QDateTime::fromString(plain, Qt::ISODateWithMs) : imfFixdate(plain);
    if (!t.isValid())
        t = QLocale::c().toDateTime(plain, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (t.isValid())
        t.setTimeZone(QTimeZone::utc());
    else
        t = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? std::optional(t) : std::nullopt;
}

// The <response> elements of a multistatus document; false with the reason when it is none.
bool readResponses(QXmlStreamReader &xml, QList<Response> &responses, QString &error)
{
    bool sawMultistatus = false;
    if (xml.readNextStartElement() && xml.namespaceUri() == kDav && xml.name() == QLatin1String("multistatus")) {
        sawMultistatus = true;
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() != kDav || xml.name() != QLatin1String("response")) {
                xml.skipCurrentElement();
                continue;
            }
            Response r;
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("href"))
                    r.href = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("propstat"))
                    readPropstat(xml, r);
                else
                    xml.skipCurrentElement();
            }
            // Responses without a 200 propstat are kept too, with ok false, because the search for
            // the folder's own href looks at them as well.
            responses.append(std::move(r));
        }
    }
    // Asked after the loops, since they end the same way at an end tag and at broken or cut-off
    // XML. Records appended before the error stay in the list.
    if (xml.hasError() || !sawMultistatus) {
        error = xml.hasError() ? xml.errorString() : QStringLiteral("no <multistatus>");
        return false;
    }
    return true;
}

// A large listing (thousands of entries, megabytes of XML) is read in pieces side by side: the
// XML reader takes about as long as the server needs to send it. Each piece is the prolog (its
// encoding), the root's start tag (with its namespace declarations), a run of whole <response>
// elements and the root's end tag. The pieces are cut after each end tag of a response written with the root's prefix; such
// a tag cannot stand inside text or an attribute ("<" is escaped there), so only a document
// with comments, CDATA sections or processing instructions after its prolog, or whose pieces
// do not all read, is read in one go instead. False when the document was not read here.
bool readInPieces(const QByteArray &body, QList<Response> &responses, qsizetype pieceBytes)
{
    // With the default of 256 KiB, a body under 512 KiB is read in one go. Halving the size
    // instead of doubling pieceBytes cannot overflow.
    if (pieceBytes < 1 || body.size() / 2 < pieceBytes)
        return false;
    // The root start tag: the first "<" that begins an element.
    qsizetype open = -1;
    for (qsizetype at = body.indexOf('<'); at >= 0; at = body.indexOf('<', at + 1)) {
        if (at + 1 < body.size() && body[at + 1] != '?' && body[at + 1] != '!') {
            open = at;
            break;
        }
    }
    if (open < 0)
        return false;
    qsizetype close = -1;
    char quote = 0;
    // A ">" may stand inside a quoted attribute value, so the tag ends at the first one outside
    // quotes.
    for (qsizetype i = open + 1; i < body.size(); ++i) {
        const char c = body[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            close = i;
            break;
        }
    }
    if (close < 0 || body[close - 1] == '/')
        return false;
    const QByteArrayView rest(body.constData() + close + 1, body.size() - close - 1);
    if (rest.contains("<!--") || rest.contains("<![CDATA[") || rest.contains("<?"))
        return false;
    qsizetype nameEnd = open + 1;
    while (nameEnd < close && !QChar::isSpace(uchar(body[nameEnd])))
        ++nameEnd;
    // A root named D:multistatus gives the prefix "D:", and the cuts then follow the end tags of
    // D:response. Without a colon the prefix is empty.
    const QByteArray rootName = body.mid(open + 1, nameEnd - open - 1);
    const qsizetype colon = rootName.indexOf(':');
    const QByteArray prefix = colon > 0 ? rootName.left(colon + 1) : QByteArray();
    if (rootName.mid(prefix.size()) != "multistatus")
        return false;
    const QByteArray responseEnd = "</" + prefix + "response>";
    const QByteArray rootEnd = "</" + rootName + ">";
    const QByteArray rootStart = body.left(close + 1);

    QList<QByteArray> pieces;
    qsizetype from = close + 1;
    while (from < body.size()) {
        // Searching from pieceBytes past the last cut makes each piece cut here longer than that.
        // With from 100, pieceBytes 1000 and the next 13-byte end tag at 1250, the piece covers
        // bytes 100 to 1262 and from becomes 1263.
        qsizetype cut = body.indexOf(responseEnd, std::min(from + pieceBytes, body.size()));
        if (cut < 0)
            break;
        cut += responseEnd.size();
        pieces << rootStart + body.mid(from, cut - from) + rootEnd;
        from = cut;
    }
    // The last piece ends with the document's own end tag.
    pieces << rootStart + body.mid(from);
    if (pieces.size() < 2)
        return false;
    // Blocks the calling thread until the pieces are read. Results come back in the order of the
    // pieces, which keeps the server's order of responses.
    const QList<std::optional<QList<Response>>> read =
        QtConcurrent::blockingMapped(pieces, [](const QByteArray &piece) -> std::optional<QList<Response>> {
            QXmlStreamReader xml(piece);
            QList<Response> out;
            QString error;
            if (!readResponses(xml, out, error))
                return std::nullopt;
            return out;
        });
    // Pieces ahead of a failed one are already appended when this returns false, so the caller has
    // to clear the list before reading again.
    for (const std::optional<QList<Response>> &part : read) {
        if (!part)
            return false;
        responses << *part;
    }
    return true;
}

} // namespace

QUrl MyWebdavPath::url(const QUrl &base, const QString &path)
{
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QUrl(path);
    // Taken in encoded form, so escapes in the base path are not encoded twice. With base path
    // "/dav/", the path "/a b/c#.mp3" becomes "/dav/a%20b/c%23.mp3".
    QByteArray encoded = base.path(QUrl::FullyEncoded).toUtf8();
    if (!encoded.endsWith('/'))
        encoded += '/';
    const QStringList segments = path.split(u'/');
    bool first = true;
    // An empty last segment is kept: "/a/" splits into "", "a" and "" and ends as "a/", while "/"
    // adds nothing to the base.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments[i];
        if (segment.isEmpty() && i + 1 < segments.size())
            continue;   // the leading "/" and doubled ones
        if (!first)
            encoded += '/';
        encoded += QUrl::toPercentEncoding(segment);
        first = false;
    }
    QUrl out(base);
    out.setQuery(QString());
    out.setFragment(QString());
    // StrictMode takes the text as already encoded; DecodedMode would encode the percent signs
    // again.
    out.setPath(QString::fromLatin1(encoded), QUrl::StrictMode);
    return out;
}

// A path already ending in "/" gives itself, not its parent: "/a/b/" stays "/a/b/".
QString MyWebdavPath::folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
}

QString MyWebdavPath::asFolder(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }

QList<MyWebdavEntry_c> myWebdavParseMultistatus(const QByteArray &body, const QString &folderPath, const QUrl &folderUrl,
                                                bool members, qsizetype pieceBytes)
{
    QList<Response> responses;
    if (!readInPieces(body, responses, pieceBytes)) {
        responses.clear();
        QXmlStreamReader xml(body);
        QString error;
        if (!readResponses(xml, responses, error))
            throw MyException(QStringLiteral("not a multistatus answer: %1").arg(error));
    }

    QList<MyWebdavEntry_c> out;
    // Path and name are passed in because the two modes derive them differently. A folder gets
    // size 0 even when the server reports a length.
    auto entryOf = [](const Response &r, const QString &path, const QString &name) {
        MyWebdavEntry_c e;
        e.path = path;
        e.name = name;
        e.isDir = r.isDir;
        e.mimeType = r.mimeType;
        e.size = r.isDir ? 0 : r.size;
        e.etag = r.etag;
        e.created = httpDate(r.created);
        e.modified = httpDate(r.modified);
        return e;
    };
    if (!members) {
        if (responses.isEmpty() || !responses.first().ok)
            throw MyException(QStringLiteral("the answer has no properties of the entry"));
        // The name comes from the path asked for, not from the href; for "/" it is empty.
        const QString self = withoutTrailingSlash(folderPath);
        out.append(entryOf(responses.first(), folderPath, self.mid(self.lastIndexOf(u'/') + 1)));
        return out;
    }

    // Both sides are compared decoded and without a trailing slash, so "/%7Eme/" and "/~me" count
    // as the same folder.
    const QString asked = withoutTrailingSlash(decodedOnce(folderUrl.path(QUrl::FullyEncoded).toUtf8()));
    qsizetype self = -1;
    for (qsizetype i = 0; i < responses.size() && self < 0; ++i)
        if (withoutTrailingSlash(decodedOnce(hrefPath(responses[i].href))) == asked)
            self = i;
    // Without this fallback a folder whose href matches nothing would be listed among its own
    // members.
    if (self < 0 && !responses.isEmpty())
        self = 0;
    const QString folder = MyWebdavPath::asFolder(folderPath);
    out.reserve(responses.size());
    for (qsizetype i = 0; i < responses.size(); ++i) {
        const Response &r = responses[i];
        if (i == self || !r.ok)
            continue;
        const QString decoded = withoutTrailingSlash(decodedOnce(hrefPath(r.href)));
        const QString name = decoded.mid(decoded.lastIndexOf(u'/') + 1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || decoded == QLatin1String("/"))
            continue;
        // The path is built on the folder asked for, so the base address's own path stays out of
        // it: for "/Music", the href "/dav/Music/Live%20Set/" of a folder gives "/Music/Live
        // Set/".
        out.append(entryOf(r, folder + name + (r.isDir ? QStringLiteral("/") : QString()), name));
    }
    return out;
}
