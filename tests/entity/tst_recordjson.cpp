// The quick song reader and the direct writers against nlohmann: the same records from the same
// text (and the same log lines when a list is read), every text the quick reader does not take
// left to nlohmann, and the same bytes as the dump of the records' JSON objects.
#include "EntityTestUtil.h"
#include "MyEntityJson.h"
#include "MyJsonView.h"
#include "MyJsonWriter.h"
#include "SongEntity.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using myjson::optToJson;

namespace {

const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

// What nlohmann makes of a text, used as the reference for the quick reader. The log is kept even
// when reading throws.
struct OldRead {
    std::optional<SongEntity_c> song;   // nothing when nlohmann's reader throws
    QStringList log;
};

// A song object read through nlohmann.
OldRead readOld(const QByteArray &text)
{
    LogCapture log;
    OldRead r;
    try {
        // readQuick passes its own parsed value to the same SongEntity_c::fromJson, so the two
        // results can be set directly against each other.
        r.song = SongEntity_c::fromJson(myjson::parse(myjson::view(text)));
    } catch (const std::exception &) {
    }
    r.log = log.lines();
    return r;
}

// A song object read through the quick reader; nothing when it leaves the text to nlohmann.
std::optional<SongEntity_c> readQuick(const QByteArray &text)
{
    // Both kinds of exception end in "nothing". A row with quick = false therefore does not say
    // whether the reader gave the text up or found a field of the wrong kind.
    try {
        MyJsonDoc doc;
        return SongEntity_c::fromJson(doc.parse(myjson::view(text)));
    } catch (const MyJsonGiveUp &) {
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// The text of a song whose `key` ("audio" or "video") holds one source: info text + value.
QByteArray songWithSrcText(const char *key, const std::string &info, const std::string &value)
{
    // Builds three layers: the source is info text plus value, the list of sources is dumped to a
    // text, and that text is a field of the song. Quotes in the info are thus escaped twice in the
    // result.
    const ordered_json song{{"sid", 1}, {key, dumpJsonStd(ordered_json::array({info + value}))}};
    return QByteArray::fromStdString(dumpJsonStd(song));
}

QByteArray songWithSrc(const char *key, const ordered_json &info, const std::string &value)
{
    // Dumping the info respells its numbers. Rows that need an exact spelling, such as 1E3 or
    // 1e999, call songWithSrcText themselves.
    return songWithSrcText(key, dumpJsonStd(info), value);
}

// A song with awkward content in many of its fields: quotes, backslashes, braces, control
// characters, characters beyond the BMP and extreme numbers. reading_data sends it through both
// readers, and writing_data takes its sources one by one.
SongEntity_c richSong()
{
    // The path contains braces and quotes, and this reference becomes the value of an audio source
    // below, so its escapes are nested within those of the outer texts.
    const WebdavSrc_c dav(u"12"_s, WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = u"/dav/a}b \"q\" {x}\n.mp3"_s});
    SongEntity_c s{.sid = 42, .name = u"晴天 \"🎵\"\\"_s, .artist = u"周杰伦\t"_s, .type = 200};
    // The extremes of qint64 show that integers are not passed through a double, which could not
    // hold them exactly.
    s.info = SongInfoEntity_c{.name = s.name, .artist = s.artist, .album = u"叶惠美"_s, .listen_num = 3,
                              .duration = std::numeric_limits<qint64>::max(), .append_time = std::numeric_limits<qint64>::min()};
    s.icon = MySrc_c<MySrcInfo_c>(u"0cc175b9"_s, MySrcInfo_c{MySrcType_e::LocalCacheId});
    // writing_data picks these three by index: 0 has addInfos and a hash, 1 holds a nested WebDAV
    // reference, and 2 has no info. Keep the order when adding sources.
    s.audio << SongAudioSrc_c(u"BV1{\"x\"}"_s, SongAudioSrcInfo_c{.type = MySrcType_e::Bili, .quality = MyAudioQuality_e::Hifi,
                                                                  .addInfos = {u"2"_s, u"a\"b\\"_s}, .hash_md5 = u"9e10"_s})
            << SongAudioSrc_c(dav.toString(), SongAudioSrcInfo_c{.type = MySrcType_e::Webdav, .size = 8000000})
            << SongAudioSrc_c(u"plain value"_s);
    s.video << SongVideoSrc_c(u"BV1"_s, SongVideoSrcInfo_c{.type = MySrcType_e::Bili, .bitrate = 1500.5, .height = 1080,
                                                           .width = 1e20, .fps = 2.5e-7, .add_biliPage = 1});
    s.lyric = SongLyricSrc_c(u"889"_s, SongAppendLyricInfo_c{.type = MySrcType_e::MyId, .offset = -0.25});
    s.script = MySrc_c<MySrcInfo_c>(u"https://x/s.js"_s, MySrcInfo_c{MySrcType_e::UrlLink});
    return s;
}

// The JSON objects of the info records as their earlier writers built them (the stored layout).
ordered_json typed(MySrcType_e type)
{
    // ordered_json keeps keys in the order they were added, which the byte comparison relies on.
    // For Undefined the object stays empty, and oldText takes that as "write no info".
    ordered_json j = ordered_json::object();
    if (type != MySrcType_e::Undefined)
        j["type"] = std::string(mySrcTypeWordUtf8(type));
    return j;
}

ordered_json oldInfo(const SongAudioSrcInfo_c &i)
{
    ordered_json j = typed(i.type);
    // Returns while the object is still empty. Adding any field for an Undefined type would
    // produce an info part where the writer gives none.
    if (i.type == MySrcType_e::Undefined)
        return j;
    // The order of these assignments is the stored layout. Moving one changes the expected bytes
    // of the audio rows.
    j["size"] = i.size;
    j["duration"] = i.duration;
    j["quality"] = MyAudioQuality_c::toCode(i.quality);
    ordered_json items = ordered_json::array();
    for (const QString &item : i.addInfos)
        items.push_back(toStd(item));
    // The list is dumped on its own and stored as a text, so the outer dump escapes its quotes
    // again.
    j["addInfos"] = dumpJsonStd(items);
    j["hash_md5"] = optToJson(i.hash_md5);
    j["hash_sha1"] = optToJson(i.hash_sha1);
    return j;
}

ordered_json oldInfo(const SongVideoSrcInfo_c &i)
{
    ordered_json j = typed(i.type);
    if (i.type == MySrcType_e::Undefined)
        return j;
    // Each field is written even when it has no value, in which case optToJson puts a null in its
    // place.
    j["size"] = optToJson(i.size);
    j["duration"] = optToJson(i.duration);
    j["bitrate"] = optToJson(i.bitrate);
    j["height"] = optToJson(i.height);
    j["width"] = optToJson(i.width);
    j["fps"] = optToJson(i.fps);
    j["add_biliPage"] = optToJson(i.add_biliPage);
    return j;
}

ordered_json oldInfo(const SongAppendLyricInfo_c &i)
{
    ordered_json j = typed(i.type);
    if (i.type != MySrcType_e::Undefined)
        j["offset"] = optToJson(i.offset);
    return j;
}

ordered_json oldInfo(const WebdavSrcInfo_c &i)
{
    ordered_json j = typed(i.type);
    if (i.type != MySrcType_e::Undefined)
        j["path"] = toStd(i.path);
    return j;
}

template <class Info>
QByteArray oldText(const MySrc_c<Info> &s)
{
    const ordered_json j = oldInfo(s.info);
    // An empty object must not be dumped, or "{}" would appear in front of the value.
    return j.empty() ? s.src.toUtf8() : QByteArray::fromStdString(dumpJsonStd(j)) + s.src.toUtf8();
}

template <class Info>
void addWriteRow(const char *name, const MySrc_c<Info> &s)
{
    // Both texts are produced while the table is filled, so writing() itself has nothing left to
    // do but compare them.
    QTest::addRow("%s", name) << QByteArray::fromStdString(s.toUtf8()) << oldText(s);
}

SongVideoSrc_c video(std::optional<double> d)
{
    // The frame rate gets the negated bit rate, so each number is tested with both signs in one
    // row. Without a number both fields stay absent.
    return SongVideoSrc_c(u"v"_s, SongVideoSrcInfo_c{.type = MySrcType_e::Bili, .bitrate = d, .fps = d ? std::optional(-*d) : std::nullopt});
}

} // namespace

class TestRecordJson : public QObject {
    Q_OBJECT

private slots:
    // `quick` says whether the quick reader must take the text. False covers two groups: texts
    // that nlohmann still reads, and texts that fail in both readers.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("quick");   // whether the quick reader takes it

