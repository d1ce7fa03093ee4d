#pragma once

// The music cloud's records: the user's folder as the maker's service keeps it, one stored file of
// it, and a row of the music-cloud list. A stored file becomes an ordinary song whose one audio
// source names the file, so playlists, the play queue and the download queue take cloud songs
// like any other.
//
// MusicCloudFileEntity_c JSON (toJson; also each element of a folder's `files` text), keys in
// this order: "fileNameId" (text), "size" (integer), "icon" (the cover's text form), "info" (the
// song info's JSON *text*, a string inside the object), "lrcid" (integer). fromJson reads each key
// with a default ("" / 0 / "" / empty info / -1); a value of another JSON type throws
// MyJsonTypeError. An empty or unreadable "info" text gives an empty song info.
//
// MusicCloudEntity_c is read from the service's folder object: "id" (-1), "name" (""), "size" (0),
// "files" and "dirs" (""); "uid", "state", "type", "created_time" and "lasted_time" are checked
// to be integers (absent counts as -1) and not kept. It goes back to the service as form fields
// (PluginsCloud::cloud_netSetDir), never as a JSON object.
#include "MyJson.h"
#include "SongEntity.h"

#include <QList>
#include <QString>

#include <optional>

class MyLogger;
struct MusicCloudListItem_c;

// One stored file: named by the lower-case hex MD5 of its bytes, "_", the lower-case hex SHA-1
// (32 + 1 + 40 = 73 characters).
struct MusicCloudFileEntity_c {
    QString fileNameId;
    qint64 size = 0;              // bytes
    SongInfoEntity_c info;
    MySrc_c<MySrcInfo_c> icon;    // the cover; an empty source of kind Undefined when none
    qint64 lrcid = -1;            // the lyric's id on the service; below 1: none

    static constexpr qint64 songSid = 1000000;   // the id of a song made from a file
    static constexpr qint64 songType = 200;
    static constexpr int nameLength = 73;

    template <class Obj = ordered_json>
    static MusicCloudFileEntity_c fromJson(const Obj &obj);
    ordered_json toJson() const;
    // A copy; every member is a value, so the song info and cover are copies too.
    MusicCloudFileEntity_c copyWith() const { return *this; }

    // The MD5 and SHA-1 hex parts of the name: both set when the name splits at "_" into exactly
    // two parts, otherwise neither.
    std::pair<std::optional<QString>, std::optional<QString>> hashes() const;
    // The file as an audio source: kind MyId, value the name, duration from the song info (-1
    // without), size, and the two hashes when the name has them.
    SongAudioSrc_c getAudioSrc() const;
    // The file's song: id 1000000, type 200, name and artist of the info, the info, the cover,
    // audio = [getAudioSrc()], and for lrcid ≥ 1 a lyric binding of kind MyId whose value is the
    // id in decimal.
    SongEntity_c toSong() const;

    bool operator==(const MusicCloudFileEntity_c &) const = default;
};

// A folder: the user's root folder on the service.
class MusicCloudEntity_c {
public:
    qint64 id = -1;
    QString name;
    qint64 size = 0;    // the files' total bytes, kept by the client
    QString files;      // the file list as JSON text
    QString dirs;       // the sub-folder list as JSON text

    // Throws MyJsonTypeError when obj is not an object or a key holds a value of the wrong type.
    static MusicCloudEntity_c fromJson(const ordered_json &obj);

    // The parsed `files`, made on the first successful read and then kept: an empty text gives an
    // empty list; a text that is not a JSON list, or an element that cannot be read, gives none
    // (logged SEVERE on "PluginsStore", "json 解析错误", [error, text]) and keeps nothing, so the
    // next call reads the text again.
    std::optional<QList<MusicCloudFileEntity_c>> parseContentFiles();
    // Whether the file list has been read (or set).
    bool hasFileList() const { return m_fileList.has_value(); }
    const std::optional<QList<MusicCloudFileEntity_c>> &fileList() const { return m_fileList; }
    void setFileList(QList<MusicCloudFileEntity_c> list) { m_fileList = std::move(list); }

    // The sub-folders are never read: the service keeps none the client shows, so the folder list
    // is always empty and is written back as "[]".
    QString saveContentDirs();
    // Writes the file list (none: an empty list) as the JSON list of the files' objects into
    // `files` and gives it.
    QString saveContentFiles();

    // One FileItem row per file in list order (sub-folders would follow; there are none); none
    // when the files cannot be read.
    std::optional<QList<MusicCloudListItem_c>> getContentList();

    // Puts the file first (reading the list when it was not read yet; an empty text gives an
    // empty list) and adds its size to `size`. A list that cannot be read is left alone, so that
    // writing the folder cannot replace the service's text by this one file: false then.
    // Nothing is sent: the caller writes the folder.
    bool prevFile(MusicCloudFileEntity_c file);

    bool operator==(const MusicCloudEntity_c &) const = default;

    static const MyLogger &mylog();   // "PluginsStore"

private:
    std::optional<QList<MusicCloudFileEntity_c>> m_fileList;
};

enum class MusicCloudListItemType_e { DirItem, FileItem };

// A row of the music-cloud list: a file row holds the file, a folder row the folder.
struct MusicCloudListItem_c {
    MusicCloudListItemType_e type = MusicCloudListItemType_e::FileItem;
    std::optional<MusicCloudFileEntity_c> file;
    std::optional<MusicCloudEntity_c> dir;

    static MusicCloudListItem_c ofFile(MusicCloudFileEntity_c f)
    {
        return MusicCloudListItem_c{MusicCloudListItemType_e::FileItem, std::move(f), std::nullopt};
    }
    static MusicCloudListItem_c ofDir(MusicCloudEntity_c d)
    {
        return MusicCloudListItem_c{MusicCloudListItemType_e::DirItem, std::nullopt, std::move(d)};
    }

    // The file's song for a file row with a file; none otherwise.
    std::optional<SongEntity_c> toSong() const;
    bool operator==(const MusicCloudListItem_c &) const = default;
};
