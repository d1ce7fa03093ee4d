/*
 * Builds and checks paths below the program's folders, decodes text of undeclared encoding and
 * writes whole files into the image cache. readFileToString and toUtf8String both end in
 * decodeText, which tries strict UTF-8 first and falls back step by step. Where a caller's name
 * leads to a new file or folder, isPathInside checks it first, directly or through confined.
 * writeTempToSrc relies on writeTemp and cGetTempFilePath joining the same pieces in the same way.
 * Reading, decoding and writing report failure as an empty optional, while getTempDirectory
 * throws.
 */
#include "MySrcFileOps_c.h"

#include "MyFileSafety.h"
#include "MyStackTrace.h"
#include "SongEntity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QSysInfo>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// UTF-16 or UTF-32 text after its byte-order mark; nothing on a broken unit or code point.
std::optional<QString> decodeUtf16(const QByteArray &bytes, bool bigEndian)
{
    // An odd length means a cut code unit; refusing it also keeps p[i + 1] below within the
    // buffer.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString out;
    out.reserve(bytes.size() / 2);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    // Units are put together by the order the mark gave, whatever the machine's own: U+4E2D comes
    // from 4E 2D when bigEndian, else from 2D 4E.
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        out.append(QChar(bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i])));
    // The loop lets lone surrogates through, so pairing is checked on the finished text.
    if (!QStringView(out).isValidUtf16())
        return std::nullopt;
    return out;
}

std::optional<QString> decodeUtf32(const QByteArray &bytes, bool bigEndian)
{
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    QString out;
    out.reserve(bytes.size() / 4);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        // Widened before the shift, since a byte promoted to int and shifted by 24 could reach the
        // sign bit. Big-endian 00 01 F6 00 gives 0x1F600.
        const char32_t c = bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                                     : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        // A code point above U+FFFF, such as 0x1F600, adds two units, so the reserved size is a
        // start and not a limit.
        out.append(QChar::fromUcs4(c));
    }
    return out;
}

// GB18030, a superset of GBK, through the C library's converter, which refuses invalid and
// incomplete sequences (Qt's ICU converter maps them to private-use characters instead).
std::optional<QString> decodeGb18030(const QByteArray &bytes, QString &error)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1)) {
        error = QStringLiteral("GB18030 converter unavailable");
        return std::nullopt;
    }
    // iconv wants non-const bytes, so it walks over a copy, whose start also serves to compute the
    // error offset.
    QByteArray in = bytes;
    // Sized for the worst case, so that one iconv call is enough: one input byte gives one UTF-8
    // byte, two give at most three, four at most four.
    QByteArray out(in.size() * 4 + 4, Qt::Uninitialized);
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Taken before iconv_close, which may change errno.
    const int err = errno;
    iconv_close(cd);
    // iconv leaves inPtr at the start of the bad sequence, so the offset counts from zero: 41 FF
    // reports byte 1. EINVAL means that the input ended inside a sequence.
    if (rc == size_t(-1) || inLeft != 0) {
        error = QStringLiteral("invalid GBK sequence at byte %1%2")
                    .arg(qsizetype(inPtr - in.data()))
                    .arg(err == EINVAL ? QStringLiteral(" (incomplete)") : QString());
        return std::nullopt;
    }
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

std::optional<QString> decodeText(const QByteArray &bytes, const QStringList &context)
{
    // Failed steps are logged even when a later one succeeds, so a valid GBK text without a mark
    // leaves one entry. context goes into each entry; readFileToString passes the path.
    const MyLogger &log = MySrcFileOps_c::mylog();
    const auto fail = [&](const char *what, const QString &error) {
        log.severe(MyLogItem(QString::fromLatin1(what), QStringList{error} + context));
    };
    {
        // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
        // call. Text with a UTF-16 or UTF-32 mark cannot pass here, as the marks contain FE, a
        // byte UTF-8 never uses.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        fail("utf-8 decode faild", QStringLiteral("invalid UTF-8"));
    }
    // A UTF-32 little-endian mark begins with the UTF-16 one, so it is tested first.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        // The mark is cut off first so that it does not become part of the text. A first byte of 0
        // can only be the big-endian mark 00 00 FE FF.
        if (auto text = decodeUtf32(bytes.mid(4), bytes.at(0) == 0))
            return text;
        fail("utf-32 decode faild", QStringLiteral("invalid UTF-32"));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (auto text = decodeUtf16(bytes.mid(2), bytes.at(0) == '\xFE'))
            return text;
        fail("utf-16 decode faild", QStringLiteral("invalid UTF-16"));
    }
    // Reached without a mark, and also when marked text turned out broken.
    QString error;
    if (auto text = decodeGb18030(bytes, error))
        return text;
    fail("gbk decode faild", error);
    return std::nullopt;
}

