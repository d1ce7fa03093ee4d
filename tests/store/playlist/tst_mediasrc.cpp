// Play addresses of network sources (PlaylistStore::mediaSrcToUrl) against the fake Bilibili and
// the fake service on 127.0.0.1, with the real stores over a temporary database: the cache and its
// deadlines, Bilibili videos, parts and audio songs, music-cloud files, and bad answers.
#include "FakeBili.h"
#include "MyAudioPlayer.h"
#include "MyBiliUrl_e.h"
#include "PlaylistTestSupport.h"
#include "PluginsStore.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;
using Resolution = std::pair<std::optional<SongSrcCacheValue_c>, bool>;
using json = nlohmann::ordered_json;

namespace {

// The type is assigned after construction, so the value a test asks for holds whatever the
// constructor made of the text. Tests use this both for sources to resolve and for streams placed
// in the cache by hand.
SongAudioSrc_c source(MySrcType_e type, const QString &value, const QStringList &addInfos = {})
{
    SongAudioSrc_c s(value);
    s.info.type = type;
    s.info.addInfos = addInfos;
    return s;
}

// A playurl answer of DASH audio streams of these bandwidths and, optionally, a video stream.
json dashAnswer(const QString &mediaBase, const QList<qint64> &bandwidths, const json &frameRate = "25.000",
                const QString &query = u"?deadline=1900000000"_s)
{
    // Streams keep the order of the bandwidths argument. dashQualities depends on that, because it
    // checks that the result comes back reversed.
    json audio = json::array();
    // The bandwidth is also part of the file name, so 132000 gives /media/a132000.m4s and each
    // stream has its own address. The query is added to audio addresses only, so a deadline found
    // in the result must come from an audio stream.
    for (qint64 b : bandwidths)
        audio.push_back({{"baseUrl", (mediaBase + u"/media/a"_s + QString::number(b) + u".m4s"_s + query).toStdString()},
                         {"bandwidth", b}});
    // The extra braces make an array holding one object. The frame rate is passed as json rather
    // than as a number, so that a case can put text in it that is not a rate at all.
    json video = json::array({{{"baseUrl", (mediaBase + u"/media/v.m4s"_s).toStdString()},
                               {"bandwidth", 800000},
                               {"height", 720},
                               {"width", 1280},
                               {"frameRate", frameRate}}});
    // Both lengths describe the same 200 seconds, one as 200000 ms and one as 200 s. Change them
    // together, since dashQualities checks the duration against the first figure and computes the
    // size with the second.
    return {{"code", 0}, {"data", {{"timelength", 200000}, {"dash", {{"duration", 200}, {"audio", audio}, {"video", video}}}}}};
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each test function.
// Every row therefore starts with a new FakeBili, and request counts such as playurls() cover that
// row alone.
class TestMediaSrc : public QObject {
    Q_OBJECT

    PlaylistRun m_run;
    // The registry gets a bare pointer to this object, while ownership stays here.
    std::unique_ptr<PluginsStore> m_plugins;
    std::unique_ptr<FakeBili> m_bili;

    // Waits for the asynchronous answer. The flag tells whether the source can be played; the
    // optional holds resolved streams. A true flag with an empty optional means that the source is
    // played as it stands, as for local files.
    Resolution resolve(const SongAudioSrc_c &s) { return dbWait(m_run.queue->mediaSrcToUrl(s)); }
    // Tells a cached answer from a new one: a resolution served from the cache leaves this number
    // unchanged.
    int playurls() const { return int(m_bili->api().requestsTo(u"/x/player/playurl"_s).size()); }
    // The handler captures the answer by copy, because it runs later, during resolve(), when the
    // caller's temporary is gone. Call this before resolving.
    void answerPlayurl(const json &answer)
    {
        m_bili->api().on("GET", u"/x/player/playurl"_s, [answer](const FakeRequest &) { return FakeReply::json(answer); });
    }

private slots:
    void init()
    {
        PlaylistRun::wipe();
        m_run.open(false);
        m_plugins = std::make_unique<PluginsStore>();
        MyStoreRegistry::put<PluginsStore>(m_plugins.get());
        m_bili = std::make_unique<FakeBili>();
        // The fake has to exist and export its environment before MyBiliUrl_e goes back to its
        // defaults, so keep these steps in this order.
        m_bili->exportEnvironment();
        MyBiliUrl_e::resetDefaults();
        // This setting is static and outlives a test. singleFiles switches it to BasicEngine, and
        // without this line the tests after it would run with that engine.
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
    }
    void cleanup()
    {
        // The run closes first, while the PluginsStore behind the registry's bare pointer still
        // exists.
        m_run.close();
        m_plugins.reset();
        m_bili.reset();
    }

    // The two rows sit on either side of the limit: a held answer needs more than 60 seconds of
    // life left to be reused.
    void cacheByDeadline_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<bool>("reused");
        QTest::addRow("61 s left") << qint64(61) << true;
        QTest::addRow("60 s left") << qint64(60) << false;
    }
    void cacheByDeadline()
    {
        QFETCH(qint64, left);
        QFETCH(bool, reused);
        const SongAudioSrc_c s = source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s);
        // This must match the key the queue builds, character for character, including the proxy
        // prefix. Otherwise the entry is not found and the 61 s row makes a request.
        const QString key = u"{'proxyBili':false}"_s + s.toString();
        // The held stream has an address that the fake does not hand out, so it serves as a
        // marker: seeing it in the result proves that the cache answered.
        SongSrcCacheValue_c held{QDateTime::currentSecsSinceEpoch() + left, {source(MySrcType_e::Bili, u"http://127.0.0.1:9/x"_s)}, {}};
        m_run.queue->songSrcCache.insert(key, held);
        const Resolution r = resolve(s);
        QVERIFY(r.second && r.first);
        // Reuse is checked from two sides: no request was sent, and the marker address came back.
        // The expired row needs one request and a different address.
        QCOMPARE(playurls(), reused ? 0 : 1);
        QCOMPARE(r.first->audio.constFirst().src == u"http://127.0.0.1:9/x"_s, reused);
    }

