// Media references: the text form both ways, the info records' readers, equality, and the
// audio/video quality pickers.
#include "EntityTestUtil.h"
#include "MySrc.h"
#include "WebdavEntity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {


// Reads `text` into a fresh reference over the info class named by `kind` and writes it back.
QString readWrite(const QString &kind, const QString &text)
{
    // The kind words here are also the top-level keys of srcs.json, because fixtureRoundTrip
    // passes each key on as `kind`. A new key there needs its own branch here to be read with its
    // own info class.
    if (kind == u"audio")
        return SongAudioSrc_c::fromString(text).toString();
    if (kind == u"video")
        return SongVideoSrc_c::fromString(text).toString();
    if (kind == u"webdav")
        return WebdavSrc_c::fromString(text).toString();
    if (kind == u"lyric")
        return MySrc_c<LyricSrcInfo_c>::fromString(text).toString();
    if (kind == u"append")
        return SongLyricSrc_c::fromString(text).toString();
    // Anything not matched above lands here, which is how the "plain" rows reach the base info
    // record.
    return MySrc_c<MySrcInfo_c>::fromString(text).toString();
}

// The two parts of a reference that reading() compares. The info is reduced to its type word, so
// that references over different info classes fit one return type.
struct ReadResult {
    QString src;
    QString typeWord;
};

// Chooses the info class as readWrite does, but returns the parts instead of the text. It has no
// branch for "lyric" or "append": such a row would be read with MySrcInfo_c, so reading_data keeps
// to the four kinds handled here.
ReadResult readAs(const QString &kind, const QString &text)
{
    if (kind == u"audio") {
        const auto s = SongAudioSrc_c::fromString(text);
        return {s.src, s.info.typeStr()};
    }
    if (kind == u"video") {
        const auto s = SongVideoSrc_c::fromString(text);
        return {s.src, s.info.typeStr()};
    }
    if (kind == u"webdav") {
        const auto s = WebdavSrc_c::fromString(text);
        return {s.src, s.info.typeStr()};
    }
    const auto s = MySrc_c<MySrcInfo_c>::fromString(text);
    return {s.src, s.info.typeStr()};
}

// Builds a variant for the quality picker. `value` serves as a label: the test reads it back from
// the picked source to learn which one was chosen.
SongAudioSrc_c audioOf(MyAudioQuality_e q, const QString &value)
{
    return SongAudioSrc_c(value, SongAudioSrcInfo_c{.type = MySrcType_e::Local, .quality = q});
}

