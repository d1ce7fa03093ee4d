#pragma once

#include "MyLocalFileConfig.h"
#include "SongEntity.h"

#include <QList>
#include <QString>

#include <optional>

// Why a file handed to the program (command line, second start, drop) is not played.
enum class MyHandedSkip_e {
    NotFound,    // nothing at that path, a link to nothing
    LinkLoop,    // links that lead back to themselves
    NotLocal,    // an address of another scheme than file://
    Folder,      // a folder, not a file
    Extension,   // the local-file filter: no audio extension
    TooSmall,    // the local-file filter: under its size (empty files too)
    Unreadable,  // the file does not open for reading
    NotAudio,    // no sound decodes from it
};

// One handed argument after its check.
struct MyHandedFile_c {
    QString arg;    // as it was handed over
    QString path;   // the local path it names; empty when it names none
    std::optional<MyHandedSkip_e> skip;
    QString why;    // the reason in words, for the log (with skip)
    std::optional<SongEntity_c> song;   // the song read from it (without skip)
};

// The checks of handed files. Every function is static and may run on a worker: a file is
// played only when it passes the local-file filter, opens, and decodes as audio; its song then
// carries its tags (MyLocalSongInfo_c).
class MyHandedFiles_c {
public:
    // The local path an argument names: a "file://" address (what a desktop entry's %U and a
    // drop give) as its path, any other address nothing, a plain text as a path, made absolute
    // from the current folder.
    static std::optional<QString> localPath(const QString &arg);
    // What the file's status and the filter say of it; nothing when it may be played.
    static std::optional<std::pair<MyHandedSkip_e, QString>> screen(const QString &path,
                                                                    const MyLocalFileConfig_c &config);
    // The whole check of one argument: screen, open, decode, read the tags (the cover is written
    // below cacheBase).
    static MyHandedFile_c check(const QString &arg, const MyLocalFileConfig_c &config, const QString &cacheBase);
    // check() without reading the tags: no skip (and no song) when the file may be played.
    static MyHandedFile_c checkPlayable(const QString &arg, const MyLocalFileConfig_c &config);

    // The toast that tells how many handed files were skipped and why; empty when none were.
    static QString skippedToast(const QList<MyHandedFile_c> &skipped, const MyLocalFileConfig_c &config);
};