// folder + "/" + name when that stays inside folder.
std::optional<QString> confined(const QString &folder, const QString &name)
{
    // Refuses an empty name, "." and "..", which clean to folder itself or its parent, but accepts
    // "a/b"; callers that want a plain file name must also refuse "/". The path is returned as
    // joined, not cleaned.
    const QString path = folder + u'/' + name;
    if (!MySrcFileOps_c::isPathInside(folder, path))
        return std::nullopt;
    return path;
}

} // namespace

const MyLogger &MySrcFileOps_c::mylog()
{
    // Built on the first call; the language guarantees a single initialization even when several
    // workers arrive together.
    static const MyLogger logger(QStringLiteral("SrcStore"));
    return logger;
}

QString MySrcFileOps_c::getDocumentsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString MySrcFileOps_c::getTempDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty base joined with "/" and a name would point below the root of the file system.
    if (dir.isEmpty())
        throw MyException(QStringLiteral("no folder for temporary files"));
    if (!QDir().mkpath(dir))
        throw MyException(QStringLiteral("cannot create the folder for temporary files: %1").arg(dir));
    return dir;
}

std::optional<QStringList> MySrcFileOps_c::getFilesDirectory()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return std::nullopt;
    QStringList roots{downloads};
    // Cleaned paths are compared with Downloads, so a trailing slash does not hide a match, for
    // example when the home folder is itself the download folder.
    const auto add = [&](const QString &root) {
        if (root.isEmpty() || QDir::cleanPath(root) == QDir::cleanPath(downloads) || roots.contains(root))
            return;
        roots << root;
    };
    add(QDir::homePath());
    QStringList volumes;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (!v.isValid() || !v.isReady())
            continue;
        const bool userVolume = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))
                                || root.startsWith(QLatin1String("/run/media/"));
        // A volume holding Downloads would offer the same files again: with Downloads at
        // /mnt/data/dl, the volume /mnt/data is skipped.
        if (userVolume && !isPathInside(root, downloads))
            volumes << root;
    }
    std::sort(volumes.begin(), volumes.end());
    for (const QString &v : std::as_const(volumes))
        add(v);
    return roots;
}

QString MySrcFileOps_c::getShaderOptionDirectory()
{
    return getDocumentsDirectory() + QStringLiteral("/lorimel/anime4k/") + QSysInfo::kernelType();
}

QString MySrcFileOps_c::getShaderDirectory()
{
    return getDocumentsDirectory() + QStringLiteral("/lorimel/anime4k/") + u'/' + QSysInfo::kernelType() + u'/';
}

const QStringList &MySrcFileOps_c::shaderFileNames()
{
    // The lambda runs once, on the first call, and turns "Thin_HQ" into "Anime4K_Thin_HQ.glsl".
    static const QStringList names = [] {
        QStringList n;
        for (const char *s : {"AutoDownscalePre_x2", "AutoDownscalePre_x4", "Clamp_Highlights", "Darken_Fast",
                              "Darken_HQ", "Darken_VeryFast", "Deblur_DoG", "Deblur_Original",
                              "Denoise_Bilateral_Mean", "Denoise_Bilateral_Median", "Denoise_Bilateral_Mode",
                              "Restore_CNN_L", "Restore_CNN_M", "Restore_CNN_S", "Restore_CNN_Soft_L",
                              "Restore_CNN_Soft_M", "Restore_CNN_Soft_S", "Restore_CNN_Soft_UL", "Restore_CNN_Soft_VL",
                              "Restore_CNN_UL", "Restore_CNN_VL", "Thin_Fast", "Thin_HQ", "Thin_VeryFast",
                              "Upscale_CNN_x2_L", "Upscale_CNN_x2_M", "Upscale_CNN_x2_S", "Upscale_CNN_x2_UL",
                              "Upscale_CNN_x2_VL", "Upscale_Deblur_DoG_x2", "Upscale_Deblur_Original_x2",
                              "Upscale_Denoise_CNN_x2_L", "Upscale_Denoise_CNN_x2_M", "Upscale_Denoise_CNN_x2_S",
                              "Upscale_Denoise_CNN_x2_UL", "Upscale_Denoise_CNN_x2_VL", "Upscale_DoG_x2",
                              "Upscale_DTD_x2", "Upscale_Original_x2"})
            n << QStringLiteral("Anime4K_") + QLatin1String(s) + QStringLiteral(".glsl");
        return n;
    }();
    return names;
}

