// Songs and song infos: JSON both ways, lenient and failing reads, source keys and the
// same-media rule.
#include "EntityTestUtil.h"
#include "MyJsonWriter.h"
#include "SongEntity.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {


// Takes the kind first, while the constructor takes the value first. Left-out arguments give a
// source with no addInfos and a size of -1.
SongAudioSrc_c src(MySrcType_e type, const QString &value, QStringList addInfos = {}, qint64 size = -1)
{
    return SongAudioSrc_c(value, SongAudioSrcInfo_c{.type = type, .size = size, .addInfos = std::move(addInfos)});
}

// Builds two layers: the inner source has the connection as its value and the path in its info,
// and its whole text becomes the value of the outer source. innerKind goes only into the inner
// info and size only into the outer one, so a test can vary either without touching path or
// connection.
SongAudioSrc_c webdavSrc(const QString &path, const QString &conn, MySrcType_e innerKind = MySrcType_e::MyId, qint64 size = -1)
{
    const WebdavSrc_c inner(conn, WebdavSrcInfo_c{.type = innerKind, .path = path});
    return src(MySrcType_e::Webdav, inner.toString(), {}, size);
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// Lets the type be a test data column, as audioSrcKey_data and sameMedia_data need. It stands at
// global scope because the macro specialises a template in Qt's namespace.
Q_DECLARE_METATYPE(SongAudioSrc_c)

class TestSongEntity : public QObject {
    Q_OBJECT

private slots:
    // Compares bytes and not only values, so key order, spacing and escaping must survive a read
    // and a write as well.
    void fixtureRoundTrip()
    {
        LogCapture log;
        const QByteArray one = fixture(u"song.json"_s);
        // Stops an empty read here, before its bytes are taken as the expected text.
        QVERIFY(!one.isEmpty());
        QCOMPARE(SongEntity_c::fromJsonStr(QString::fromUtf8(one)).toString().toUtf8(), one);

        const QByteArray many = fixture(u"songs.json"_s);
        const auto songs = SongEntity_c::listFromJsonStr(QString::fromUtf8(many));
        // QVERIFY leaves the function on failure, which keeps the dereferences below from touching
        // a missing list.
        QVERIFY(songs);
        QCOMPARE(songs->size(), 4);
        QCOMPARE(SongEntity_c::listToJsonStr(*songs).toUtf8(), many);
        // Lenient reads replace a bad part with a default and log it, so an empty log shows that
        // nothing was dropped on the way.
        QCOMPARE(log.lines(), QStringList());

        // What the fixture holds, read through the nested texts.
        const SongEntity_c &first = songs->at(0);
        QCOMPARE(first.info.album, u"叶惠美"_s);
        QCOMPARE(first.audio.first().info.quality, MyAudioQuality_e::SQ);
        // The fallback 0 differs from the expected 0.5, so a missing offset fails the comparison
        // instead of ending the test on an empty optional. The height below is read the same way.
        QCOMPARE(first.lyric.info.offset.value_or(0), 0.5);
        QCOMPARE(first.icon.info.type, MySrcType_e::LocalCacheId);
        const SongEntity_c &bili = songs->at(1);
        QCOMPARE(bili.audio.first().info.addInfos, QStringList{u"2"_s});
        QCOMPARE(bili.video.first().info.height.value_or(0), 1080.0);
        QCOMPARE(bili.script.src, u"https://x/s.js"_s);
        const SongEntity_c &dav = songs->at(2);
        // The name has braces and quotes inside JSON that is itself nested in a text. Taking the
        // first closing brace as the end of the info would cut it at "a".
        QCOMPARE(SongEntity_c::getAudioSrcName(dav.audio.first()), u"a}b \"q\" {x}.mp3"_s);
        QCOMPARE(WebdavSrc_c::fromString(dav.audio.first().src).src, u"12"_s);
        QCOMPARE(songs->at(3), SongEntity_c());
        QCOMPARE(SongEntity_c::fromJsonStr(songs->at(2).toString()), songs->at(2));
    }

    // Texts that are not a song give a song with every default and one log line.
    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("not JSON") << u"{\"sid\":"_s;
        QTest::addRow("array") << u"[]"_s;
        // The name in this row and the next three is well formed, yet the result must equal a
        // default song: one bad field discards the fields that could be read.
        QTest::addRow("sid as text") << J("{'sid':'5','name':'n'}");
        // A real number is refused even when it has an integer value; 5.0 is not taken as 5.
        QTest::addRow("sid as real") << J("{'sid':5.0,'name':'n'}");
        // The info has to be a text that contains JSON. A nested object fails the whole song,
        // unlike an audio field of the wrong type, which lenientReads expects to cost only the
        // audio.
        QTest::addRow("info as object") << J("{'sid':5,'info':{'name':'n'}}");
        QTest::addRow("icon as number") << J("{'sid':5,'icon':3}");
        QTest::addRow("empty text") << QString();
        // A thousand unclosed brackets must end as an ordinary parse failure, with the same single
        // log line as the short texts.
        QTest::addRow("deep nesting") << u"{\"a\":"_s + QString(1000, u'[');
    }
    void malformed()
    {
        QFETCH(QString, text);
        LogCapture log;
        QCOMPARE(SongEntity_c::fromJsonStr(text), SongEntity_c());
        QCOMPARE(log.lines(), QStringList{u"PlaylistStore/json 解析错误"_s});
    }

    // Here the outer object is sound and only a nested part is missing or bad. That part falls
    // back, the rest of the song is kept, and the last column tells whether the fallback is
    // logged.
    void lenientReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("audio");   // values of the audio sources read
        QTest::addColumn<QString>("infoName");
        QTest::addColumn<int>("logs");
        QTest::addRow("no audio key") << J("{'name':'n','artist':'a'}") << QStringList() << u"n"_s << 0;
        QTest::addRow("empty audio text") << J("{'name':'n','audio':''}") << QStringList() << u"n"_s << 0;
        QTest::addRow("empty audio list") << J("{'name':'n','audio':'[]'}") << QStringList() << u"n"_s << 0;
        // Reading stops at the first item that is not a text: "a" is kept, while 5 and the "b"
        // after it are lost, with one log line for the list.
        QTest::addRow("audio item not text") << J("{'name':'n','audio':'[\\'a\\',5,\\'b\\']'}") << QStringList{u"a"_s} << u"n"_s << 1;
        QTest::addRow("audio not a list") << J("{'name':'n','audio':'{}'}") << QStringList() << u"n"_s << 1;
        QTest::addRow("audio not a text") << J("{'name':'n','audio':['a']}") << QStringList() << u"n"_s << 1;
        // A broken info stays empty and does not borrow the song's name; that is done only when
        // the info is absent or null. The audio beside it is still read.
        QTest::addRow("malformed info") << J("{'name':'n','info':'{oops','audio':'[\\'a\\']'}") << QStringList{u"a"_s} << QString() << 1;
        // Null counts as an absent key, so nothing is logged, and the info takes its name from the
        // song.
        QTest::addRow("null fields") << J("{'sid':null,'name':'n','info':null,'audio':null}") << QStringList() << u"n"_s << 0;
    }
    void lenientReads()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, audio);
        QFETCH(QString, infoName);
        QFETCH(int, logs);
        LogCapture log;
        const SongEntity_c s = SongEntity_c::fromJsonStr(text);
        QCOMPARE(s.name, u"n"_s);
        QStringList values;
        for (const auto &a : s.audio)
            values << a.src;
        QCOMPARE(values, audio);
        QCOMPARE(s.info.name, infoName);
        QCOMPARE(log.lines().size(), logs);
        for (const QString &line : log.lines())
            QCOMPARE(line, u"PlaylistStore/json 解析错误"_s);
    }

    // Without "info" the info takes the song's name and artist, with null times.
    void infoFromNames()
    {
        const SongEntity_c s = SongEntity_c::fromJsonStr(J("{'name':'晴天','artist':'周杰伦'}"));
        QCOMPARE(s.info, (SongInfoEntity_c{.name = u"晴天"_s, .artist = u"周杰伦"_s}));
        // An absent sid or type reads as -1, not 0.
        QCOMPARE(s.sid, qint64(-1));
        QCOMPARE(s.type, qint64(-1));
        LogCapture log;
        // Read on its own, an info is as strict as a song: an array and a count given as text each
        // yield the full default and one log line, two in total.
        QCOMPARE(SongInfoEntity_c::fromJsonStr(u"[1]"_s), SongInfoEntity_c());
        QCOMPARE(SongInfoEntity_c::fromJsonStr(J("{'listen_num':'3'}")), SongInfoEntity_c());
        QCOMPARE(log.lines().size(), 2);
    }

    // Songs are written without building their JSON first: the text is the dump's, byte for
    // byte, whatever the texts hold (broken UTF-8 as the dump replaces it).
    void writtenAsTheDumpWrites_data()
    {
        // The column holds bytes because a QString could not carry the broken UTF-8 of the later
        // rows; the conversion would already have replaced it.
        QTest::addColumn<QByteArray>("utf8");
        QTest::addRow("plain") << QByteArray("Song 1");
        QTest::addRow("empty") << QByteArray("");
        QTest::addRow("quotes and backslashes") << QByteArray("a\"b\\c/d");
        QByteArray controls;
        // Covers 0x01 to 0x1F, the range JSON requires to be escaped, without the zero byte. DEL
        // is added in the row below because it lies outside that range.
        for (int c = 1; c < 0x20; ++c)
            controls += char(c);
        QTest::addRow("control characters and DEL") << controls + '\x7f';
        QTest::addRow("CJK and emoji") << QString::fromUtf8("晴天 🎵").toUtf8();
        // The literal is split because "b" is a hex digit and would otherwise be read as part of
        // the \x80 escape.
        QTest::addRow("lone continuation byte") << QByteArray("a\x80" "b");
        // C0 AF is a two-byte spelling of "/" (0x2F), which UTF-8 allows only as one byte.
        QTest::addRow("overlong") << QByteArray("\xc0\xaf");
        // These bytes would encode U+D800, half of a surrogate pair, which is not valid in UTF-8.
        QTest::addRow("surrogate") << QByteArray("\xed\xa0\x80");
        // E6 opens a three-byte sequence, but the text ends after the second byte.
        QTest::addRow("cut short") << QByteArray("x\xe6\xad");
        // Decodes to 0x110000, one past the last code point.
        QTest::addRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
    }
    void writtenAsTheDumpWrites()
    {
        QFETCH(QByteArray, utf8);
        const std::string text = utf8.toStdString();
        std::string written;
        // Only this half sees the raw bytes. The song below gets its name through
        // QString::fromUtf8, so broken sequences are already replaced there.
        MyJsonWriter::appendString(written, text);
        QCOMPARE(written, dumpJsonStd(ordered_json(text)));

        SongEntity_c song;
        song.sid = -7;
        song.name = QString::fromUtf8(utf8);
        song.info = SongInfoEntity_c{.name = song.name, .album = u"专辑\n"_s, .listen_num = 3, .append_time = 1710000000000};
        // The quote in addInfos sits in JSON nested inside other JSON texts, so its escapes
        // multiply with each level and must match the dump at all of them.
        song.audio << src(MySrcType_e::Local, song.name, {u"q\"1"_s}, 12);
        QCOMPARE(song.info.toUtf8(), dumpJsonStd(song.info.toJson()));
        QCOMPARE(song.toString(), dumpJson(song.toJson()));
        // The default song as second item checks the separator between items and the writing of
        // unset fields.
        QCOMPARE(SongEntity_c::listToUtf8({song, SongEntity_c()}),
                 dumpJsonStd(ordered_json::array({song.toJson(), SongEntity_c().toJson()})));
    }

    // A list is read as a whole or not at all. In the two middle rows the first song is good, yet
    // no list comes back, and the failure is logged once.
    void listFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("object") << J("{'sid':1}");
        QTest::addRow("item not an object") << J("[{'sid':1},2]");
        QTest::addRow("item with a bad field") << J("[{'sid':1},{'sid':'x'}]");
        QTest::addRow("broken") << u"[{"_s;
    }
    void listFailures()
    {
        QFETCH(QString, text);
        LogCapture log;
        QVERIFY(!SongEntity_c::listFromJsonStr(text));
        QCOMPARE(log.lines(), QStringList{u"PlaylistStore/json 解析错误"_s});
    }

    void audioSrcKey_data()
    {
        // The expected keys are fixed digests, not values computed here, so a change to the text
        // that gets hashed shows up as a failure.
        QTest::addColumn<SongAudioSrc_c>("source");
        QTest::addColumn<QString>("key");
        QTest::addRow("local") << src(MySrcType_e::Local, u"/music/a.mp3"_s) << u"de0f2df95421900e3e81300f3bcd712d"_s;
        QTest::addRow("bili part") << src(MySrcType_e::Bili, u"BV1xx411c7mD"_s, {u"2"_s}) << u"e4fa4cf17d86c4bf58db5f6f31e152b5"_s;
        QTest::addRow("webdav") << webdavSrc(u"/dav/x.flac"_s, u"12"_s) << u"4c93e153a09cc268d99831ae2f8479c4"_s;
        QTest::addRow("undefined") << src(MySrcType_e::Undefined, u"http://plain"_s) << u"fdf86c68b22a08423fa99c5ab7ca8111"_s;
        // MD5 of "\0u8" and the UTF-8 of the kind's word and the path.
        QTest::addRow("local, not ASCII") << src(MySrcType_e::Local, u"/音乐/a.mp3"_s) << u"f861357cfdb95000d023cb0efc1bfc1d"_s;
        QTest::addRow("undefined, not ASCII") << src(MySrcType_e::Undefined, u"/ü.mp3"_s) << u"f53e1ee35b1364613c527d85d15c08cc"_s;
        // The path has 1 + 120 * 5 + 5 = 606 characters and still gives a key of 32 digits.
        QTest::addRow("local, long path") << src(MySrcType_e::Local, u"/"_s + u"long/"_s.repeated(120) + u"a.mp3"_s)
                                          << u"cbd2af5b2242ae9e11f3278264bc0397"_s;
    }
    void audioSrcKey()
    {
        QFETCH(SongAudioSrc_c, source);
        QFETCH(QString, key);
        QCOMPARE(SongEntity_c::audioSrcToKey(source), key);
    }

    // Keys of non-ASCII paths: distinct for paths that share their low bytes, and never the key
    // of an ASCII text.
    void audioSrcKeyNonAscii()
    {
        const QString a = SongEntity_c::audioSrcToKey(src(MySrcType_e::Local, u"/音.mp3"_s));    // U+97F3
        const QString b = SongEntity_c::audioSrcToKey(src(MySrcType_e::Local, u"/ó.mp3"_s));     // U+00F3
        const QString c = SongEntity_c::audioSrcToKey(src(MySrcType_e::Local, u"/\u01F3.mp3"_s)); // U+01F3
        QCOMPARE(a.size(), 32);
        QVERIFY(a != b && b != c && a != c);
        // This is the digest that cutting each character to its low byte would give: 0x97F3
        // becomes 0xF3. With such a cut all three paths above would share one key.
        QVERIFY(a != md5Hex(QByteArray("local/\xf3.mp3")));
        // Hashing the bare UTF-8 must not give this key either; the leading marker bytes described
        // in audioSrcKey_data keep the two apart.
        QVERIFY(a != md5Hex(u"local/音.mp3"_s.toUtf8()));
        // Two WebDAV sources of one file on one connection share a key whatever their outer info.
        QCOMPARE(SongEntity_c::audioSrcToKey(webdavSrc(u"/音乐/a.flac"_s, u"3"_s, MySrcType_e::MyId, 10)),
                 SongEntity_c::audioSrcToKey(webdavSrc(u"/音乐/a.flac"_s, u"3"_s, MySrcType_e::MyId, 99)));
    }

    void sameMedia_data()
    {
        QTest::addColumn<SongAudioSrc_c>("a");
        QTest::addColumn<SongAudioSrc_c>("b");
        QTest::addColumn<bool>("same");
        // For a local source, kind and value decide; the size is ignored.
        QTest::addRow("local, sizes differ") << src(MySrcType_e::Local, u"/a"_s, {}, 1) << src(MySrcType_e::Local, u"/a"_s, {}, 2) << true;
        QTest::addRow("kinds differ") << src(MySrcType_e::Local, u"/a"_s) << src(MySrcType_e::UrlLink, u"/a"_s) << false;
        QTest::addRow("bili part vs none") << src(MySrcType_e::Bili, u"BV1"_s, {u"1"_s}) << src(MySrcType_e::Bili, u"BV1"_s) << false;
        QTest::addRow("bili none vs none") << src(MySrcType_e::Bili, u"BV1"_s) << src(MySrcType_e::Bili, u"BV1"_s) << true;
        // An empty first entry in addInfos is still an entry, so it differs from having none.
        QTest::addRow("bili '' vs none") << src(MySrcType_e::Bili, u"BV1"_s, {QString()}) << src(MySrcType_e::Bili, u"BV1"_s) << false;
        QTest::addRow("bili parts differ") << src(MySrcType_e::Bili, u"BV1"_s, {u"1"_s}) << src(MySrcType_e::Bili, u"BV1"_s, {u"2"_s}) << false;
        QTest::addRow("webdav inner kinds ignored") << webdavSrc(u"/x"_s, u"1"_s, MySrcType_e::MyId)
                                                    << webdavSrc(u"/x"_s, u"1"_s, MySrcType_e::Local) << true;
        QTest::addRow("webdav connections differ") << webdavSrc(u"/x"_s, u"1"_s) << webdavSrc(u"/x"_s, u"2"_s) << false;
        // Field boundaries cannot shift: path "/x1" + conn "" is not path "/x" + conn "1".
        QTest::addRow("webdav boundary") << webdavSrc(u"/x1"_s, QString()) << webdavSrc(u"/x"_s, u"1"_s) << false;
    }
    void sameMedia()
    {
        QFETCH(SongAudioSrc_c, a);
        QFETCH(SongAudioSrc_c, b);
        QFETCH(bool, same);
        QCOMPARE(SongEntity_c::contrastAudioSrc(a, b), same);
        QCOMPARE(SongEntity_c::contrastAudioSrc(b, a), same);
        // The match keys must be equal exactly when the comparison says "same", so that a lookup
        // by key and a pairwise comparison cannot disagree. Both argument orders are tried above
        // for the same reason.
        QCOMPARE(SongEntity_c::audioSrcMatchKey(a) == SongEntity_c::audioSrcMatchKey(b), same);
        // The typed optional selects the overload for optionals: two absent sources count as the
        // same, an absent and a present one do not.
        QVERIFY(SongEntity_c::contrastAudioSrc(std::optional<SongAudioSrc_c>(), std::nullopt));
        QVERIFY(!SongEntity_c::contrastAudioSrc(std::optional<SongAudioSrc_c>(a), std::nullopt));
    }

    void accessors()
    {
        // The first source has no value and the second has one, which the emptiness checks below
        // depend on.
        SongEntity_c s{.audio = {src(MySrcType_e::Local, QString()), src(MySrcType_e::Bili, u"BV1"_s)}};
        QVERIFY(!s.tryGetAudioSrc(-1));
        QVERIFY(!s.tryGetAudioSrc(2));
        QCOMPARE(s.tryGetAudioSrc(1)->src, u"BV1"_s);
        QCOMPARE(s.getAudioSrcType(1), MySrcType_e::Bili);
        // An index past the end gives Undefined, where tryGetAudioSrc gives nothing.
        QCOMPARE(s.getAudioSrcType(2), MySrcType_e::Undefined);
        QVERIFY(!s.isAudioSrcEmpty());
        s.audio.removeLast();
        // One source is still in the list, but its value is empty, so the song counts as having no
        // audio.
        QVERIFY(s.isAudioSrcEmpty());
        QCOMPARE(SongEntity_c().getAudioSrc(), SongAudioSrc_c());
        // A backslash separates folders too, and only the folders are cut off: the inner dot and
        // the extension stay.
        QCOMPARE(SongEntity_c::getAudioSrcName(src(MySrcType_e::Local, u"C:\\music\\a.b.mp3"_s)), u"a.b.mp3"_s);
        // A trailing slash does not lead to an empty name; the last part that has text is used.
        QCOMPARE(SongEntity_c::getAudioSrcName(src(MySrcType_e::Local, u"/a/b/"_s)), u"b"_s);

        const QList<MySrcType_e> downloadable{MySrcType_e::Webdav, MySrcType_e::MyId, MySrcType_e::UrlLink,
                                              MySrcType_e::MyLink, MySrcType_e::MyCos};
        // Walks the numeric values from 0 up to Undefined, so a kind added in that range is
        // checked as well and must join the list above if it can be downloaded.
        for (int t = 0; t <= int(MySrcType_e::Undefined); ++t)
            QCOMPARE(SongEntity_c::canDonwloadSrc(MySrcType_e(t)), downloadable.contains(MySrcType_e(t)));

        const SongEntity_c copy = s.copyWith(7);
        QCOMPARE(copy.sid, qint64(7));
        QCOMPARE(copy.audio, s.audio);
        QList<SongEntity_c> list{SongEntity_c{.sid = 1}, SongEntity_c{.sid = 2}};
        for (int i = 0; i < 100; ++i) {
            const qint64 sid = SongEntity_c::randSid(&list);
            // The range starts at 0, so a drawn sid can never be the -1 that marks a song without
            // one.
            QVERIFY(sid >= 0 && sid < 100000000 && sid != 1 && sid != 2);
        }
    }
};

// Starts a core application without a GUI. The .moc include has to follow because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSongEntity)
#include "tst_songentity.moc"