        QTest::addRow("written song") << richSong().toString().toUtf8() << true;
        QTest::addRow("stored song") << fixture(u"song.json"_s) << true;
        QTest::addRow("escapes") << J("{'sid':1,'name':'q\\'\\\\\\/\\b\\f\\n\\r\\t\\u0001\\u00e9'}").toUtf8() << true;
        QTest::addRow("unicode escapes") << J("{'name':'\\u6674\\u5929 晴天'}").toUtf8() << true;
        QTest::addRow("surrogate pair") << J("{'name':'\\ud83c\\udfb5 🎵','artist':'\\uD83C\\uDFB5'}").toUtf8() << true;
        // Unknown keys have to be skipped together with their nested values, and the known ones
        // found in any order.
        QTest::addRow("unknown keys, other order")
            << J("{'extra':{'x':[1,2.5,-3e2,{'y':null}],'t':true,'f':false,'s':'\\''},'name':'n','sid':3,'type':101,'artist':'a'}").toUtf8() << true;
        QTest::addRow("missing keys") << J("{'name':'n'}").toUtf8() << true;
        QTest::addRow("null fields") << J("{'sid':null,'name':'n','info':null,'audio':null,'video':null,'lyric':null}").toUtf8() << true;
        // The sid is given twice, 1 and then 2. Both readers must settle on the same one.
        QTest::addRow("repeated key") << J("{'sid':1,'name':'a','sid':2}").toUtf8() << true;
        QTest::addRow("escaped key") << J("{'s\\u0069d':5}").toUtf8() << true;
        // Whitespace also appears inside the audio text, which is parsed as JSON of its own.
        QTest::addRow("whitespace") << J(" \t\r\n{ 'sid' : 5 ,\n\t'name' : 'n' ,'audio' : ' [ \\' x \\' ] ' } \n").toUtf8() << true;
        QTest::addRow("largest sid") << J("{'sid':9223372036854775807,'type':-9223372036854775808}").toUtf8() << true;
        QTest::addRow("negative zero") << J("{'sid':-0,'type':-5}").toUtf8() << true;
        QTest::addRow("empty texts") << J("{'icon':'','audio':'','video':'','lyric':'','script':''}").toUtf8() << true;
        QTest::addRow("addInfos as a list") << songWithSrc("audio", {{"type", "bili"}, {"addInfos", {"2", "\""}}}, "BV1") << true;
        QTest::addRow("addInfos as a number") << songWithSrc("audio", {{"type", "bili"}, {"addInfos", 5}}, "BV1") << true;
        QTest::addRow("unknown kind") << songWithSrc("audio", {{"type", "nope"}, {"size", 1}}, "/a") << true;
        QTest::addRow("refused kind") << songWithSrc("audio", {{"type", "LocalCacheId"}}, "/a") << true;
        QTest::addRow("video reals") << songWithSrc("video", {{"type", "bili"}, {"bitrate", 1500.5}, {"height", 1080.0}, {"fps", 0.25}}, "BV") << true;
        // Written as text to keep spellings a dump would not produce: an upper-case exponent, a
        // negative one, and an integer for a real field.
        QTest::addRow("video reals as typed") << songWithSrcText("video", "{\"type\":\"bili\",\"width\":1E3,\"fps\":2.5e-1,\"height\":7}", "v") << true;
        QTest::addRow("lyric offset") << J("{'lyric':'{\\'type\\':\\'myid\\',\\'offset\\':-0.0}7'}").toUtf8() << true;

