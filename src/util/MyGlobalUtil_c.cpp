/*
 * Reads the device description and offers helpers for natural-order comparison, paths, URLs and
 * Bilibili ids. The device text is read on a pool thread and stored behind a mutex by
 * initDeviceInfo, which must finish before deviceUA is asked. The id functions strip white space,
 * take a pattern's first match and then normalise its head or parse its digits; an empty optional
 * means nothing usable was found. The file name functions share lastSegment and extensionPoint, so
 * they agree on where a name and its extension begin.
 */
#include "MyGlobalUtil_c.h"

#include "MyLogger.h"
#include "MyParse_c.h"
#include "MyStackTrace.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

// Runs fn on the global thread pool; the future carries its result back.
template <typename Fn>
auto runInPool(Fn fn) -> QFuture<decltype(fn())>
{
    using R = decltype(fn());
    // QPromise can't be copied, but the pool keeps its task in a copyable std::function, so the
    // promise is shared. The task's copy keeps it alive after this function returns.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn]() {
        promise->addResult(fn());
        promise->finish();
    });
    return future;
}

std::mutex g_deviceMutex;
std::optional<QString> g_deviceUA;

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

QString removeWhiteSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// Returns capture group 1, not the whole match, so a pattern passed here needs a group:
// "ml([0-9]+)" on "ml12 3" gives "123". White space goes before matching, which joins digits
// written apart.
std::optional<QString> firstMatch(const QString &text, const QRegularExpression &re)
{
    const QRegularExpressionMatch m = re.match(removeWhiteSpace(text));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// Replaces the first two characters of the match by head and keeps the rest as typed:
// "bv17x411w7KC" becomes "BV17x411w7KC". The pattern's group must therefore start with exactly two
// letters.
std::optional<QString> normalisedId(const QString &text, const QRegularExpression &re, QLatin1String head)
{
    const std::optional<QString> m = firstMatch(text, re);
    if (!m)
        return std::nullopt;
    return QString(head) + m->mid(2);
}

// The cast back to 16 bits makes a character below '0' wrap to a large number ('/' gives 65535),
// so one comparison tests both ends. Only ASCII digits pass.
bool isDigit(char16_t c) { return char16_t(c - u'0') <= 9; }

// KEY=VALUE lines of os-release, quotes and backslash escapes removed.
QHash<QString, QString> readOsRelease()
{
    QHash<QString, QString> out;
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            // The first "=" splits the line, so a value may contain others; eq <= 0 also drops an
            // empty key.
            const qsizetype eq = line.indexOf(u'=');
            if (line.startsWith(u'#') || eq <= 0)
                continue;
            QString value = line.mid(eq + 1);
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            QString unescaped;
            for (qsizetype i = 0; i < value.size(); ++i) {
                // Skips the backslash and takes the next character literally, so a\"b yields a"b.
                // A backslash at the very end has nothing to escape and stays.
                if (value[i] == u'\\' && i + 1 < value.size())
                    ++i;
                unescaped += value[i];
            }
            out.insert(line.left(eq), unescaped);
        }
        break;
    }
    return out;
}

