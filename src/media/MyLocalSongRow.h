#pragma once

#include "SongEntity.h"

#include <QByteArray>
#include <QString>

// The text of a local-song row: the song's JSON, the very text SongEntity_c::toString gives.
//
// A scan makes thousands of rows, and toString builds a JSON tree (three of them nested as texts)
// for each; here the text is written straight out for the songs a scan makes: any audio sources,
// no video, no lyric binding, no real numbers. Any other song, and any text that is not valid
// UTF-16 (whose replacement the JSON writer decides), goes through toString.
class MyLocalSongRow_c {
public:
    static QString text(const SongEntity_c &song);
    // The same text in UTF-8, the form the database stores: a scan's rows go from the reader
    // threads to the database without a round trip through UTF-16.
    static QByteArray utf8(const SongEntity_c &song);
};