        // Read by nlohmann alone: the quick reader gives the text back.
        QTest::addRow("byte-order mark") << bom + J("{'sid':1}").toUtf8() << false;
        // Valid JSON under a key nobody reads, but nested 20 arrays deep. The quick reader gives
        // up here instead of skipping it.
        QTest::addRow("deep unknown value") << "{\"x\":" + QByteArray(20, '[') + QByteArray(20, ']') + ",\"sid\":4}" << false;
        // 1e999 is beyond the largest double, about 1.8e308, though its spelling is correct JSON.
        QTest::addRow("real beyond range") << songWithSrcText("video", "{\"type\":\"bili\",\"fps\":1e999}", "v") << false;
        QTest::addRow("broken audio text") << J("{'sid':1,'audio':'[\\'a\\',\\'b'}").toUtf8() << false;
        QTest::addRow("audio item not text") << J("{'sid':1,'audio':'[\\'a\\',5]'}").toUtf8() << false;
        QTest::addRow("empty info text") << J("{'name':'n','info':''}").toUtf8() << false;
        QTest::addRow("broken info text") << J("{'name':'n','info':'{oops'}").toUtf8() << false;
        QTest::addRow("broken addInfos") << songWithSrc("audio", {{"type", "bili"}, {"addInfos", "[oops"}}, "BV1") << false;
        QTest::addRow("quality as text") << songWithSrc("audio", {{"type", "local"}, {"quality", "x"}}, "/a") << false;
        // This is 2^64 - 1: it fits an unsigned 64-bit integer but not the signed size field.
        QTest::addRow("size too big") << songWithSrc("audio", {{"type", "local"}, {"size", 18446744073709551615ULL}}, "/a") << false;