std::optional<QString> MySrcFileOps_c::getSaveToPrivateDirectoryFilePath(const QString &name)
{
    // name may hold sub-folders. Just the text of the path is checked; nothing is created or
    // looked up.
    return confined(getDocumentsDirectory() + QStringLiteral("/") + QStringLiteral("/lorimel/"), name);
}

std::optional<QString> MySrcFileOps_c::readFile(const QString &path)
{
    // Nothing is opened or read here. Links are followed, so a link to a regular file passes,
    // while a folder or a dangling link does not.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> MySrcFileOps_c::toUtf8String(const QByteArray &bytes)
{
    return decodeText(bytes, {});
}

std::optional<QString> MySrcFileOps_c::readFileToString(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // A failed stat returns without a log entry, unlike the refusals below.
    if (path.isEmpty() || ::stat(native.constData(), &status) != 0)
        return std::nullopt;
    const auto refuse = [&](const QString &what, const QString &why) {
        mylog().warning(MyLogItem(what, QStringList{why, path}));
        return std::nullopt;
    };
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("文件读取失败"), QStringLiteral("not a regular file"));
    if (status.st_size > maxBytes)
        return refuse(QStringLiteral("文件过大"), QString::number(qint64(status.st_size)));
    // Not blocking, and checked again on the open file: a pipe put in the file's place since
    // must not hold this reader.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return refuse(QStringLiteral("文件读取失败"), QString::fromLocal8Bit(std::strerror(errno)));
    // fstat also refreshes status, so the buffer is sized from the file actually opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("文件读取失败"), QStringLiteral("not a regular file"));
    }
    // One byte past the limit tells a file that grew since.
    QByteArray bytes(qsizetype(std::min<qint64>(status.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype done = 0;
    int failure = 0;
    // With maxBytes 100 and a size of 40 the buffer starts at 41 bytes: 40 are read, and the next
    // read gives 0. If the file grew, the full buffer becomes 82, then 101 bytes, and reading 101
    // means too large. A file that reports size 0 but has content is read the same way, starting
    // from 1 byte.
    while (done < bytes.size() && done <= maxBytes) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Kept aside because close may change errno before it is reported.
        if (n < 0)
            failure = errno;
        if (n <= 0)
            break;
        done += n;
        if (done == bytes.size() && done <= maxBytes)
            bytes.resize(std::min<qint64>(2 * bytes.size(), maxBytes + 1));
    }
    ::close(fd);
    if (failure != 0)
        return refuse(QStringLiteral("文件读取失败"), QString::fromLocal8Bit(std::strerror(failure)));
    // Reading stopped one byte past the limit, so the "+" marks the number as a lower bound.
    if (done > maxBytes)
        return refuse(QStringLiteral("文件过大"), QString::number(done) + QStringLiteral("+"));
    bytes.truncate(done);
    return decodeText(bytes, {path});
}

QString MySrcFileOps_c::cGetTempFilePath(const QString &name, const QString &base)
{
    // Does not check name. Base "/c" and name "a.jpg" give "/c//lorimel//image//a.jpg".
    return base + u'/' + imageCacheDirName + u'/' + name;
}

std::optional<QString> MySrcFileOps_c::writeTemp(const QByteArray &bytes, const QString &name, const QString &base,
                                                 bool doAwaitWrite)
{
    Q_UNUSED(doAwaitWrite);
    if (bytes.isEmpty())
        return std::nullopt;
    const QString folder = base + u'/' + imageCacheDirName;
    const std::optional<QString> path = confined(folder, name);
    // confined alone would accept "a/b.jpg", but the result is just the file name, from which
    // cGetTempFilePath could not rebuild the sub-folder.
    if (!path || name.contains(u'/')) {
        mylog().severe(MyLogItem(QStringLiteral("writeTemp"), QStringList{QStringLiteral("name outside the image cache"), name}));
        return std::nullopt;
    }
    try {
        // An exception destroys file on the way to the catch, so an earlier image of this name
        // survives a failed write.
        MyFileReplace_c file(*path);
        file.write(bytes);
        file.commit(bytes.size());
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("writeTemp"), QStringList{QString::fromUtf8(e.what()), *path}));
        return std::nullopt;
    }
    return QFileInfo(*path).fileName();
}

