/*
 * Decides whether a handed argument can be played, with the cheap tests before the costly ones.
 * localPath turns the argument into a path, screen judges that path by file status and filter, and
 * checkPlayable then opens the file and has sound decoded from it; check goes on to read the song.
 * The first test that fails fills skip and why and ends the work. skippedToast sums up a list of
 * such results for the user.
 */
#include "MyHandedFiles.h"

#include "MyAudioProbe.h"
#include "MyLocalSongInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::optional<QString> MyHandedFiles_c::localPath(const QString &arg)
{
    // Only texts that start like an address are read as one: "a:b.mp3" stays a file name. A
    // relative name becomes absolute: FFmpeg and libmpv take "a:" of "a:b.mp3" for a protocol.
    if (!arg.contains(QLatin1String("://")))
        return arg.isEmpty() ? arg : QFileInfo(arg).absoluteFilePath();
    const QUrl url(arg, QUrl::TolerantMode);
    // No value differs from an empty path: checkPlayable reports the first as NotLocal, while
    // screen reports the second as NotFound.
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

std::optional<std::pair<MyHandedSkip_e, QString>> MyHandedFiles_c::screen(const QString &path,
                                                                          const MyLocalFileConfig_c &config)
{
    using Skip = std::pair<MyHandedSkip_e, QString>;
    if (path.isEmpty())
        return Skip{MyHandedSkip_e::NotFound, QStringLiteral("an empty path")};
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows links, so a link to a song is judged by the song's own type and size.
    if (::stat(name.constData(), &status) != 0) {
        // Kept at once, because the lstat below may overwrite errno before the value is used.
        const int error = errno;
        if (error == ELOOP)
            return Skip{MyHandedSkip_e::LinkLoop, QStringLiteral("links that loop")};
        struct stat link {};
        if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return Skip{MyHandedSkip_e::NotFound, QStringLiteral("a link to nothing")};
        // ENOTDIR comes from a path that goes through a file as if it were a folder, such as
        // "/m/a.mp3/b.mp3".
        if (error == ENOENT || error == ENOTDIR)
            return Skip{MyHandedSkip_e::NotFound, QStringLiteral("not found")};
        return Skip{MyHandedSkip_e::Unreadable, QString::fromLocal8Bit(std::strerror(error))};
    }
    if (S_ISDIR(status.st_mode))
        return Skip{MyHandedSkip_e::Folder, QStringLiteral("a folder")};
    // Pipes and devices must stop here: opening a named pipe for reading, as checkPlayable would
    // do next, can block until something writes to it.
    if (!S_ISREG(status.st_mode))
        return Skip{MyHandedSkip_e::NotAudio, QStringLiteral("not a regular file")};
    if (!config.isAllow_fileEXT(path))
        return Skip{MyHandedSkip_e::Extension, QStringLiteral("no audio extension (local-file filter)")};
    if (!config.isAllow_size(path))
        return Skip{MyHandedSkip_e::TooSmall,
                    status.st_size == 0 ? QStringLiteral("an empty file")
                                        : QStringLiteral("%1 bytes, under the local-file filter's %2")
                                              .arg(qint64(status.st_size))
                                              .arg(qint64(config.limitSize))};
    return std::nullopt;
}

MyHandedFile_c MyHandedFiles_c::check(const QString &arg, const MyLocalFileConfig_c &config, const QString &cacheBase)
{
    MyHandedFile_c out = checkPlayable(arg, config);
    if (out.skip)
        return out;
    out.song = MyLocalSongInfo_c::loadLocalSongInfo(QStringList{out.path, cacheBase}, true);
    // checkPlayable has just opened this file, so a missing song is put down to the file vanishing
    // in between.
    if (!out.song) {
        out.skip = MyHandedSkip_e::NotFound;
        out.why = QStringLiteral("gone while it was read");
    }
    return out;
}

MyHandedFile_c MyHandedFiles_c::checkPlayable(const QString &arg, const MyLocalFileConfig_c &config)
{
    MyHandedFile_c out;
    out.arg = arg;
    const std::optional<QString> path = localPath(arg);
    if (!path) {
        out.skip = MyHandedSkip_e::NotLocal;
        out.why = QStringLiteral("not a local file");
        return out;
    }
    out.path = *path;
    if (const auto refused = screen(*path, config)) {
        out.skip = refused->first;
        out.why = refused->second;
        return out;
    }
    // stat succeeds without read permission on the file, so only a trial open shows whether it can
    // be read. The probe opens the file again by itself.
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.skip = MyHandedSkip_e::Unreadable;
        out.why = file.errorString();
        return out;
    }
    file.close();
    // A value here is the reason for refusal. The probe also gives none when FFmpeg could not be
    // loaded, so in that case the file passes.
    if (const std::optional<QString> notAudio = MyAudioProbe_c::probe(*path)) {
        out.skip = MyHandedSkip_e::NotAudio;
        out.why = *notAudio;
    }
    return out;
}

QString MyHandedFiles_c::skippedToast(const QList<MyHandedFile_c> &skipped, const MyLocalFileConfig_c &config)
{
    if (skipped.isEmpty())
        return {};
    int notFound = 0, filtered = 0, notAudio = 0;
    for (const MyHandedFile_c &file : skipped) {
        // The eight reasons fold into three groups, and an entry without a reason counts as not
        // audio. Each file lands in exactly one group, so the three counts add up to the total in
        // the toast.
        switch (file.skip.value_or(MyHandedSkip_e::NotAudio)) {
        case MyHandedSkip_e::NotFound:
        case MyHandedSkip_e::LinkLoop:
        case MyHandedSkip_e::NotLocal: ++notFound; break;
        case MyHandedSkip_e::Folder:
        case MyHandedSkip_e::Extension:
        case MyHandedSkip_e::TooSmall: ++filtered; break;
        case MyHandedSkip_e::Unreadable:
        case MyHandedSkip_e::NotAudio: ++notAudio; break;
        }
    }
    QStringList parts;
    if (notFound)
        parts << QStringLiteral("%1 个找不到").arg(notFound);
    if (filtered) {
        // The limit is shown in whole kilobytes, rounded down: 102400 bytes read as 100 KB, 1500
        // as 1 KB. Without a positive limit the size is left out of the rule.
        const QString rule = config.limitSize > 0
                                 ? QStringLiteral("（需是音频文件且不小于 %1 KB）").arg(qint64(config.limitSize) / 1024)
                                 : QStringLiteral("（需是音频文件）");
        parts << QStringLiteral("%1 个不符合本地文件规则").arg(filtered) + rule;
    }
    if (notAudio)
        parts << QStringLiteral("%1 个无法作为音频播放").arg(notAudio);
    return QStringLiteral("已跳过 %1 个文件：").arg(skipped.size()) + parts.join(QStringLiteral("，"));
}
