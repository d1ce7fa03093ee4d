/*
 * Reads cloud folders and their files from JSON and turns the files into playable songs. A folder
 * holds its files twice: as the JSON text in files and, once parseContentFiles has succeeded, as
 * the list in m_fileList. getContentList and prevFile work on the list and parse it when needed;
 * the text follows only when saveContentFiles is called, so a change has to end with that call.
 */
#include "MusicCloudEntity.h"

#include "MyEntityJson.h"
#include "MyLogger.h"

using namespace myjson;

// ---- MusicCloudFileEntity_c

template <class Obj>
MusicCloudFileEntity_c MusicCloudFileEntity_c::fromJson(const Obj &obj)
{
    MusicCloudFileEntity_c f;
    f.fileNameId = getStr(obj, "fileNameId");
    f.size = getInt(obj, "size", 0);
    f.icon = MySrc_c<MySrcInfo_c>::fromString(getStr(obj, "icon"));
    // An empty text is no song info at all, not a broken one: nothing to log.
    const QString info = getStr(obj, "info");
    if (!info.isEmpty())
        f.info = SongInfoEntity_c::fromJsonStr(info);
    f.lrcid = getInt(obj, "lrcid", -1);
    return f;
}
// The template's body is in this source file, so calls from other files link only for argument
// types instantiated here.
template MusicCloudFileEntity_c MusicCloudFileEntity_c::fromJson(const ordered_json &);

ordered_json MusicCloudFileEntity_c::toJson() const
{
    ordered_json j;
    j["fileNameId"] = toStd(fileNameId);
    j["size"] = size;
    j["icon"] = toStd(icon.toString());
    j["info"] = info.toUtf8();
    j["lrcid"] = lrcid;
    return j;
}

std::pair<std::optional<QString>, std::optional<QString>> MusicCloudFileEntity_c::hashes() const
{
    const QStringList parts = fileNameId.split(u'_');
    // "ab_cd" gives MD5 "ab" and SHA-1 "cd"; "ab" or "a_b_c" does not split into exactly two parts
    // and gives neither.
    if (parts.size() != 2)
        return {};
    return {parts.at(0), parts.at(1)};
}

SongAudioSrc_c MusicCloudFileEntity_c::getAudioSrc() const
{
    SongAudioSrcInfo_c srcInfo;
    srcInfo.type = MySrcType_e::MyId;
    // A song info without a duration is passed on as -1, not as 0.
    srcInfo.duration = info.duration.value_or(-1);
    srcInfo.size = size;
    const auto [md5, sha1] = hashes();
    srcInfo.hash_md5 = md5;
    srcInfo.hash_sha1 = sha1;
    return SongAudioSrc_c(fileNameId, std::move(srcInfo));
}

SongEntity_c MusicCloudFileEntity_c::toSong() const
{
    SongEntity_c song{.sid = songSid, .name = info.name, .artist = info.artist, .type = songType, .info = info, .icon = icon};
    song.audio = {getAudioSrc()};
    // Ids below 1, including the -1 that fromJson uses for a missing one, mean no lyric, so the
    // song gets no binding.
    if (lrcid >= 1) {
        SongAppendLyricInfo_c lyricInfo;
        lyricInfo.type = MySrcType_e::MyId;
        song.lyric = SongLyricSrc_c(QString::number(lrcid), lyricInfo);
    }
    return song;
}

// ---- MusicCloudEntity_c

const MyLogger &MusicCloudEntity_c::mylog()
{
    static const MyLogger logger(QStringLiteral("PluginsStore"));
    return logger;
}

MusicCloudEntity_c MusicCloudEntity_c::fromJson(const ordered_json &obj)
{
    MusicCloudEntity_c d;
    d.id = getInt(obj, "id", -1);
    d.name = getStr(obj, "name");
    d.size = getInt(obj, "size", 0);
    d.files = getStr(obj, "files");
    d.dirs = getStr(obj, "dirs");
    // Read for their type alone: a folder whose bookkeeping is broken is no folder.
    for (const char *key : {"uid", "state", "type", "created_time", "lasted_time"})
        getInt(obj, key, -1);
    return d;
}

std::optional<QList<MusicCloudFileEntity_c>> MusicCloudEntity_c::parseContentFiles()
{
    // Once a list is kept it wins over the text: a later change to files is not seen here.
    if (m_fileList)
        return m_fileList;
    if (files.isEmpty()) {
        m_fileList = QList<MusicCloudFileEntity_c>();
        return m_fileList;
    }
    try {
        const QByteArray utf8 = files.toUtf8();
        const ordered_json list = parse(view(utf8));
        if (!list.is_array())
            return std::nullopt;   // nothing kept: the next call reads the text again
        // Filled apart from m_fileList, so an entry that throws halfway leaves no partial list
        // behind.
        QList<MusicCloudFileEntity_c> out;
        out.reserve(qsizetype(list.size()));
        for (const ordered_json &item : list)
            out << MusicCloudFileEntity_c::fromJson(item);
        m_fileList = std::move(out);
        return m_fileList;
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{errorText(e), files}));
    }
    m_fileList.reset();
    return std::nullopt;
}

QString MusicCloudEntity_c::saveContentFiles()
{
    // Writes the kept list, so parseContentFiles or prevFile has to succeed first; with no list
    // kept, files becomes "[]".
    ordered_json list = ordered_json::array();
    if (m_fileList)
        for (const MusicCloudFileEntity_c &f : *m_fileList)
            list.push_back(f.toJson());
    files = dumpJson(list);
    return files;
}

QString MusicCloudEntity_c::saveContentDirs()
{
    dirs = QStringLiteral("[]");
    return dirs;
}

std::optional<QList<MusicCloudListItem_c>> MusicCloudEntity_c::getContentList()
{
    const std::optional<QList<MusicCloudFileEntity_c>> list = parseContentFiles();
    // No value means the text could not be read; an empty folder gives an empty list instead, so
    // callers can tell the two apart.
    if (!list)
        return std::nullopt;
    QList<MusicCloudListItem_c> rows;
    rows.reserve(list->size());
    for (const MusicCloudFileEntity_c &f : *list)
        rows << MusicCloudListItem_c::ofFile(f);
    return rows;
}

bool MusicCloudEntity_c::prevFile(MusicCloudFileEntity_c file)
{
    // A list not read yet is read first: starting an empty one would drop the folder's files.
    if (!m_fileList && !parseContentFiles())
        return false;
    // Reached only with a list in place, so a false return leaves size and list untouched and the
    // two change together.
    size += file.size;
    m_fileList->prepend(std::move(file));
    return true;
}

// ---- MusicCloudListItem_c

std::optional<SongEntity_c> MusicCloudListItem_c::toSong() const
{
    // A row of another kind, or one without a file, has no song to give.
    if (type != MusicCloudListItemType_e::FileItem || !file)
        return std::nullopt;
    return file->toSong();
}