        // Failing reads.
        QTest::addRow("sid too big") << J("{'sid':9223372036854775808}").toUtf8() << false;
        QTest::addRow("sid beyond integers") << J("{'sid':123456789012345678901234}").toUtf8() << false;
        QTest::addRow("sid as real") << J("{'sid':5.0}").toUtf8() << false;
        QTest::addRow("sid 1e400") << J("{'sid':1e400}").toUtf8() << false;
        QTest::addRow("sid as text") << J("{'sid':'5'}").toUtf8() << false;
        QTest::addRow("not an object") << J("['sid']").toUtf8() << false;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("cut short") << J("{'sid':1,").toUtf8() << false;
        QTest::addRow("cut inside a string") << J("{'name':'ab").toUtf8() << false;
        QTest::addRow("trailing comma") << J("{'sid':1,}").toUtf8() << false;
        QTest::addRow("trailing text") << J("{'sid':1}x").toUtf8() << false;
        // Built without J(), so that the single quotes really are in the text.
        QTest::addRow("single quotes") << QByteArray("{'sid':1}") << false;
        QTest::addRow("comment") << J("{'sid':1 /* c */}").toUtf8() << false;
        QTest::addRow("leading zero") << J("{'sid':01}").toUtf8() << false;
        QTest::addRow("plus sign") << J("{'sid':+1}").toUtf8() << false;
        QTest::addRow("dot without digits") << J("{'sid':1.}").toUtf8() << false;
        QTest::addRow("exponent without digits") << J("{'sid':1e}").toUtf8() << false;
        QTest::addRow("bad literal") << J("{'sid':tru}").toUtf8() << false;
        QTest::addRow("bad escape") << J("{'name':'\\x'}").toUtf8() << false;
        QTest::addRow("short unicode escape") << J("{'name':'\\u12'}").toUtf8() << false;
        QTest::addRow("lone high surrogate") << J("{'name':'\\ud83c'}").toUtf8() << false;
        QTest::addRow("lone low surrogate") << J("{'name':'\\udfb5x'}").toUtf8() << false;
        QTest::addRow("high surrogate, no low") << J("{'name':'\\ud83c\\u0041'}").toUtf8() << false;
        QTest::addRow("raw control character") << QByteArray("{\"name\":\"a\x01\"}") << false;
        QTest::addRow("invalid UTF-8") << QByteArray("{\"name\":\"a\xff\"}") << false;
        // C0 AF spells "/" in two bytes where one is enough, which UTF-8 forbids. ED A0 80 in the
        // next row would be the surrogate D800, forbidden as well.
        QTest::addRow("overlong UTF-8") << QByteArray("{\"name\":\"\xc0\xaf\"}") << false;
        QTest::addRow("UTF-8 surrogate") << QByteArray("{\"name\":\"\xed\xa0\x80\"}") << false;
        // The length 14 is given explicitly, because the constructor would otherwise stop at the
        // NUL and the text would merely be cut short.
        QTest::addRow("NUL in a string") << QByteArray("{\"name\":\"a\0b\"}", 14) << false;
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, quick);