// The same for video, where the bit rate decides. It is optional, so "unknown" (no value) and NaN
// can be passed as two different cases.
SongVideoSrc_c videoOf(std::optional<double> bitrate, const QString &value)
{
    return SongVideoSrc_c(value, SongVideoSrcInfo_c{.type = MySrcType_e::Local, .bitrate = bitrate});
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like a test plus `_data` runs first to
// fill the table, and the test then runs once per row, so the two names must be changed together.
class TestMySrc : public QObject {
    Q_OBJECT

private slots:
    // Every fixture text reads into its record and writes back byte for byte, without a log line.
    void fixtureRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QJsonObject all = QJsonDocument::fromJson(fixture(u"srcs.json"_s)).object();
        // A fixture that cannot be read or parsed gives an empty object. Stopping here makes that
        // a failure; otherwise the loop would quietly add no rows.
        QVERIFY(!all.isEmpty());
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonArray texts = it.value().toArray();
            // Rows are named by kind and position, such as "audio/0", so inserting a text in the
            // middle of an array renames the rows after it. The cast matches %lld, since qsizetype
            // differs between platforms.
            for (qsizetype i = 0; i < texts.size(); ++i)
                QTest::addRow("%s/%lld", qPrintable(it.key()), qlonglong(i)) << it.key() << texts[i].toString();
        }
    }
    void fixtureRoundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // Created before the read, so that whatever the read logs is captured.
        LogCapture log;
        // Comparing whole texts also pins the order of the keys and the spelling of the numbers,
        // not just the values.
        QCOMPARE(readWrite(kind, text), text);
        QCOMPARE(log.lines(), QStringList());
    }

    // A refused info part shows up in a row as `src` equal to the whole text and an empty `type`.
    // The `logs` column tells the silent refusals from the reported ones.
    void reading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("logs");
        const QStringList none;
        // Expected where the braces enclose something that is not a usable JSON object or a field
        // has the wrong JSON kind. A missing type or an unlisted type word is refused without a
        // log line.
        const QStringList jsonError{u"Global/Json解析错误"_s};
        QTest::addRow("empty") << "plain" << "" << "" << "" << none;
        QTest::addRow("plain value") << "plain" << "/a/b.mp3" << "/a/b.mp3" << "" << none;
        // An empty value does not make the info part invalid: the type is taken and `src` ends up
        // empty.
        QTest::addRow("info without value") << "plain" << J("{'type':'local'}") << "" << "local" << none;
        QTest::addRow("{} is no info part") << "plain" << "{}abc" << "{}abc" << "" << none;
        QTest::addRow("{} then a brace") << "plain" << "{}a}b" << "{}a}b" << "" << none;
        QTest::addRow("leading braces, not JSON") << "plain" << "{not json} tail" << "{not json} tail" << "" << jsonError;
        // Without a closing brace there is no info part to try, so nothing is logged, unlike the
        // row above, where "{not json}" is closed and fails as JSON.
        QTest::addRow("unclosed brace") << "plain" << "{abc" << "{abc" << "" << none;
        QTest::addRow("no type") << "plain" << J("{'size':1}x") << J("{'size':1}x") << "" << none;
        // "ftp" is a proper text but no listed type word, hence no log. Compare the number 5
        // below, which is the wrong JSON kind and is logged.
        QTest::addRow("unlisted word") << "plain" << J("{'type':'ftp'}x") << J("{'type':'ftp'}x") << "" << none;
        // An info part of kind "" would be written as nothing: the text stays whole.
        QTest::addRow("empty word") << "plain" << J("{'type':''}{'type':'local'}x") << J("{'type':''}{'type':'local'}x") << "" << none;
        QTest::addRow("type not a text") << "plain" << J("{'type':5}x") << J("{'type':5}x") << "" << jsonError;
        // These two rows belong together. A line break within the braces keeps the whole text as
        // the value, while one right after the closing brace is simply the first character of the
        // value.
        QTest::addRow("line break inside") << "plain" << "{\"type\":\n\"local\"}x" << "{\"type\":\n\"local\"}x" << "" << none;
        QTest::addRow("line break after") << "plain" << "{\"type\":\"local\"}\nx" << "\nx" << "local" << none;
        QTest::addRow("array is not an object") << "plain" << "{[1]}x" << "{[1]}x" << "" << jsonError;
        // The JSON is well formed, with 100 arrays inside one object, and is refused for its depth
        // alone. The error is logged and the text stays whole.
        QTest::addRow("too deep") << "plain" << "{\"a\":" + QString(100, u'[') + QString(100, u']') + "}x"
                                  << "{\"a\":" + QString(100, u'[') + QString(100, u']') + "}x" << "" << jsonError;
        // A "}" inside a quoted path does not end the info part.
        QTest::addRow("brace in webdav path") << "webdav" << J("{'type':'myid','path':'/a}b{c'}7") << "7" << "myid" << none;
        // The escaped quote does not close the path, so the "}" after it is still inside the text.
        // The info part ends at the last brace and leaves "7" as the value.
        QTest::addRow("escaped quote in path") << "webdav" << J("{'type':'myid','path':'/a\\'}b'}7") << "7" << "myid" << none;
        // The outer info ends where its object ends; the inner reference stays whole as the value.
        QTest::addRow("webdav audio") << "audio" << J("{'type':'webdav'}{'type':'myid','path':'/x}.mp3'}3")
                                      << J("{'type':'myid','path':'/x}.mp3'}3") << "webdav" << none;
        // A kind the audio info refuses leaves the info as it was: the text reads back unchanged.
        for (const char *word : {"mylink", "mycos", "localCache", "LocalCacheId", "assest", ""}) {
            const QString text = J("{'type':'%1'}http://h/a").arg(QLatin1String(word));
            QTest::addRow("audio refuses '%s'", word) << "audio" << text << text << "" << none;
        }
        // The same text as in the loop above, read with the base info, is accepted. The refusal
        // therefore belongs to the audio info and not to the word.
        QTest::addRow("plain takes mylink") << "plain" << J("{'type':'mylink'}http://h/a") << "http://h/a" << "mylink" << none;
        // The audio size must be an integer: both the text '12' and the real 1.5 are reported, and
        // the info is dropped as a whole although its type is fine.
        QTest::addRow("size as text") << "audio" << J("{'type':'local','size':'12'}/a") << J("{'type':'local','size':'12'}/a") << "" << jsonError;
        QTest::addRow("size as real") << "audio" << J("{'type':'local','size':1.5}/a") << J("{'type':'local','size':1.5}/a") << "" << jsonError;
        // The reverse is allowed: the real-valued height and width of a video accept integers such
        // as 1080.
        QTest::addRow("video reals as integers") << "video" << J("{'type':'bili','height':1080,'width':1920}BV1") << "BV1" << "bili" << none;
        QTest::addRow("video refuses mylink") << "video" << J("{'type':'mylink'}x") << J("{'type':'mylink'}x") << "" << none;
    }
    void reading()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, src);
        QFETCH(QString, type);
        QFETCH(QStringList, logs);
        LogCapture log;
        const ReadResult r = readAs(kind, text);
        QCOMPARE(r.src, src);
        QCOMPARE(r.typeWord, type);
        // The log has to be checked before the last comparison, because the readWrite calls there
        // read the text again and would add further lines for the rows that log.
        QCOMPARE(log.lines(), logs);
        // Whatever was read writes back to a text that reads to the same reference.
        QCOMPARE(readWrite(kind, readWrite(kind, text)), readWrite(kind, text));
    }

    // An info read that fails leaves the reference's info untouched (a non-fresh record too).
    void failedReadKeepsInfo()
    {
        // Starts with a size that differs from both the default and the one in the text, so that a
        // partial overwrite would be noticed.
        SongAudioSrc_c s(u"old"_s, SongAudioSrcInfo_c{.type = MySrcType_e::Local, .size = 7});
        // The valid size 9 stands before the bad duration. Storing fields one by one while reading
        // would leave 9 behind; the expected 7 shows that a failed read changes no field.
        s.oFromString(J("{'type':'local','size':9,'duration':'x'}new"));
        QCOMPARE(s.info.size, qint64(7));
        QCOMPARE(s.src, J("{'type':'local','size':9,'duration':'x'}new"));
        // An empty text clears the value but is no reason to reset the info: the size from the
        // constructor is still there.
        s.oFromString(QString());
        QCOMPARE(s.src, QString());
        QCOMPARE(s.info.size, qint64(7));
    }

    // Bytes that are not UTF-8 inside the info part are a JSON error, not a crash.
    void invalidUtf8()
    {
        LogCapture log;
        // 0xFF cannot occur anywhere in UTF-8, so the JSON parser has to refuse the part even
        // though its braces and quotes are in order.
        const auto s = MySrc_c<MySrcInfo_c>::fromUtf8("{\"type\":\"local\",\"p\":\"\xff\"}x");
        QCOMPARE(s.info.type, MySrcType_e::Undefined);
        // Only the end is compared, since the invalid byte has no exact QString form.
        QVERIFY(s.src.endsWith(u"}x"_s));
        QCOMPARE(log.lines(), QStringList{u"Global/Json解析错误"_s});
    }

    // In these rows the record itself is read successfully. A bad addInfos costs only its own
    // items and a log line, whereas a bad size or duration makes the whole info fail.
    void audioInfoFields_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QStringList>("addInfos");
        QTest::addColumn<QStringList>("logs");
        const QStringList none;
        const QStringList addInfosError{u"PlaylistStore/json['addInfos']解析失败"_s};
        QTest::addRow("all defaults") << J("{'type':'local'}") << int(MyAudioQuality_e::Undefined) << QStringList() << none;
        QTest::addRow("quality 40") << J("{'type':'local','quality':40}") << int(MyAudioQuality_e::Hifi) << QStringList() << none;
        // 15 lies between the codes 10 and 20. It is not rounded to a neighbour but becomes
        // Undefined, without a log line.
        QTest::addRow("quality 15") << J("{'type':'local','quality':15}") << int(MyAudioQuality_e::Undefined) << QStringList() << none;
        // addInfos is normally stored as a text that itself contains a JSON array, hence the
        // escaped quotes. The next row gives the array directly and must yield the same items.
        QTest::addRow("addInfos text") << J("{'type':'bili','addInfos':'[\\'3\\',\\'x\\']'}") << 0 << QStringList{"3", "x"} << none;
        QTest::addRow("addInfos array") << J("{'type':'bili','addInfos':['3','x']}") << 0 << QStringList{"3", "x"} << none;
        // A number is neither of the two accepted forms and is passed over in silence, while a
        // text that does not parse to a list is logged.
        QTest::addRow("addInfos number") << J("{'type':'bili','addInfos':5}") << 0 << QStringList() << none;
        QTest::addRow("addInfos bad text") << J("{'type':'bili','addInfos':'[oops'}") << 0 << QStringList() << addInfosError;
        QTest::addRow("addInfos not a list") << J("{'type':'bili','addInfos':'{\\'a\\':1}'}") << 0 << QStringList() << addInfosError;
        // Items are taken in order until the first one that is not a text: '1' is kept, 2 stops
        // the reading, and '3' is lost although it is valid.
        QTest::addRow("addInfos item not text") << J("{'type':'bili','addInfos':['1',2,'3']}") << 0 << QStringList{"1"} << addInfosError;
    }
    void audioInfoFields()
    {
        QFETCH(QString, json);
        QFETCH(int, quality);
        QFETCH(QStringList, addInfos);
        QFETCH(QStringList, logs);
        LogCapture log;
        SongAudioSrcInfo_c info;
        // Must hold for the rows with a log line as well: a bad addInfos does not count as a
        // failed read.
        QVERIFY(info.oFromJsonStr(json));
        QCOMPARE(int(info.quality), quality);
        QCOMPARE(info.addInfos, addInfos);
        QCOMPARE(log.lines(), logs);
    }

    void writing()
    {
        // Undefined info: the value alone.
        QCOMPARE(SongAudioSrc_c(u"{x}"_s).toString(), u"{x}"_s);
        // Reals stay reals, nulls are written, keys in their stored order.
        const SongVideoSrc_c v(u"v"_s, SongVideoSrcInfo_c{.type = MySrcType_e::Bili, .height = 1080, .fps = 30});
        QCOMPARE(v.toString(), J("{'type':'bili','size':null,'duration':null,'bitrate':null,'height':1080.0,'width':null,'fps':30.0,'add_biliPage':null}v"));
        SongAudioSrcInfo_c a{.type = MySrcType_e::Bili, .quality = MyAudioQuality_e::HQ};
        // setAddInfoItem replaces the list rather than extending it. After "1" and then "2", the
        // written text below holds only "2".
        QVERIFY(a.setAddInfoItem(u"1"_s));
        QVERIFY(a.setAddInfoItem(u"2"_s));
        // Unset audio numbers are written as -1, whereas the video record above writes null.
        // addInfos goes out as a text containing JSON, so its quotes are escaped once more.
        QCOMPARE(SongAudioSrc_c(u"BV1"_s, a).toString(),
                 J("{'type':'bili','size':-1,'duration':-1,'quality':20,'addInfos':'[\\'2\\']','hash_md5':null,'hash_sha1':null}BV1"));
        QCOMPARE(SongLyricSrc_c(u"1"_s, SongAppendLyricInfo_c{.type = MySrcType_e::MyId, .offset = 2}).toString(),
                 J("{'type':'myid','offset':2.0}1"));
    }

    // Equality compares fields; the hash is only a pre-check. Permuted addInfos items give the
    // same hash sum but are different references.
    void equality()
    {
        const SongAudioSrc_c a(u"BV1"_s, SongAudioSrcInfo_c{.type = MySrcType_e::Bili, .addInfos = {"1", "2"}});
        SongAudioSrc_c b = a;
        QCOMPARE(a, b);
        QCOMPARE(a.hashCode(), b.hashCode());
        // Only the order of the two items changes. The equal hash with unequal records shows why a
        // matching hash must still be followed by the comparison of the fields.
        b.info.addInfos = QStringList{"2", "1"};
        QCOMPARE(a.hashCode(), b.hashCode());
        QVERIFY(a != b);
        b = a;
        // An absent hash_md5 differs from a present one, so setting it on one side is enough to
        // end the equality.
        b.info.hash_md5 = u"00"_s;
        QVERIFY(a != b);
        // A NaN is not equal to itself under the ordinary comparison, so a plain == on the bit
        // rates would make a record differ from its own copy. The record equality has to treat two
        // NaN values as the same.
        const double nan = std::nan("");
        QCOMPARE(videoOf(nan, u"v"_s), videoOf(nan, u"v"_s));
    }

    // compareTo returns the distance between the codes and not just a sign: HQ is 20 and Standard
    // 10, which gives 10; Undefined is 0 and Upper 100, which gives -100.
    void qualityCompare_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("diff");
        QTest::addRow("HQ - Standard") << int(MyAudioQuality_e::HQ) << int(MyAudioQuality_e::Standard) << 10;
        QTest::addRow("Undefined - Upper") << int(MyAudioQuality_e::Undefined) << int(MyAudioQuality_e::Upper) << -100;
        QTest::addRow("SQ - SQ") << int(MyAudioQuality_e::SQ) << int(MyAudioQuality_e::SQ) << 0;
    }
    void qualityCompare()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, diff);
        QCOMPARE(MyAudioQuality_c::compareTo(MyAudioQuality_e(a), MyAudioQuality_e(b)), diff);
    }

    void qualityNamesAndCodes()
    {
        // Each level with its code and its name. Hifi is the one whose name differs from its
        // identifier: it is written as "hires".
        const QList<std::tuple<MyAudioQuality_e, int, QString>> table{
            {MyAudioQuality_e::Undefined, 0, u"undefined"_s}, {MyAudioQuality_e::Lower, 1, u"lower"_s},
            {MyAudioQuality_e::Standard, 10, u"standard"_s}, {MyAudioQuality_e::HQ, 20, u"hq"_s},
            {MyAudioQuality_e::SQ, 30, u"sq"_s}, {MyAudioQuality_e::Hifi, 40, u"hires"_s},
            {MyAudioQuality_e::Upper, 100, u"upper"_s}};
        // Checks the code in both directions, so no two levels may share one.
        for (const auto &[q, code, name] : table) {
            QCOMPARE(MyAudioQuality_c::toCode(q), code);
            QCOMPARE(MyAudioQuality_c::fromCode(code), q);
            QCOMPARE(MyAudioQuality_c::qualityToName(q), name);
        }
        // A code outside the table gives Undefined instead of an error.
        QCOMPARE(MyAudioQuality_c::fromCode(-1), MyAudioQuality_e::Undefined);
        QCOMPARE(MediaSrcLockCache_c::getAudioName(MyAudioQuality_c::qualityToName(MyAudioQuality_e::Hifi)), u"audio_hires"_s);
        // Without an argument the video name is "upper", so video has a single cache name here.
        QCOMPARE(MediaSrcLockCache_c::getVideoName(MyVideoQuality_c::qualityToName()), u"video_upper"_s);
        // Bit-rate rule: >= 1411 Hifi, > 320 SQ, > 128 HQ, else Standard.
        QCOMPARE(MyAudioQuality_c::fromBitrateKbps(1411), MyAudioQuality_e::Hifi);
        // The tests sit right on the limits. 1410 is one short of Hifi; 320 and 128 are not
        // greater than their limits and therefore fall to the level below, HQ and Standard.
        QCOMPARE(MyAudioQuality_c::fromBitrateKbps(1410), MyAudioQuality_e::SQ);
        QCOMPARE(MyAudioQuality_c::fromBitrateKbps(320), MyAudioQuality_e::HQ);
        QCOMPARE(MyAudioQuality_c::fromBitrateKbps(128), MyAudioQuality_e::Standard);
    }

    void switchAudioQuality_data()
    {
        using Q = MyAudioQuality_e;
        QTest::addColumn<QList<int>>("variants");
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("picked");   // index into variants
        // Codes 10, 20 and 20. The highest level occurs twice, so a row can show which of two
        // equal variants wins.
        const QList<int> shh{int(Q::Standard), int(Q::HQ), int(Q::HQ)};
        QTest::addRow("Upper: first of the highest") << shh << int(Q::Upper) << 1;
        QTest::addRow("Lower: the lowest") << shh << int(Q::Lower) << 0;
        QTest::addRow("Undefined: the first") << shh << int(Q::Undefined) << 0;
        QTest::addRow("HQ: first exact") << QList<int>{int(Q::Standard), int(Q::SQ), int(Q::HQ), int(Q::HQ)} << int(Q::HQ) << 2;
        // HQ (20) and Hifi (40) are both 10 away from SQ (30). The higher one is taken although it
        // comes second in the list.
        QTest::addRow("SQ: tie takes the higher") << QList<int>{int(Q::HQ), int(Q::Hifi)} << int(Q::SQ) << 1;
        // No variant reaches 40, and SQ at 30 is the closest, ahead of HQ at 20 and Standard at
        // 10.
        QTest::addRow("Hifi: nearest below") << QList<int>{int(Q::Standard), int(Q::SQ), int(Q::HQ)} << int(Q::Hifi) << 1;
        // By distance alone Undefined would win, being 10 away from Standard while Hifi is 30
        // away. Variants of unknown quality have to be set aside before distances are compared.
        QTest::addRow("Standard: unknown only as last resort") << QList<int>{int(Q::Undefined), int(Q::Hifi)} << int(Q::Standard) << 1;
        QTest::addRow("HQ: all unknown gives the first") << QList<int>{int(Q::Undefined), int(Q::Undefined)} << int(Q::HQ) << 0;
    }
    void switchAudioQuality()
    {
        QFETCH(QList<int>, variants);
        QFETCH(int, preference);
        QFETCH(int, picked);
        // The value of each source is its index in `variants`, so the result tells even two
        // sources of equal quality apart.
        QList<SongAudioSrc_c> list;
        for (qsizetype i = 0; i < variants.size(); ++i)
            list << audioOf(MyAudioQuality_e(variants[i]), QString::number(i));
        const auto r = MyAudioQuality_c::switchQuality(MyAudioQuality_e(preference), list);
        QVERIFY(r);
        QCOMPARE(r->src, QString::number(picked));
    }

    void switchEmptyAndVideo()
    {
        // Runs through each number from 0 to 100 and not just the named levels: with an empty list
        // there is nothing to pick, whatever the preference.
        for (int q = 0; q <= int(MyAudioQuality_e::Upper); ++q)
            QVERIFY(!MyAudioQuality_c::switchQuality(MyAudioQuality_e(q), {}));
        QVERIFY(!MyVideoQuality_c::switchQuality({}));
        // An unknown bit rate loses to 900 even when it comes first, and of the two equal rates
        // the earlier one, "b", is taken.
        QCOMPARE(MyVideoQuality_c::switchQuality({videoOf(std::nullopt, u"a"_s), videoOf(900, u"b"_s), videoOf(900, u"c"_s)})->src, u"b"_s);
        const double nan = std::nan("");
        // With NaN the order in the list decides: both 900 > NaN and NaN > 100 are false, so in
        // this check and the next the first source stays picked.
        QCOMPARE(MyVideoQuality_c::switchQuality({videoOf(nan, u"a"_s), videoOf(900, u"b"_s)})->src, u"a"_s);
        QCOMPARE(MyVideoQuality_c::switchQuality({videoOf(100, u"a"_s), videoOf(nan, u"b"_s)})->src, u"a"_s);
    }

    // WebDAV connection records: defaults, the wrong kind of value, the appinfo text, the log of
    // a text that is not a record (credentials masked), deep copies.
    void webdavRecord_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("written");   // toString of what was read
        // The complete record with its keys in written order; %1 takes the name. Numbers not given
        // are -1, except the two times, which are 0.
        const char *defaults = "{'id':-1,'uid':-1,'access':-1,'state':-1,'name':'%1','depict':'','link':'',"
                               "'username':'','passwd':'','selfSignedCertPEM':'','appinfo':'','created_time':0,'lasted_time':0}";
        QTest::addRow("name only") << J("{'name':'家'}").toUtf8() << true << J(defaults).arg(QStringLiteral("家")).toUtf8();
        QTest::addRow("nulls take the defaults") << J("{'id':null,'access':null,'link':null,'appinfo':null}").toUtf8() << true
                                                 << J(defaults).arg(QString()).toUtf8();
        // The appinfo text has an "x" after its object and so is not valid JSON by itself. It must
        // come back unchanged, which means it is carried as a text and not parsed and dumped
        // again.
        QTest::addRow("appinfo from the service is kept")
            << J("{'id':7,'access':200,'appinfo':'{\\'type\\':\\'myid\\'}x'}").toUtf8() << true
            << J("{'id':7,'uid':-1,'access':200,'state':-1,'name':'','depict':'','link':'','username':'','passwd':'',"
                 "'selfSignedCertPEM':'','appinfo':'{\\'type\\':\\'myid\\'}x','created_time':0,'lasted_time':0}").toUtf8();
        // One field of the wrong kind rejects the whole record. The row carries a password so that
        // the check for SECRET in the log message has something to find.
        QTest::addRow("id as text") << J("{'id':'7','passwd':'SECRET'}").toUtf8() << false << QByteArray();
        QTest::addRow("name as number") << J("{'name':5,'username':'me'}").toUtf8() << false << QByteArray();
        QTest::addRow("not an object") << J("[{'passwd':'SECRET'}]").toUtf8() << false << QByteArray();
        QTest::addRow("not JSON") << J("{'passwd':'SECRET',").toUtf8() << false << QByteArray();
    }
    void webdavRecord()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QFETCH(QByteArray, written);
        LogCapture log;
        const WebdavEntity_c w = WebdavEntity_c::fromJsonStr(QString::fromUtf8(text));
        if (!read) {
            // A refused text gives a default record, not one holding the fields that were read
            // before the error.
            QCOMPARE(w, WebdavEntity_c());
            QCOMPARE(log.lines(), QStringList{QStringLiteral("WebdavStore/json 解析错误")});
            // Taking the first entry is possible because the line above has just established that
            // there is exactly one.
            QVERIFY(!log.entries().first().msg.join(u' ').contains(QStringLiteral("SECRET")));
            return;
        }
        QCOMPARE(log.lines(), QStringList());
        QCOMPARE(w.toString().toUtf8(), written);
        QCOMPARE(WebdavEntity_c::fromJsonStr(w.toString()), w);
    }

    // A file reference: the inner text form, and the same type and path hashing alike.
    void webdavSrcInfo()
    {
        QCOMPARE(webdavInnerSrcText(12, QStringLiteral("/a b/歌.mp3")), J("{'type':'myid','path':'/a b/歌.mp3'}12"));
        // A default info has type Undefined and is written as nothing, which leaves the value
        // alone.
        WebdavSrcInfo_c blank;
        QCOMPARE(WebdavSrc_c(QStringLiteral("12"), blank).toString(), QStringLiteral("12"));
        const WebdavSrcInfo_c a{.type = MySrcType_e::MyId, .path = QStringLiteral("/x")}, b = a;
        QCOMPARE(a.hashCode(), b.hashCode());
        QVERIFY(a == b);
        // An unlisted type rejects the path along with it. The path must not be taken over while
        // the type is dropped.
        const WebdavSrc_c read = WebdavSrc_c::fromString(J("{'type':'nope','path':'/x'}12"));
        QCOMPARE(read.info.type, MySrcType_e::Undefined);   // refused: the whole text is the value
        QCOMPARE(read.src, J("{'type':'nope','path':'/x'}12"));
    }
};

// Creates a QCoreApplication only, so the tests run without a display. The moc file included after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMySrc)
#include "tst_mysrc.moc"
