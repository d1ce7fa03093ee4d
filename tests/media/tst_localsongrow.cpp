// The row text of a local song is, byte for byte, the song's JSON as SongEntity_c::toString
// writes it: the saved library must read back the same whichever writer made a row.
#include "MyLocalSongRow.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds songs in memory and compares both outputs of MyLocalSongRow_c with the text
// SongEntity_c::toString gives for the same song. Each row starts from the fully filled song made
// here, and many then change the few fields their case is about. No file is opened, so the paths
// need not exist.
SongEntity_c scanned(const QString &path, const QString &title, const QString &artist, const QString &album)
{
    SongAudioSrc_c audio(path);
    audio.info.type = MySrcType_e::Local;
    audio.info.size = 5084;
    // Designated initialisers must follow the order in which the members are declared. Members not
    // named keep their defaults.
    SongEntity_c song{.sid = 48213377, .name = title, .artist = artist, .type = 101};
    song.info.name = title;
    song.info.artist = artist;
    song.info.album = album;
    song.info.created_time = 0;
    // Milliseconds since 1970, too large for 32 bits, so a writer that narrowed the number would
    // fail in nearly every row.
    song.info.lasted_time = 1734221668123;
    song.info.append_time = 1734221670000;
    song.icon = MySrc_c<MySrcInfo_c>(u"0aa9ee7f9e02ddd485e330247dde5e6e"_s, MySrcInfo_c{MySrcType_e::LocalCacheId});
    song.audio = {audio};
    return song;
}

} // namespace

class TestLocalSongRow : public QObject {
    Q_OBJECT

private slots:
    void sameTextAsTheSongsJson_data()
    {
        QTest::addColumn<SongEntity_c>("song");
        QTest::addRow("scanned") << scanned(u"/m/Artist/01 song.mp3"_s, u"Track 1"_s, u"Artist"_s, u"Album"_s);
        // The emoji lies outside the basic plane: two UTF-16 units in the QString, four bytes in
        // UTF-8.
        QTest::addRow("CJK, emoji, accents") << scanned(u"/m/周杰伦/晴天 🎵.flac"_s, u"晴天 🎵"_s, u"周杰伦"_s, u"Café"_s);
        // JSON allows "/" both plain and escaped, so the album checks that the two writers make
        // the same choice.
        QTest::addRow("quotes and backslashes")
            << scanned(u"/m/a\"b\\c.mp3"_s, u"say \"hi\""_s, u"back\\slash"_s, u"/slash/"_s);
        QTest::addRow("control characters") << scanned(u"/m/x.mp3"_s, u"a\tb\nc\rd\u0001e\u001ff\u007fg\bh\fi"_s,
                                                       QString(QChar(0)) + u"z"_s, u"\u0085\u2028"_s);
        QTest::addRow("empty tags, no cover") << [] {
            SongEntity_c song = scanned(u"/m/untitled.mp3"_s, u"untitled"_s, {}, {});
            song.icon = {};
            // An absent time is a different case from the created_time of 0 that the other rows
            // carry.
            song.info.append_time.reset();
            song.info.created_time.reset();
            return song;
        }();
        QTest::addRow("digests, extra infos, two sources") << [] {
            SongEntity_c song = scanned(u"/m/d.mp3"_s, u"d"_s, u"D"_s, u"DA"_s);
            song.audio.first().info.hash_md5 = u"d41d8cd98f00b204e9800998ecf8427e"_s;
            song.audio.first().info.hash_sha1 = u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s;
            song.audio.first().info.quality = MyAudioQuality_e::SQ;
            song.audio.first().info.duration = 215000;
            song.audio.first().info.addInfos = {u"1"_s, u"p\"2\\"_s};
            // A second source with nothing but its path set, so default infos and the separator
            // between list entries are covered too.
            SongAudioSrc_c bare(u"/m/\"bare\".mp3"_s);
            song.audio << bare;
            song.script = MySrc_c<MySrcInfo_c>(u"s"_s, MySrcInfo_c{MySrcType_e::UrlLink});
            song.lyric.src = u"lyric \"text\""_s;
            return song;
        }();
        QTest::addRow("no audio, negative numbers") << [] {
            SongEntity_c song = scanned(u"/m/x.mp3"_s, u"x"_s, u"X"_s, u"XA"_s);
            song.audio.clear();
            song.sid = -1;
            song.info.listen_num = -7;
            song.info.duration = -1;
            return song;
        }();
        // Not written here: they go through toString and still match.
        QTest::addRow("video") << [] {
            SongEntity_c song = scanned(u"/m/v.mp4"_s, u"v"_s, u"V"_s, {});
            SongVideoSrc_c video(u"/m/v.mp4"_s);
            video.info.type = MySrcType_e::Local;
            // 29.97 has no exact binary form, so its text depends on how the writer formats
            // floating-point numbers.
            video.info.fps = 29.97;
            song.video << video;
            return song;
        }();
        QTest::addRow("lyric binding") << [] {
            SongEntity_c song = scanned(u"/m/l.mp3"_s, u"l"_s, u"L"_s, {});
            song.lyric.info.type = MySrcType_e::Local;
            song.lyric.info.offset = 0.5;
            return song;
        }();
        // A high surrogate followed by "b" is not a valid pair and has no UTF-8 encoding of its
        // own.
        QTest::addRow("lone surrogate") << scanned(u"/m/s.mp3"_s, u"a"_s + QChar(0xd800) + u"b"_s, u"S"_s, {});
    }

    void sameTextAsTheSongsJson()
    {
        QFETCH(SongEntity_c, song);
        // The expected text is computed at run time, so a change to the song's JSON fails here
        // until the row writer follows it.
        QCOMPARE(MyLocalSongRow_c::text(song), song.toString());
        // The UTF-8 form is the bytes the database stores for that text.
        QCOMPARE(MyLocalSongRow_c::utf8(song), song.toString().toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestLocalSongRow)
#include "tst_localsongrow.moc"