    void sourcesWithoutResolution_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("usable");
        QTest::addRow("local file") << int(MySrcType_e::Local) << u"/music/a.flac"_s << true;
        QTest::addRow("WebDAV file") << int(MySrcType_e::Webdav) << u"{\"type\":\"myId\",\"path\":\"/a.mp3\"}1"_s << true;
        QTest::addRow("plain link") << int(MySrcType_e::UrlLink) << u"http://127.0.0.1:9/a.mp3"_s << true;
        // Lengths 72 and 74 enclose 73, the length of the name that musicCloud resolves (32 + 1 +
        // 40 characters). They catch a length check that is off by one in either direction.
        QTest::addRow("MyId of 72") << int(MySrcType_e::MyId) << QString(72, u'a') << false;
        QTest::addRow("MyId of 74") << int(MySrcType_e::MyId) << QString(74, u'a') << false;
    }
    void sourcesWithoutResolution()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(bool, usable);
        const Resolution r = resolve(source(MySrcType_e(type), value));
        QCOMPARE(r.second, usable);
        QVERIFY(!r.first);
        // Nothing may be sent to either fake, and that includes the refused ids: they have to be
        // turned down before any request.
        QVERIFY(m_bili->seen.isEmpty());
        QVERIFY(m_run.svc->requests().isEmpty());
    }

    // Pages count from 1, so 0 and text fall back to the first part, cid 5001, just as a missing
    // page does. A cid of -1 marks the row that must fail.
    void biliParts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("addInfos");
        QTest::addColumn<qint64>("cid");
        QTest::addRow("no page: the first part") << u"BV1tH4y1a7Q3"_s << QStringList() << qint64(5001);
        QTest::addRow("page 0 counts as none") << u"BV1tH4y1a7Q3"_s << QStringList{u"0"_s} << qint64(5001);
        QTest::addRow("not a number counts as none") << u"BV1tH4y1a7Q3"_s << QStringList{u"x"_s} << qint64(5001);
        QTest::addRow("page 2") << u"BV1tH4y1a7Q3"_s << QStringList{u"2"_s} << qint64(5002);
        QTest::addRow("an AV id") << u"av1002"_s << QStringList{u"1"_s} << qint64(-1);
    }
    void biliParts()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, addInfos);
        QFETCH(qint64, cid);
        const Resolution r = resolve(source(MySrcType_e::Bili, value, addInfos));
        if (cid < 0) {   // av1002's BV id is not one the fake knows: the part list is refused
            QVERIFY(!r.second);
            // The request for the part list shows that the AV number was converted to a BV id
            // before anything was asked.
            QCOMPARE(m_bili->api().requestsTo(u"/x/player/pagelist"_s).constLast().query.queryItemValue(u"bvid"_s).left(2),
                     u"BV"_s);
            return;
        }
        QVERIFY(r.second && r.first);
        // The page number itself is not what selects the stream: it is looked up in the part list,
        // and the cid found there goes into the playurl request.
        QCOMPARE(m_bili->api().requestsTo(u"/x/player/playurl"_s).constLast().query.queryItemValue(u"cid"_s), QString::number(cid));
        QCOMPARE(m_bili->api().requestsTo(u"/x/player/playurl"_s).constLast().query.queryItemValue(u"fnval"_s), u"80"_s);
        const SongAudioSrc_c &a = r.first->audio.constFirst();
        QCOMPARE(a.info.type, MySrcType_e::Bili);
        // The page belongs to the requested source only and is not carried over to the resolved
        // stream.
        QVERIFY(a.info.addInfos.isEmpty());
        QCOMPARE(a.info.duration, 30000);
        QVERIFY(r.first->deadline > QDateTime::currentSecsSinceEpoch());
        // Neither signed nor with cookies, with the main-site headers.
        for (const FakeBili::Seen &seen : std::as_const(m_bili->seen)) {
            QVERIFY(seen.headersOk);
            QVERIFY(!seen.cookie);
            QVERIFY(!seen.request.query.hasQueryItem(u"w_rid"_s));
        }
        // Stored under its key, and reused.
        QCOMPARE(m_run.queue->songSrcCache.size(), 1);
        QVERIFY(resolve(source(MySrcType_e::Bili, value, addInfos)).first);
        QCOMPARE(playurls(), 1);
    }

    // A fault of 0 means a healthy fake. Those rows fail because of the value or page itself, the
    // others because playurl gives a bad answer, which yields one general message whatever the
    // kind of fault.
    void toasts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("addInfos");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("toast");
        QTest::addRow("empty value") << QString() << QStringList() << 0 << u"该歌曲的 AV/BV/AU 号为空"_s;
        QTest::addRow("no id") << u"hello"_s << QStringList() << 0 << u"该歌曲的 AV/BV/AU 号错误"_s;
        QTest::addRow("page 3 of two parts") << u"BV1dB4y1k7Zq"_s << QStringList{u"3"_s} << 0 << u"指定的第3首歌曲不存在"_s;
        QTest::addRow("HTML") << u"BV1tH4y1a7Q3"_s << QStringList() << int(FakeBiliFault::Html) << u"歌曲加载失败"_s;
        QTest::addRow("data null") << u"BV1tH4y1a7Q3"_s << QStringList() << int(FakeBiliFault::DataNull) << u"歌曲加载失败"_s;
        QTest::addRow("-352") << u"BV1tH4y1a7Q3"_s << QStringList() << int(FakeBiliFault::Code352) << u"歌曲加载失败"_s;
        QTest::addRow("-412") << u"BV1tH4y1a7Q3"_s << QStringList() << int(FakeBiliFault::Code412) << u"歌曲加载失败"_s;
    }
    void toasts()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, addInfos);
        QFETCH(int, fault);
        QFETCH(QString, toast);
        // The fault is tied to the playurl path only, so the part list still answers normally. The
        // value 0 must stay free of a real fault, since the log check below is skipped for it.
        m_bili->setFault(u"/x/player/playurl"_s, FakeBiliFault(fault));
        LogCapture log;
        const Resolution r = resolve(source(MySrcType_e::Bili, value, addInfos));
        QVERIFY(!r.second && !r.first);
        // value(0) returns an empty string when no toast was shown, so the row fails on the
        // comparison instead of reading past the end of the list.
        QCOMPARE(m_run.toasts.value(0), toast);
        if (fault != 0)
            QVERIFY(log.contains(u"mediaSrcToUrl error"_s));
        // A failure must not be cached, or the next play would repeat it without asking again.
        QVERIFY(m_run.queue->songSrcCache.isEmpty());
    }

    // Here the whole API host stops answering, unlike setFault, which spoils the reply of one
    // path. The user sees the same general message.
    void deadHost()
    {
        m_bili->api().setReachable(false);
        LogCapture log;
        const Resolution r = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(!r.second);
        QVERIFY(m_run.toasts.contains(u"歌曲加载失败"_s));
        QVERIFY(log.contains(u"mediaSrcToUrl error"_s));
    }

    void dashQualities()
    {
        answerPlayurl(dashAnswer(m_bili->media().base(), {132000, 330000, 1500000}));
        const Resolution r = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(r.second && r.first);
        QCOMPARE(r.first->audio.size(), 3);
        // From the last item to the first.
        QCOMPARE(r.first->audio[0].info.quality, MyAudioQuality_e::Hifi);
        QCOMPARE(r.first->audio[1].info.quality, MyAudioQuality_e::SQ);
        QCOMPARE(r.first->audio[2].info.quality, MyAudioQuality_e::HQ);
        // 132000 bits per second over 200 seconds, divided by 8, gives 3,300,000 bytes.
        QCOMPARE(r.first->audio[2].info.size, 132000 * 200 / 8);   // bandwidth × d ÷ 8
        QCOMPARE(r.first->audio[0].info.duration, 200000);
        // Read from the deadline parameter in the query that dashAnswer adds to the audio
        // addresses.
        QCOMPARE(r.first->deadline, 1900000000);
        QCOMPARE(r.first->video.size(), 1);
        // The frame rate arrives as the text "25.000" and has to be parsed into a number.
        QCOMPARE(r.first->video[0].info.fps, std::optional<double>(25.0));
        QCOMPARE(r.first->video[0].info.height, std::optional<double>(720));
    }

    // Each row spoils one field of an otherwise good answer. The whole answer is then refused,
    // with an error in the log but no toast, which differs from the failures in toasts().
    void unreadableAnswers_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("frame rate abc") << u"abc"_s;
        QTest::addRow("file: audio address") << u"file"_s;
        QTest::addRow("edl: audio address") << u"edl"_s;
        QTest::addRow("a bandwidth as text") << u"types"_s;
    }
    void unreadableAnswers()
    {
        QFETCH(QString, what);
        // Only the first row gets the bad frame rate. It sits in the video stream, so a faulty
        // video entry rejects the answer even though the audio is fine.
        json answer = dashAnswer(m_bili->media().base(), {132000}, what == u"abc"_s ? json("abc") : json("25"));
        if (what == u"file"_s)
            answer["data"]["dash"]["audio"][0]["baseUrl"] = "file:///etc/passwd";
        if (what == u"edl"_s)
            answer["data"]["dash"]["audio"][0]["baseUrl"] = "edl://%10%/etc/passwd";
        // The digits are right but the JSON type is a string, and it must be refused rather than
        // converted.
        if (what == u"types"_s)
            answer["data"]["dash"]["audio"][0]["bandwidth"] = "132000";
        answerPlayurl(answer);
        LogCapture log(MyLogLevel::Severe);
        const Resolution r = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(!r.second && !r.first);
        QVERIFY(log.contains(u"mediaSrcToUrl error"_s));
        QVERIFY(m_run.toasts.isEmpty());
        QVERIFY(m_run.queue->songSrcCache.isEmpty());
        QVERIFY(!log.contains(u"/etc/passwd?"_s));
    }

    void deadlineOfZero()
    {
        // The empty query removes the deadline parameter from the audio address. The answer still
        // resolves, with a deadline of 0.
        answerPlayurl(dashAnswer(m_bili->media().base(), {132000}, "25", QString()));
        const Resolution first = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(first.second && first.first);
        QCOMPARE(first.first->deadline, 0);
        // Stored, but never fresh: the next play resolves again.
        QVERIFY(resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s)).first);
        QCOMPARE(playurls(), 2);
    }

    void singleFiles()
    {
        // The older answer form with whole files in durl instead of dash. Only the first file has
        // a size and a deadline, so the second shows what missing values become.
        const json answer = {{"code", 0},
                             {"data",
                              {{"timelength", 100000},
                               {"durl",
                                json::array({{{"url", (m_bili->media().base() + u"/media/a.flv?deadline=1800000000"_s).toStdString()},
                                              {"size", 2000000}},
                                             {{"url", (m_bili->media().base() + u"/media/b.flv"_s).toStdString()}}})}}}};
        answerPlayurl(answer);
        const Resolution r = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(r.second && r.first);
        QCOMPARE(r.first->deadline, 1800000000);
        QCOMPARE(r.first->audio.size(), 2);
        QCOMPARE(r.first->audio[0].info.size, -1);                       // the last item first
        // The size is in bytes and the length is 100 s, from timelength: 16,000,000 bits / 1024 /
        // 100 = 156.25, which falls into HQ.
        QCOMPARE(r.first->audio[1].info.quality, MyAudioQuality_e::HQ);  // 2,000,000 × 8 / 1024 / 100 ≈ 156
        // With the second engine: nothing, no toast.
        m_run.queue->songSrcCache.clear();
        // The cache was emptied first because the same source has the same key, and the answer
        // held from the first half could be returned without the engine being considered.
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::BasicEngine;
        const Resolution basic = resolve(source(MySrcType_e::Bili, u"BV1tH4y1a7Q3"_s));
        QVERIFY(!basic.second && !basic.first);
        QVERIFY(m_run.toasts.isEmpty());
    }

    void audioSongs()
    {
        const Resolution r = resolve(source(MySrcType_e::Bili, u"AU123"_s));
        QVERIFY(r.second && r.first);
        // Audio songs are asked for on the www host, not the API host, and only the digits after
        // AU are sent.
        QCOMPARE(m_bili->www().requestsTo(u"/audio/music-service-c/web/url"_s).constLast().query.queryItemValue(u"sid"_s), u"123"_s);
        QCOMPARE(r.first->audio.size(), 1);
        QVERIFY(r.first->audio[0].src.startsWith(m_bili->media().base()));
        QCOMPARE(r.first->audio[0].info.duration, -1);
        // The deadline is counted from the current time, one hour ahead. The tolerance of 5
        // seconds covers the time between resolving and this check.
        QVERIFY(qAbs(r.first->deadline - (QDateTime::currentSecsSinceEpoch() + 3600)) <= 5);
    }

    void musicCloud_data()
    {
        QTest::addColumn<QString>("address");   // "" : the service refuses
        QTest::addColumn<qint64>("deadline");   // -1: unusable
        // The deadline is t plus 10800 seconds: 1700000000 + 10800 = 1700010800. A missing or
        // non-numeric t counts as 0, which leaves 10800. Deadlines long past still resolve,
        // because they decide about reuse and not about the address just fetched.
        QTest::addRow("t given") << u"http://127.0.0.1:9/cos/f?t=1700000000&sign=x"_s << qint64(1700010800);
        QTest::addRow("no t") << u"http://127.0.0.1:9/cos/f"_s << qint64(10800);
        QTest::addRow("t not a number") << u"https://127.0.0.1:9/cos/f?t=abc"_s << qint64(10800);
        QTest::addRow("a file: address") << u"file:///home/u/secret.mp3?t=1"_s << qint64(-1);
        QTest::addRow("refused") << QString() << qint64(-1);
    }
    void musicCloud()
    {
        QFETCH(QString, address);
        QFETCH(qint64, deadline);
        // An empty address stands for a refusal, code 4011. Otherwise the envelope has code 2000
        // and carries the address itself as its data.
        m_run.svc->on("GET", u"/api/proxy/cloud/download/geturl"_s, [address](const FakeRequest &) {
            return address.isEmpty() ? FakeReply::envelope(4011, {}) : FakeReply::envelope(2000, address.toStdString());
        });
        const QString name = QString(32, u'a') + u'_' + QString(40, u'b');
        const Resolution r = resolve(source(MySrcType_e::MyId, name));
        // Checked before the branch, since the service is asked in every row, including those
        // whose answer turns out to be unusable.
        QCOMPARE(m_run.svc->requestsTo(u"/api/proxy/cloud/download/geturl"_s).constLast().query.queryItemValue(u"name"_s), name);
        if (deadline < 0) {
            QVERIFY(!r.second && !r.first);
            if (address.isEmpty())
                QCOMPARE(m_run.toasts.value(0), u"读取文件失败"_s);
            QVERIFY(m_run.queue->songSrcCache.isEmpty());
            return;
        }
        QVERIFY(r.second && r.first);
        QCOMPARE(r.first->deadline, deadline);
        // The address must come through unchanged, with its whole query.
        QCOMPARE(r.first->audio.constFirst().src, address);
        QCOMPARE(r.first->audio.constFirst().info.type, MySrcType_e::MyId);
        QVERIFY(r.first->video.isEmpty());
    }

    // Calls the store directly, without the queue and its length check on MyId values, so the
    // store's own handling of an empty name is what gets tested.
    void emptyCloudNameSendsNothing()
    {
        QCOMPARE(dbWait(m_plugins->cloud_netGetFileUrl(QString())), std::nullopt);
        QVERIFY(m_run.svc->requests().isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMediaSrc)
#include "tst_mediasrc.moc"