std::optional<MySrc_c<MySrcInfo_c>> MySrcFileOps_c::writeTempToSrc(const QByteArray &bytes, const QString &name,
                                                                  const QString &base, bool doAwaitWrite)
{
    const std::optional<QString> written = writeTemp(bytes, name, base, doAwaitWrite);
    if (!written)
        return std::nullopt;
    return MySrc_c<MySrcInfo_c>(cGetTempFilePath(*written, base), MySrcInfo_c{MySrcType_e::LocalCache});
}

MySrc_c<MySrcInfo_c> MySrcFileOps_c::getAudioIconLocalCacheId(const SongAudioSrc_c &audioSrc)
{
    // Derives a key without touching a file, so the reference does not tell whether a cover is
    // stored.
    return MySrc_c<MySrcInfo_c>(SongEntity_c::audioSrcToKey(audioSrc), MySrcInfo_c{MySrcType_e::LocalCacheId});
}

std::optional<QString> MySrcFileOps_c::getFileMimeType(const QString &name, const std::optional<QByteArray> &headerBytes)
{
    static const QMimeDatabase db;
    // MatchExtension keeps the lookup to the name; the default mode may open a file of that name
    // to inspect its content.
    const QMimeType type = headerBytes ? db.mimeTypeForFileNameAndData(name, *headerBytes)
                                       : db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

std::optional<QString> MySrcFileOps_c::saveFileIn(const std::optional<QString> &downloadBase, const QString &name,
                                                  const QString &subPath, bool doCreate)
{
    if (!downloadBase || downloadBase->isEmpty())
        return std::nullopt;
    const QString folder = *downloadBase + subPath;
    // isPathInside is strict, so the second test admits an empty or "/" subPath, the base itself.
    // subPath is appended without a separator and must bring its own: base "/d" with "x" gives
    // "/dx" and is refused.
    if (!isPathInside(*downloadBase, folder) && QDir::cleanPath(folder) != QDir::cleanPath(*downloadBase))
        return std::nullopt;
    const std::optional<QString> file = confined(folder, name);
    if (!file || name.contains(u'/'))
        return std::nullopt;
    // Comes after the checks, so a refused name leaves no folder behind.
    if (!QDir().mkpath(folder))
        return std::nullopt;
    if (doCreate) {
        // Append keeps the content of a file that appears between exists and open. The isFile test
        // below decides about success and also refuses a folder of that name.
        QFile f(*file);
        if (!f.exists())
            f.open(QIODevice::WriteOnly | QIODevice::Append);
        if (!QFileInfo(*file).isFile())
            return std::nullopt;
    }
    return file;
}

bool MySrcFileOps_c::isPathInside(const QString &folder, const QString &path)
{
    // A NUL would end the path early in a C call, so the text checked and the file reached could
    // differ.
    if (folder.isEmpty() || path.contains(QChar(0)) || folder.contains(QChar(0)))
        return false;
    const QString base = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(base) || !QDir::isAbsolutePath(p))
        return false;
    // The closing slash keeps "/a/bc" from counting as inside "/a/b". The root already ends in
    // one, and there the size test is what refuses "/" itself.
    const QString inside = base.endsWith(u'/') ? base : base + u'/';
    return p.startsWith(inside) && p.size() > inside.size();
}