// An id stable for this program on this machine that does not reveal the machine id itself
// (the machine id is meant to stay private; derived ids are keyed by the application).
QString appSpecificMachineId()
{
    QFile f(QStringLiteral("/etc/machine-id"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // A line break at the end of the file would otherwise become part of the key below and change
    // the id.
    const QByteArray machineId = f.readAll().trimmed();
    if (machineId.isEmpty())
        return QString();
    // The machine id is the key and the fixed program text the message; changing either changes
    // the resulting id. The first 16 of the 32 bytes are kept, as 32 hex digits.
    const QByteArray mac = QMessageAuthenticationCode::hash("TesseloMusic", machineId, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.left(16).toHex());
}

} // namespace

// ---- system and device

QString MySystemTypeStr_e::getSystemTypeStr()
{
    QStringList parts{QSysInfo::kernelType()};
    if (const QString product = QSysInfo::productType(); !product.isEmpty() && product != QLatin1String("unknown"))
        parts << product;
    if (const QString version = QSysInfo::productVersion(); !version.isEmpty() && version != QLatin1String("unknown"))
        parts << version;
    return parts.join(u'-');
}

QString MyGlobalUtil_c::deviceUA()
{
    std::lock_guard lock(g_deviceMutex);
    if (!g_deviceUA)
        throw MyException(QStringLiteral("the device information has not been read yet"));
    return *g_deviceUA;
}

bool MyGlobalUtil_c::hasDeviceUA()
{
    std::lock_guard lock(g_deviceMutex);
    return g_deviceUA.has_value();
}

QString MyGlobalUtil_c::readDeviceInfo()
{
    const QHash<QString, QString> os = readOsRelease();
    // An array rather than a hash, since its order is the order of the text. A key absent from
    // os-release still gets its entry, with an empty value.
    const std::pair<const char *, QString> entries[] = {
        {"name", os.value(QStringLiteral("NAME"))},
        {"version", os.value(QStringLiteral("VERSION"))},
        {"id", os.value(QStringLiteral("ID"))},
        {"idLike", os.value(QStringLiteral("ID_LIKE"))},
        {"versionCodename", os.value(QStringLiteral("VERSION_CODENAME"))},
        {"versionId", os.value(QStringLiteral("VERSION_ID"))},
        {"prettyName", os.value(QStringLiteral("PRETTY_NAME"))},
        {"buildId", os.value(QStringLiteral("BUILD_ID"))},
        {"variant", os.value(QStringLiteral("VARIANT"))},
        {"variantId", os.value(QStringLiteral("VARIANT_ID"))},
        {"kernelVersion", QSysInfo::kernelVersion()},
        {"cpuArchitecture", QSysInfo::currentCpuArchitecture()},
        {"machineId", appSpecificMachineId()},
    };
    QStringList parts;
    for (const auto &[key, value] : entries)
        parts << QLatin1String(key) + QStringLiteral(": ") + value;
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QCoro::Task<> MyGlobalUtil_c::initDeviceInfo()
{
    if (hasDeviceUA())
        throw MyException(QStringLiteral("the device information is read once"));
    QFuture<QString> reading = runInPool([] { return readDeviceInfo(); });
    const QString text = co_await reading;
    // Taken after the co_await, so the lock is not held while the coroutine is suspended. Two
    // overlapping calls can both pass the first check; this second one lets the earlier to arrive
    // store its text and makes the other throw.
    std::lock_guard lock(g_deviceMutex);
    if (g_deviceUA)
        throw MyException(QStringLiteral("the device information is read once"));
    g_deviceUA = text;
}

// ---- texts and paths

// One pass over raw code units, no views made. The equal start is skipped first: nothing in it
// decides, except a digit run that goes on past it, so the walk backs up to that run's first
// digit. Two runs compare by value as soon as both end (what follows them only counts when they
// are equal): leading zeros skipped, the longer rest is larger, else the first unequal digit.
int MyGlobalUtil_c::stringCompareToWithNum(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16(), *pb = b.utf16();
    const char16_t *const ea = pa + a.size(), *const eb = pb + b.size();
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype k = 0;
    while (k < common && pa[k] == pb[k])
        ++k;
    // "file12" and "file13" part at index 5, inside a number, so k goes back to 4 and 12 is
    // compared with 13. A digit on one side is enough: in "12a" and "1a" the shared 1 belongs to
    // runs of different length.
    if ((k < a.size() && isDigit(pa[k])) || (k < b.size() && isDigit(pb[k])))
        while (k > 0 && isDigit(pa[k - 1]))
            --k;
    pa += k;
    pb += k;
    while (pa < ea && pb < eb) {
        const char16_t ca = *pa, cb = *pb;
        const bool da = isDigit(ca), db = isDigit(cb);
        // A digit ranks above a non-digit whatever their code units, so "a1" comes after "ab".
        if (da != db)
            return da ? 1 : -1;
        if (!da) {
            if (ca != cb)
                return int(ca) - int(cb);
            ++pa;
            ++pb;
            continue;
        }
        // Without leading zeros, a longer run is a larger number. A run of zeros alone becomes
        // empty, so "0" and "00" are equal here.
        while (pa < ea && *pa == u'0')
            ++pa;
        while (pb < eb && *pb == u'0')
            ++pb;
        const char16_t *ra = pa, *rb = pb;
        while (ra < ea && isDigit(*ra))
            ++ra;
        while (rb < eb && isDigit(*rb))
            ++rb;
        // For 2 against 10, one digit stands against two, giving -1. No number is built, so long
        // runs can't overflow.
        if (ra - pa != rb - pb)
            return ra - pa < rb - pb ? -1 : 1;
        for (; pa < ra; ++pa, ++pb)
            if (*pa != *pb)
                return *pa < *pb ? -1 : 1;
        pb = rb;
    }
    const qsizetype d = a.size() - b.size();
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

QString MyGlobalUtil_c::removeStringBetweenSpace(const QString &text)
{
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString MyGlobalUtil_c::standardPath(const QString &path)
{
    static const QRegularExpression backslashes(QStringLiteral(R"(\\{2,})"));
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    QString out = path;
    out.replace(backslashes, QStringLiteral("\\"));
    out.replace(slashes, QStringLiteral("/"));
    return out;
}

std::optional<QUrl> MyGlobalUtil_c::tryParseFullUri(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// ---- Bilibili ids

std::optional<QString> MyGlobalUtil_c::filterAvid(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("((AV|av|Av|aV)[0-9]+)"));
    return normalisedId(text, re, QLatin1String("AV"));
}

std::optional<QString> MyGlobalUtil_c::filterBvid(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("((BV|Bv|bV|bv)[0-9a-zA-Z]{10})"));
    return normalisedId(text, re, QLatin1String("BV"));
}

std::optional<QString> MyGlobalUtil_c::filterAuid(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("((AU|au|Au|aU)[0-9]+)"));
    return normalisedId(text, re, QLatin1String("AU"));
}

std::optional<QString> MyGlobalUtil_c::getBvidFromStr(const QString &text)
{
    if (auto bv = filterBvid(text))
        return bv;
    return biliAvidToBvid(text);
}

std::optional<qint64> MyGlobalUtil_c::getAuidFromStrToInt(const QString &text)
{
    const std::optional<QString> au = filterAuid(text);
    return au ? MyParse_c::tryParseInt(QStringView(*au).mid(2)) : std::nullopt;
}

std::optional<QString> MyGlobalUtil_c::biliAvidToBvid(const QString &text)
{
    static const char16_t alphabet[] = u"fZodR9XQDSUm21yCkr6zBqiveYah8bt4xsWpHnJE7jL5VG3guMTKNPAwcF";
    static const int positions[] = {11, 10, 3, 8, 4, 6};
    const std::optional<QString> av = filterAvid(text);
    const std::optional<qint64> n = av ? MyParse_c::tryParseInt(QStringView(*av).mid(2)) : std::nullopt;
    // The upper bound keeps the sum below within qint64, and a positive n keeps x positive, so the
    // remainders are valid indexes into alphabet.
    if (!n || *n <= 0 || *n >= (qint64(1) << 62))
        return std::nullopt;
    qint64 x = (*n ^ 177451812LL) + 8728348608LL;
    // The six spaces, at indexes 3, 4, 6, 8, 10 and 11, are the places listed in positions, so
    // both must change together.
    QString bv = QStringLiteral("BV1  4 1 7  ");
    qint64 power = 1;
    // Writes the six lowest base-58 digits of x, lowest first, into those places. For 170001, x is
    // 8905634549: remainder 15 puts "C" at index 11, the next digit, 51, puts "K" at index 10, and
    // so on to "BV17x411w7KC".
    for (int k = 0; k < 6; ++k) {
        bv[positions[k]] = QChar(alphabet[(x / power) % 58]);
        power *= 58;
    }
    return bv;
}

std::optional<qint64> MyGlobalUtil_c::getBiliUidFromStr(const QString &text)
{
    const QString compact = removeWhiteSpace(text);
    // The whole text is tried first; only when that fails does the first run of digits count, so
    // "uid 42, level 6" gives 42.
    if (const auto n = MyParse_c::tryParseInt(compact))
        return n;
    static const QRegularExpression re(QStringLiteral("([0-9]+)"));
    const std::optional<QString> m = firstMatch(compact, re);
    return m ? MyParse_c::tryParseInt(*m) : std::nullopt;
}

std::optional<qint64> MyGlobalUtil_c::getBiliMediaIdFromStr(const QString &text)
{
    const QString compact = removeWhiteSpace(text);
    if (const auto n = MyParse_c::tryParseInt(compact))
        return n;
    static const QRegularExpression re(QStringLiteral("ml([0-9]+)"));
    const std::optional<QString> m = firstMatch(compact, re);
    return m ? MyParse_c::tryParseInt(*m) : std::nullopt;
}

// ---- free functions

QString urlLtrim(const QString &url)
{
    qsizetype i = 0;
    while (i < url.size() && url[i] == u'/')
        ++i;
    return url.mid(i);
}

QString urlRtrim(const QString &url)
{
    qsizetype n = url.size();
    while (n > 0 && url[n - 1] == u'/')
        --n;
    return url.left(n);
}

QString urlJoinPath(const QString &a, const QString &b)
{
    // Trimming both sides first makes "a/" and "/b" give "a/b"; an empty b still leaves the slash
    // at the end.
    return urlRtrim(a) + u'/' + urlLtrim(b);
}

std::optional<QString> getUrlHost(const QString &url)
{
    for (qsizetype i = 0; i + 1 < url.size(); ++i) {
        // Either kind of separator counts, even mixed, and no scheme is needed: "//host:80/x"
        // gives "host:80".
        if (isSeparator(url[i]) && isSeparator(url[i + 1])) {
            const qsizetype from = i + 2;
            qsizetype to = from;
            while (to < url.size() && !isSeparator(url[to]))
                ++to;
            return url.mid(from, to - from);
        }
    }
    return std::nullopt;
}

std::optional<QString> getUrlOrigin(const QString &url)
{
    const qsizetype at = url.indexOf(QStringLiteral("//"));
    if (at < 0)
        return std::nullopt;
    const qsizetype end = url.indexOf(u'/', at + 2);
    return end < 0 ? url : url.left(end);
}

namespace {

// [from, to) of the last path segment, trailing separators left out; empty when there is none.
std::pair<qsizetype, qsizetype> lastSegment(const QString &path)
{
    qsizetype to = path.size();
    while (to > 0 && isSeparator(path[to - 1]))
        --to;
    qsizetype from = to;
    while (from > 0 && !isSeparator(path[from - 1]))
        --from;
    return {from, to};
}

// Position of the extension's point in name, or -1: the last point that is neither the first
// nor the last character.
qsizetype extensionPoint(QStringView name)
{
    if (name.isEmpty() || name.back() == u'.')
        return -1;
    for (qsizetype i = name.size() - 2; i >= 1; --i)
        if (name[i] == u'.')
            return i;
    return -1;
}

} // namespace

QString getFileName(const QString &path, bool removeEXT)
{
    const auto [from, to] = lastSegment(path);
    QStringView name = QStringView(path).mid(from, to - from);
    if (removeEXT)
        if (const qsizetype point = extensionPoint(name); point >= 0)
            name = name.left(point);
    return name.toString();
}

std::optional<QString> getFileNameEXT(const QString &path)
{
    const auto [from, to] = lastSegment(path);
    const QStringView name = QStringView(path).mid(from, to - from);
    const qsizetype point = extensionPoint(name);
    if (point < 0)
        return std::nullopt;
    return name.mid(point + 1).toString();
}

QString getFileDirPath(const QString &path)
{
    const auto [from, to] = lastSegment(path);
    // to is 0 for an empty text or bare separators such as "//", which come back unchanged, as
    // does a lone name.
    if (to == 0 || from == 0)
        return path;
    return path.left(from);
}

QCoro::Task<qint64> getDirSize(QString folder)
{
    // Named first: GCC 12 destroys a capturing lambda passed inside a co_await expression twice.
    QFuture<qint64> counting = runInPool([folder]() -> qint64 {
        namespace fs = std::filesystem;
        const fs::path root(QFile::encodeName(folder).toStdString());
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            return 0;
        qint64 sum = 0;
        auto fail = [&](const std::error_code &error) {
            MyLogger::_instance().severe(MyLogItem(QStringLiteral("获取目录大小出错"),
                                                   QStringList{QString::fromStdString(error.message()), folder}));
        };
        fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
        const fs::recursive_directory_iterator end;
        while (!ec && it != end) {
            // symlink_status looks at the entry itself, so a link to a file is not a regular file
            // here and its target isn't counted.
            const fs::file_status status = it->symlink_status(ec);
            if (!ec && fs::is_regular_file(status)) {
                const auto size = it->file_size(ec);
                if (!ec)
                    sum += qint64(size);
            }
            // Moving on only without an error leaves ec set for the loop test, so the first error
            // ends the count and is logged once, after the loop.
            if (!ec)
                it.increment(ec);
        }
        if (ec)
            fail(ec);
        return sum;
    });
    co_return co_await counting;
}

namespace {

QList<QPointer<QObject>> &deletedBeforeAppEnds()
{
    // Made on first use, so it exists whenever the first object is registered. A QPointer turns
    // null when its object is deleted elsewhere, and deleting null does nothing.
    static QList<QPointer<QObject>> objects;
    return objects;
}

} // namespace

void myDeleteBeforeAppEnds(QObject *object)
{
    QList<QPointer<QObject>> &objects = deletedBeforeAppEnds();
    // An empty list means no routine is waiting for it, so the first object registers one and
    // later objects share it.
    if (objects.isEmpty())
        qAddPostRoutine([] {
            QList<QPointer<QObject>> &all = deletedBeforeAppEnds();
            while (!all.isEmpty())
                delete all.takeLast().data();
        });
    objects.append(object);
}