        const OldRead old = readOld(text);
        const std::optional<SongEntity_c> song = readQuick(text);
        QCOMPARE(song.has_value(), quick);
        if (song) {
            // The requirement runs one way: what the quick reader takes, nlohmann must take too.
            // The reverse is not asked for, since giving a text back is allowed.
            QVERIFY(old.song);
            QCOMPARE(*song, *old.song);
            QCOMPARE(old.log, QStringList());   // it takes only what nlohmann reads without a word
        }

        // A list of the song reads as nlohmann reads it, with the same log lines.
        const bool marked = text.startsWith(bom);
        // A byte-order mark may stand only at the very start of a text, so it is removed from the
        // item and put in front of the bracket of the list.
        const QByteArray item = marked ? text.mid(bom.size()) : text;
        // The same song stands in the list twice, so the reading has to carry on correctly after
        // an item, including one the quick reader leaves to nlohmann.
        const QByteArray list = (marked ? bom : QByteArray()) + '[' + item + ",\n" + item + ']';
        LogCapture log;
        const std::optional<QList<SongEntity_c>> songs = SongEntity_c::listFromUtf8(myjson::view(list));
        if (old.song) {
            QVERIFY(songs);
            QCOMPARE(*songs, (QList<SongEntity_c>{*old.song, *old.song}));
            // Each copy is reported separately, so the lines of the single read are expected
            // twice.
            QCOMPARE(log.lines(), old.log + old.log);
        } else {
            // One unreadable song rejects the whole list, with a single log line that does not
            // depend on which error it was.
            QVERIFY(!songs);
            QCOMPARE(log.lines(), QStringList{u"PlaylistStore/json 解析错误"_s});
        }
    }

    // The text forms are the bytes the earlier writers dumped.
    void writing_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("old");

        const SongEntity_c song = richSong();
        addWriteRow("bili audio", song.audio[0]);
        addWriteRow("webdav audio", song.audio[1]);
        addWriteRow("plain audio", song.audio[2]);
        // The value of the WebDAV audio is itself a reference. It is read back here so that its
        // own writer is tested too.
        addWriteRow("webdav inner", WebdavSrc_c::fromString(song.audio[1].src));
        addWriteRow("lyric", song.lyric);
        addWriteRow("extreme sizes", SongAudioSrc_c(u"v"_s, SongAudioSrcInfo_c{.type = MySrcType_e::Local, .size = std::numeric_limits<qint64>::max(),
                                                                                 .duration = std::numeric_limits<qint64>::min()}));
        // The "x" keeps the two surrogates apart, so neither can form a pair. The string goes
        // through the value, an addInfos item and a hash, which are written in different ways.
        const QString lone = QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00);
        addWriteRow("unpaired surrogates", SongAudioSrc_c(lone, SongAudioSrcInfo_c{.type = MySrcType_e::Local, .addInfos = {lone}, .hash_sha1 = lone}));
        // The _s literal carries its length, so the leading U+0000 does not cut the string short.
        addWriteRow("control characters", SongAudioSrc_c(u"\u0001\n"_s, SongAudioSrcInfo_c{.type = MySrcType_e::Local,
                                                                                             .addInfos = {u"\u0000\u001f\u007f\""_s}}));
        // The code points where the UTF-8 length changes, 7F/80 and 7FF/800, the two neighbours of
        // the surrogate range, D7FF and E000, and the last one of the BMP.
        addWriteRow("BMP edges", WebdavSrc_c(u"1"_s, WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = u"\u007f\u0080\u07ff\u0800\ud7ff\ue000\uffff"_s}));
        // Chosen around the changes in how a double is written: whole numbers that need ".0", the
        // step to exponent form, the smallest and largest values, a signed zero, and numbers that
        // need many digits.
        const double reals[] = {1500.5, 1080.0, 0.0, -0.0, 0.1, 1e16, 1e20, 1e-7, 5e-324, 123456789.123,
                                12345678901234567.0, 1.7976931348623157e308, 2.5e-5, 1e15};
        for (const double d : reals)
            addWriteRow(qPrintable(u"real "_s + QString::number(d, 'g', 17)), video(d));
        // JSON has no NaN or infinity, and nlohmann dumps both as null. The writer has to do the
        // same, although the field does hold a value here.
        addWriteRow("real NaN", video(std::nan("")));
        addWriteRow("real infinity", video(std::numeric_limits<double>::infinity()));
        addWriteRow("reals absent", video(std::nullopt));
        addWriteRow("lyric NaN", SongLyricSrc_c(u"1"_s, SongAppendLyricInfo_c{.type = MySrcType_e::MyId, .offset = std::nan("")}));
    }
    void writing()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, old);
        QCOMPARE(written, old);
    }

    // QString texts are escaped as the bytes of their toUtf8().
    void stringFromUtf16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ascii") << u"plain / text"_s;
        QTest::addRow("escapes") << u"\"\\\b\f\n\r\t\u0000\u001f\u007f"_s;
        QTest::addRow("CJK and emoji") << u"晴天 🎵 é"_s;
        // A high surrogate at the very end: looking for its partner must not run past the string.
        // The two rows after it have a surrogate without a partner at the start.
        QTest::addRow("lone high at the end") << u"a"_s + QChar(0xD83C);
        QTest::addRow("lone low") << QString(QChar(0xDFB5)) + u"a"_s;
        QTest::addRow("high then text") << QString(QChar(0xD83C)) + u"a"_s;
        QTest::addRow("empty") << QString();
    }
    void stringFromUtf16()
    {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        std::string expected;
        // The overload for UTF-8 bytes supplies the expected text, so this test shows that the two
        // overloads agree, not that the escaping itself is right.
        MyJsonWriter::appendString(expected, myjson::view(utf8));
        // Starting with "x" proves that the functions append to the string and do not replace what
        // is already in it.
        std::string written = "x";
        MyJsonWriter::appendString(written, QStringView(text));
        QCOMPARE(written, 'x' + expected);
        std::string raw = "x";
        // appendUtf8 adds the bare bytes, with neither quotes nor escapes, so the result is
        // compared with toUtf8() itself.
        MyJsonWriter::appendUtf8(raw, text);
        QCOMPARE(raw, 'x' + utf8.toStdString());
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "tst_recordjson.moc"
