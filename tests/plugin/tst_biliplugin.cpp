// The Bilibili client over the fake Bilibili on 127.0.0.1: WBI signing, key and cookie refreshes
// on a fake clock, the readers against good and bad answers, the records they make, and where
// secrets go.
#include "BiliEntity.h"
#include "DbTestSupport.h"
#include "FakeBili.h"
#include "MyBiliPlugin.h"
#include "MyBiliUrl_e.h"
#include "MyNet_c.h"
#include "MyPopup.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using WbiParams = MyBiliPlugin_c::WbiParams;
using WbiValue = MyBiliPlugin_c::WbiValue;

namespace {

// The client is one shared instance, so keys, cookies and faults of its state outlive a test
// function; resetClient() is what separates the tests.
MyBiliPlugin_c &bili() { return MyBiliPlugin_c::_instance(); }

// Hashes the UTF-8 bytes and gives 32 lower-case hex digits, the form in which signing() expects
// w_rid.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Counts the requests one fake host got on exactly this route since the fake was made or its
// requests were cleared. navFallback() relies on "/nav" and "/x/web-interface/nav" being counted
// apart.
int countTo(const FakeService &host, const QString &route) { return int(host.requestsTo(route).size()); }

// The result of a task that ends within `limit`; nothing when it is still running then (a reader
// that does not stop).
template <typename T>
std::optional<T> waitUpTo(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    // Owned by this frame and by the coroutine together: if the wait gives up first, a task that
    // ends later still has a live place to write to.
    auto result = std::make_shared<std::optional<T>>();
    // The lambda captures nothing and takes the task and the result slot as parameters. Parameters
    // are kept in the coroutine's own frame, while captures would live in the lambda object, which
    // is gone once this function returns.
    auto body = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(running));
    };
    QCoro::Task<> runner = body(std::move(task), result);
    // qWaitFor runs the event loop while it polls, which the network replies need in order to
    // arrive; a blocking wait would leave the task where it is.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, int(limit.count())))
        return std::nullopt;
    return *result;
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function and each
// data row. A test sets up the fake's answers, runs a reader to its end with dbWait(), then checks
// the result, the requests the fake recorded and the toasts or log lines. Functions ending in
// _data supply the rows for the function of the same name.
class TestBiliPlugin : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBili> m_fake;
    // Texts of the toasts shown since init(), in order; a text appears once per showing, so tests
    // can count repeats.
    QStringList m_toasts;
    // The client's clock. The hook set in resetClient() reads this field at each call, so
    // assigning to it moves the client's time at once.
    QDateTime m_now;

    // Replaces the keys and cookies with empty ones, so the next signed request or search has to
    // fetch them again, and puts the clock back to real time. Tests also call it halfway, where a
    // value still held would keep the client from asking the fake again.
    void resetClient()
    {
        bili().wbi = _BiliWbi_c();
        bili().cookie = _BiliCookies_c();
        m_now = QDateTime::currentDateTime();
        MyBiliPlugin_c::now = [this] { return m_now; };
    }

private slots:
    void initTestCase()
    {
        // With both waits at zero, readers that fetch many pages, such as the favourites rows that
        // go on to the page limit, do not pause between requests.
        MyBiliPlugin_c::pageWaitShort = 0ms;
        MyBiliPlugin_c::pageWaitLong = 0ms;
        MyNet_c::plainOptions = {3000ms, 3000ms, 3000ms, 3};
        // Sends the HTTP client's toasts to MyPopup, where the connection below collects them;
        // deadHostGivesNothing() depends on this path.
        MyNet_c::to()->setToastHook(&MyPopup::showSWinToast);
        // The signal also comes for popups of other kinds, so the kind is checked before the text
        // is recorded.
        connect(MyPopup::instance(), &MyPopup::changed, this, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                m_toasts << MyPopup::instance()->text();
        });
    }

    // The order counts: the fake has to exist before it can export its environment, and the URL
    // defaults are reset after that so that they follow the fake of this test. The client is
    // emptied last.
    void init()
    {
        m_fake = std::make_unique<FakeBili>();
        m_fake->exportEnvironment();
        MyBiliUrl_e::resetDefaults();
        m_toasts.clear();
        resetClient();
    }

    // Destroying the fake also drops its faults, replaced routes and recorded requests, so none of
    // them reaches the next test or row.
    void cleanup() { m_fake.reset(); }

    // ---- signing --------------------------------------------------------------------------

    void signing_data()
    {
        // Each row gives the parameters in the order a caller might pass them and the query
        // expected before the signature is added. "wts" is given as a fixed number because
        // signQuery() takes the map as it is, which keeps the rows independent of the clock.
        QTest::addColumn<WbiParams>("params");
        QTest::addColumn<QString>("query");
        // The input is out of order on purpose. "page" is a prefix of "page_num" and so comes
        // before it, and "page_num" comes before "page_size" because n sorts before s.
        QTest::addRow("names in code order, shorter first")
            << WbiParams{{u"sort_reverse"_s, WbiValue(false)}, {u"page_size"_s, WbiValue(qint64(30))},
                         {u"season_id"_s, WbiValue(qint64(7))}, {u"page_num"_s, WbiValue(qint64(2))},
                         {u"mid"_s, WbiValue(qint64(42))}, {u"page"_s, WbiValue(qint64(1))}, {u"wts"_s, WbiValue(qint64(1700000000))}}
            << u"mid=42&page=1&page_num=2&page_size=30&season_id=7&sort_reverse=false&wts=1700000000"_s;
        QTest::addRow("a space is +") << WbiParams{{u"keyword"_s, WbiValue(u"a b"_s)}, {u"wts"_s, WbiValue(qint64(5))}}
                                      << u"keyword=a+b&wts=5"_s;
        // newRow() and not addRow(): addRow() treats its text as a printf format and would read
        // "%2A" as a conversion with a missing argument.
        QTest::newRow("an asterisk is %2A") << WbiParams{{u"keyword"_s, WbiValue(u"*"_s)}, {u"wts"_s, WbiValue(qint64(5))}}
                                            << u"keyword=%2A&wts=5"_s;
        // U+6B4C is E6 AD 8C in UTF-8, and each byte is escaped by itself with upper-case hex
        // digits. The case matters, since the escaped text is what gets hashed.
        QTest::addRow("a Chinese character is three bytes")
            << WbiParams{{u"keyword"_s, WbiValue(u"歌"_s)}, {u"wts"_s, WbiValue(qint64(5))}} << u"keyword=%E6%AD%8C&wts=5"_s;
        QTest::addRow("unreserved characters stay") << WbiParams{{u"k"_s, WbiValue(u"A-z.0_~"_s)}, {u"wts"_s, WbiValue(qint64(5))}}
                                                    << u"k=A-z.0_~&wts=5"_s;
        QTest::addRow("booleans are words") << WbiParams{{u"only_normal"_s, WbiValue(true)}, {u"wts"_s, WbiValue(qint64(5))}}
                                            << u"only_normal=true&wts=5"_s;
    }
    void signing()
    {
        QFETCH(WbiParams, params);
        QFETCH(QString, query);
        const QString mixin = m_fake->mixinKey();
        const QString signedQuery = MyBiliPlugin_c::signQuery(params, mixin);
        // The hash covers the sorted, escaped query with the mixin key directly behind it, with no
        // separator. w_rid is then added at the end and is not part of the hashed text.
        QCOMPARE(signedQuery, query + u"&w_rid="_s + md5(query + mixin));
    }

    void mixinKeyNeeds64Characters()
    {
        // Both calls work on their arguments alone and send nothing, so they do not add to the
        // request count checked at the end.
        QCOMPARE(MyBiliPlugin_c::mixinKeyOf(m_fake->imgKey, m_fake->subKey), std::optional<QString>(m_fake->mixinKey()));
        QCOMPARE(MyBiliPlugin_c::mixinKeyOf(m_fake->imgKey, m_fake->subKey.left(31)), std::nullopt);

        // Served so, the refresh fails, logs, and the next signed request asks again.
        m_fake->subKey = m_fake->subKey.left(20);
        LogCapture log(MyLogLevel::Severe);
        QVERIFY(!dbWait(bili().flushWbi()));
        QVERIFY(log.contains(u"flushWbi 失败"_s));
        QVERIFY(!bili().wbi.isAvailable());
        WbiParams params{{u"mid"_s, WbiValue(qint64(1))}};
        // A failed refresh must not count as one: encodeWbiQuery() finds no usable keys, asks
        // again and, given the same short key, returns nothing. That makes two requests, one from
        // flushWbi() and one from here.
        QCOMPARE(dbWait(bili().encodeWbiQuery(params)), std::nullopt);
        QCOMPARE(countTo(m_fake->api(), u"/x/web-interface/nav"_s), 2);
    }

    void signedQueryPassesTheSite()
    {
        WbiParams params{{u"keyword"_s, WbiValue(u"a b*歌"_s)}, {u"page"_s, WbiValue(qint64(1))}};
        // No flushWbi() comes first. init() left the client without keys, so encodeWbiQuery() has
        // to fetch them itself before it can sign.
        const std::optional<QString> query = dbWait(bili().encodeWbiQuery(params));
        QVERIFY(query);
        // checkSignature() returns a complaint, so an empty text means the query was accepted. The
        // keyword holds a space, an asterisk and a Chinese character, the three cases where a
        // different escaping would change the hash.
        QVERIFY2(FakeBili::checkSignature(*query, m_fake->mixinKey(), QDateTime::currentSecsSinceEpoch()).isEmpty(),
                 qPrintable(*query));
        // "wts" went into the caller's map.
        QCOMPARE(params.last().first, u"wts"_s);
        // Keys of different folder depth each come from their own file name.
        QCOMPARE(bili().wbi.imgKey, m_fake->imgKey);
        QCOMPARE(bili().wbi.subKey, m_fake->subKey);
    }

    // ---- key refresh on a fake clock ------------------------------------------------------

    void keyRefreshByDate()
    {
        // Counts the key requests so far. Each step below moves the clock, calls flushWbi() and
        // sees whether the count grew; the client is never reset in between, as the date it holds
        // is what is being tested.
        const auto navs = [this] { return countTo(m_fake->api(), u"/x/web-interface/nav"_s); };
        m_now = QDateTime(QDate(2024, 3, 13), QTime(9, 0));
        QVERIFY(dbWait(bili().flushWbi()));
        QCOMPARE(navs(), 1);
        // Almost 15 hours after the first fetch the keys still hold.
        m_now = QDateTime(QDate(2024, 3, 13), QTime(23, 59));   // same day
        QVERIFY(dbWait(bili().flushWbi()));
        QCOMPARE(navs(), 1);
        // Only two minutes after the previous call, yet the keys are fetched again: what counts is
        // the calendar date and not the time that has passed.
        m_now = QDateTime(QDate(2024, 3, 14), QTime(0, 1));     // next day
        QVERIFY(dbWait(bili().flushWbi()));
        QCOMPARE(navs(), 2);
        // A comparison of the day number alone would take 14 April for 14 March and keep the old
        // keys.
        m_now = QDateTime(QDate(2024, 4, 14), QTime(8, 0));     // the same day of a later month
        QVERIFY(dbWait(bili().flushWbi()));
        QCOMPARE(navs(), 3);
    }

    void navFallback()
    {
        // nav with "data" null: "/nav" is asked and its keys serve.
        m_fake->setFault(u"/x/web-interface/nav"_s, FakeBiliFault::DataNull);
        QVERIFY(dbWait(bili().flushWbi()));
        QCOMPARE(countTo(m_fake->api(), u"/nav"_s), 1);
        // Both refused: no keys, the old date kept.
        resetClient();
        // resetClient() does not touch the fake, so the fault on the first route still holds and
        // now both routes fail.
        m_fake->setFault(u"/nav"_s, FakeBiliFault::Html);
        QVERIFY(!dbWait(bili().flushWbi()));
        // The date stays invalid, as it was after the reset, so the next call tries again instead
        // of taking this day as done.
        QVERIFY(!bili().wbi.flushDate.isValid());
    }

    // ---- cookies --------------------------------------------------------------------------

    void setCookieLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        // Milliseconds since the epoch in UTC. An empty name in a row means the whole line must be
        // refused, and its expiry is then not looked at.
        QTest::addColumn<qint64>("expires");   // -1: none
        QTest::addRow("Expires") << QByteArray("a=1; path=/; Expires=Wed, 21 Oct 2037 07:28:00 GMT") << u"a"_s
                                 << QDateTime(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC).toMSecsSinceEpoch();
        QTest::addRow("Max-Age is not read") << QByteArray("b=2; Max-Age=3600") << u"b"_s << qint64(-1);
        // The attribute name is in lower case here and follows Max-Age, so this row also shows
        // that neither its case nor its place matters.
        QTest::addRow("both: Expires") << QByteArray("c=3; Max-Age=10; expires=Thu, 01 Jan 2037 00:00:00 GMT") << u"c"_s
                                       << QDateTime(QDate(2037, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        QTest::addRow("no name") << QByteArray("=x") << QString() << qint64(-1);
    }
    void setCookieLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(qint64, expires);
        const auto parsed = _BiliCookies_c::parseSetCookie(line);
        if (name.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(QString::fromUtf8(parsed->first.name()), name);
        // A cookie without an expiry gives an empty optional, which is turned into the -1 used in
        // the rows.
        QCOMPARE(parsed->second.value_or(-1), expires);
    }

    void cookieRefresh()
    {
        // The first call has nothing held and so fetches the home page. Its cookies are then
        // joined with "; " into the text of one Cookie header.
        QVERIFY(dbWait(bili().cookie.flushCookies()));
        QCOMPARE(bili().cookie.getString(),
                 std::optional<QString>(u"buvid3="_s + m_fake->cookieBuvid + u"; b_nut="_s + m_fake->cookieNut));
        QVERIFY(bili().cookie.isAvailable());
        // Valid: no second request; "/" was asked with no preset headers.
        QVERIFY(dbWait(bili().cookie.flushCookies()));
        QCOMPARE(countTo(m_fake->www(), u"/"_s), 1);
        QVERIFY(m_fake->www().requestsTo(u"/"_s).first().header("Referer").isEmpty());

        // A home page without Set-Cookie: true, nothing held, the expiry as it was.
        resetClient();
        m_fake->www().on("GET", u"/"_s, FakeReply::text("<html></html>"));
        QVERIFY(dbWait(bili().cookie.flushCookies()));
        QCOMPARE(bili().cookie.getString(), std::nullopt);
        QCOMPARE(bili().cookie.expiresAt, 0);
        // A failing home page: false.
        m_fake->www().on("GET", u"/"_s, FakeReply::text("busy", "text/plain", 503));
        QVERIFY(!dbWait(bili().cookie.flushCookies()));
    }

    // ---- readers --------------------------------------------------------------------------

    void videoInfo_data()
    {
        // The fault is carried as an int and turned back into the enum in videoInfo(). Each kind
        // of bad answer has to end the same way, as an empty optional and not as an exception or a
        // half-filled record.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("read");
        QTest::addRow("good") << int(FakeBiliFault::None) << true;
        QTest::addRow("HTML") << int(FakeBiliFault::Html) << false;
        QTest::addRow("data null") << int(FakeBiliFault::DataNull) << false;
        QTest::addRow("-352") << int(FakeBiliFault::Code352) << false;
        QTest::addRow("-412") << int(FakeBiliFault::Code412) << false;
        QTest::addRow("wrong types") << int(FakeBiliFault::WrongTypes) << false;
        QTest::addRow("status 500") << int(FakeBiliFault::Status500) << false;
    }
    void videoInfo()
    {
        QFETCH(int, fault);
        QFETCH(bool, read);
        m_fake->setFault(u"/x/web-interface/view"_s, FakeBiliFault(fault));
        const auto video = dbWait(bili().getBiliVideoInfo(u"BV1tH4y1a7Q3"_s));
        QCOMPARE(video.has_value(), read);
        if (!read)
            return;
        QCOMPARE(video->title, u"三段的歌曲合集"_s);
        QCOMPARE(video->own, u"测试UP主"_s);
        QCOMPARE(video->pages.size(), 3);
        // Durations and times of a video record are in milliseconds, so a part of 30 seconds is
        // 30000.
        QCOMPARE(video->pages[1].duration, 30000);
        QCOMPARE(video->duration, 90000);
        QCOMPARE(video->created_time, 1700000000000);   // milliseconds
        QCOMPARE(video->cover.info.type, MySrcType_e::Bili);
    }

    void deadHostGivesNothing()
    {
        // Only the api host goes down. The home page still answers, so the search does not fail
        // for want of cookies.
        m_fake->api().setReachable(false);
        QCOMPARE(dbWait(bili().getBiliVideoInfo(u"BV1tH4y1a7Q3"_s)), std::nullopt);
        QCOMPARE(dbWait(bili().searchType(u"x"_s)), std::nullopt);
        QVERIFY(!m_toasts.isEmpty());   // the HTTP client's failure toast
    }

    void viewWithSeason()
    {
        m_fake->videos[0].seasonEpisodes = 5;
        const auto video = dbWait(bili().getBiliVideoInfo(u"BV1tH4y1a7Q3"_s));
        QVERIFY(video && video->season);
        QCOMPARE(video->season->videos.size(), 5);
        QCOMPARE(video->season->videos[0].created_time, 1600000000000);
        const QList<BiliVideoInfoEntity_c> list = video->getList();
        // The three parts of the video come first, at 0 to 2, and the five episodes of its season
        // follow, at 3 to 7.
        QCOMPARE(list.size(), 8);
        QCOMPARE(list[0].title, u"第一段 低音"_s);
        // An entry made from a part carries that part as its first page, so the part number,
        // counted from 1, is still known.
        QCOMPARE(list[2].pages.constFirst().page, 3);
        // A part without a first frame takes the video's cover; one with it keeps its own.
        QCOMPARE(list[1].cover, video->cover);
        QVERIFY(!video->pages[0].cover.src.isEmpty());
        QCOMPARE(list[3].title, u"合集第1集"_s);
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Picks the branch in records(); a text other than the three named there falls to the last
        // branch, the one for the episode.
        QTest::addColumn<QString>("check");
        QTest::addRow("no pic") << QByteArray(R"({"bvid":"BV1","title":"t"})") << u"cover Undefined"_s;
        // A season that is null is treated like one that is absent and does not make the record
        // fail.
        QTest::addRow("no pages, no season") << QByteArray(R"({"bvid":"BV1","ugc_season":null})") << u"empty"_s;
        // The second episode has a text where "arc" should be an object, so it alone is left out.
        // The first stays, without parts, and its ctime of 5 seconds becomes 5000.
        QTest::addRow("episode without page") << QByteArray(
            R"({"bvid":"BV1","ugc_season":{"id":1,"sections":[{"episodes":[{"bvid":"BV2","arc":{"ctime":5}},{"bvid":"BV3","arc":"x"}]}]}})")
                                              << u"one episode, no parts"_s;
        // A wrong type in the video's own fields makes the whole record throw, unlike a wrong
        // episode, which is only dropped.
        QTest::addRow("duration as text") << QByteArray(R"({"bvid":"BV1","duration":"100"})") << u"throws"_s;
    }
    void records()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, check);
        // Parsed before the exception check, so that only fromJson() can be the source of the
        // expected BiliJsonError.
        const ordered_json j = ordered_json::parse(json.toStdString());
        if (check == u"throws"_s) {
            QVERIFY_THROWS_EXCEPTION(BiliJsonError, BiliVideoInfoEntity_c::fromJson(j));
            return;
        }
        const BiliVideoInfoEntity_c v = BiliVideoInfoEntity_c::fromJson(j);
        if (check == u"cover Undefined"_s) {
            QCOMPARE(v.cover.info.type, MySrcType_e::Undefined);
            QVERIFY(v.cover.src.isEmpty());
        } else if (check == u"empty"_s) {
            QVERIFY(!v.season);
            QVERIFY(v.pages.isEmpty());
            // A video with neither parts nor a season gives an empty list; it does not list
            // itself.
            QVERIFY(v.getList().isEmpty());
        } else {
            QVERIFY(v.season);
            QCOMPARE(v.season->videos.size(), 1);
            QVERIFY(v.season->videos[0].pages.isEmpty());
            QCOMPARE(v.season->videos[0].created_time, 5000);
        }
    }

    void songsOfVideosAndParts()
    {
        const auto video = dbWait(bili().getBiliVideoInfo(u"BV1tH4y1a7Q3"_s));
        QVERIFY(video);
        const SongEntity_c whole = video->toSong();
        QCOMPARE(whole.audio.constFirst().src, u"BV1tH4y1a7Q3"_s);
        // The part to play travels as text in addInfos, counted from 1: the whole video stands for
        // part 1, and pages[1] below gives "2".
        QCOMPARE(whole.audio.constFirst().info.addInfos, QStringList{u"1"_s});
        QCOMPARE(whole.type, 200);
        QCOMPARE(whole.info.created_time, std::optional<qint64>(1700000000000));
        QCOMPARE(whole.info.lasted_time, std::nullopt);
        // With true as the second argument the song also gets lasted_time, here the video's
        // creation time; the song of the whole video above has none.
        const SongEntity_c part = video->partToSong(video->pages[1], true);
        QCOMPARE(part.name, u"第二段 中音"_s);
        QCOMPARE(part.audio.constFirst().info.addInfos, QStringList{u"2"_s});
        QCOMPARE(part.audio.constFirst().info.duration, 30000);
        QCOMPARE(part.icon.src, video->cover.src);   // no first frame of its own
        QCOMPARE(part.info.lasted_time, std::optional<qint64>(1700000000000));
    }

    void audioInfo()
    {
        // The id is accepted with "AU", with "au" or bare. The site is sent the number alone,
        // which the sid checks show for the first two calls.
        QVERIFY(dbWait(bili().getBiliAudioInfo(u"AU123"_s)));
        QCOMPARE(m_fake->www().requests().last().query.queryItemValue(u"sid"_s), u"123"_s);
        QVERIFY(dbWait(bili().getBiliAudioInfo(u"123"_s)));
        QCOMPARE(m_fake->www().requests().last().query.queryItemValue(u"sid"_s), u"123"_s);
        const auto song = dbWait(bili().getBiliAudioInfo(u"au123"_s));
        QVERIFY(song);
        // Not the unit of the video records, which hold milliseconds; code that handles both must
        // convert.
        QCOMPARE(song->duration, 30);           // seconds, as the site gives them
        QCOMPARE(song->passtime, 1700000000);
    }

    void search()
    {
        const auto found = dbWait(bili().searchType(u"Bili 歌曲"_s));
        QVERIFY(found);
        QCOMPARE(found->size(), 3);
        QCOMPARE(found->at(0).title, u"三段的歌曲合集"_s);   // highlight tags gone, words kept
        // "//host/…" takes the answering host's scheme: plain http here, loadable from the fake.
        QCOMPARE(found->at(0).cover.src, m_fake->media().url(u"/media/cover.png"_s));
        QCOMPARE(found->at(0).duration, 90000);
        QCOMPARE(found->at(0).created_time, 1700000000000);
        QVERIFY(found->at(0).pages.isEmpty());
        const FakeRequest r = m_fake->api().requestsTo(u"/x/web-interface/search/type"_s).constLast();
        QCOMPARE(r.query.queryItemValue(u"search_type"_s), u"video"_s);
        // The fake checks the signature of what it receives, so this covers the query as it was
        // sent and not only as it was built.
        QCOMPARE(m_fake->seen.constLast().sig, u"ok"_s);

        // Refused without the home page's cookies, and with -412: nothing.
        resetClient();
        m_fake->setFault(u"/x/web-interface/search/type"_s, FakeBiliFault::Code412);
        QCOMPARE(dbWait(bili().searchType(u"x"_s)), std::nullopt);
        resetClient();
        m_fake->clearFaults();
        // Fetching this page counts as a success although it sets no cookie, so the search does go
        // out and is refused by the site. The faults were cleared first, so the refusal cannot
        // come from -412.
        m_fake->www().on("GET", u"/"_s, FakeReply::text("<html></html>"));
        QCOMPARE(dbWait(bili().searchType(u"x"_s)), std::nullopt);
        // The home page failing: no search request at all.
        resetClient();
        m_fake->www().on("GET", u"/"_s, FakeReply::text("busy", "text/plain", 500));
        // The searches above are in the record too; without this the count of zero could not hold.
        m_fake->api().clearRequests();
        QCOMPARE(dbWait(bili().searchType(u"x"_s)), std::nullopt);
        QCOMPARE(countTo(m_fake->api(), u"/x/web-interface/search/type"_s), 0);
    }

    void searchDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        // 1 × 3600 + 2 × 60 + 3 = 3723 seconds, given in milliseconds.
        QTest::addRow("h:m:s") << u"1:02:03"_s << qint64(3723000);
        QTest::addRow("m:s") << u"3:25"_s << qint64(205000);
        QTest::addRow("empty") << QString() << qint64(0);
        // The unreadable part counts as zero but keeps its place: 1 × 3600 + 0 × 60 + 5 = 3605
        // seconds. Skipping it altogether would give 1:05, that is 65 seconds.
        QTest::addRow("a bad part moves on") << u"1:x:05"_s << qint64(3605000);
    }
    void searchDurations()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QCOMPARE(MyBiliPlugin_c::parseSearchDuration(text), ms);
    }

    void searchItemWithWrongTypeIsLeftOut()
    {
        // Two items, the second with a number as its bvid. One bad item must cost only itself and
        // a log line, not the whole result.
        m_fake->api().on("GET", u"/x/web-interface/search/type"_s, [](const FakeRequest &) {
            // The address is written with escaped slashes: the meta-object compiler reads "//" in a
            // raw string as a comment.
            return FakeReply::json(ordered_json::parse(
                R"({"code":0,"data":{"result":[{"bvid":"BV1a","title":"ok","pic":"https:\/\/x/a.jpg"},{"bvid":7,"title":"bad"}]}})"));
        });
        LogCapture log;
        const auto found = dbWait(bili().searchType(u"x"_s));
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->at(0).cover.src, u"https://x/a.jpg"_s);   // a cover with a scheme stays
        QVERIFY(log.contains(u"Bilibili item skipped"_s));
    }

    void uploaderReaders()
    {
        const auto up = dbWait(bili().getBiliUpInfo(42));
        QVERIFY(up);
        QCOMPARE(up->name, u"测试UP主"_s);
        const auto folders = dbWait(bili().getBiliUpFolderlist(42));
        QVERIFY(folders);
        QCOMPARE(folders->size(), 3);
        // The list opens with a series. The entry after it has the id 801, which is read as a
        // season further down.
        QCOMPARE(folders->at(0).type, BiliUpFolderType_e::Series);
        QCOMPARE(folders->at(1).id, 801);

        const auto season = dbWait(bili().getBiliUpFolderSeasonVideoContent(*up, 801));
        QVERIFY(season);
        QCOMPARE(season->size(), 5);
        QCOMPARE(season->at(0).created_time, 1700000000000);
        QCOMPARE(season->at(0).own, u"测试UP主"_s);
        QCOMPARE(season->at(0).pages.size(), 1);
        const auto series = dbWait(bili().getBiliUpFolderSeriesVodeoContent(*up, 700));
        QVERIFY(series);
        QCOMPARE(series->size(), 5);

        // One upload more than ten pages of 30 hold. The reader stops after ten requests with 300
        // videos, and the last one is left out.
        m_fake->uploads = 301;
        const auto uploads = dbWait(bili().getBiliUpCreatedVideos(42));
        QVERIFY(uploads);
        QCOMPARE(uploads->size(), 300);
        QCOMPARE(countTo(m_fake->api(), u"/x/space/wbi/arc/search"_s), 10);
        QCOMPARE(uploads->at(0).created_time, 1700000000000);
    }

    void endlessTotals()
    {
        const BiliUpInfoEntity_c up{42, u"UP"_s};
        // A total that never comes true: the loop ends at the page that adds nothing.
        m_fake->seasonTotal = 1000;
        m_fake->seasonServed = 40;
        const auto season = dbWait(bili().getBiliUpFolderSeasonVideoContent(up, 801));
        QVERIFY(season);
        QCOMPARE(season->size(), 40);
        QCOMPARE(countTo(m_fake->api(), u"/x/polymer/space/seasons_archives_list"_s), 3);
        // Pages that keep adding stop after ⌈total ÷ 30⌉ pages.
        m_fake->seasonTotal = 45;
        m_fake->seasonServed = 1000;
        m_fake->api().clearRequests();
        const auto series = dbWait(bili().getBiliUpFolderSeriesVodeoContent(up, 700));
        QVERIFY(series);
        QCOMPARE(series->size(), 60);
        QCOMPARE(countTo(m_fake->api(), u"/x/series/archives"_s), 2);
        // The collection list with a total above what it lists.
        m_fake->api().on("GET", u"/x/polymer/space/seasons_series_list"_s, [](const FakeRequest &) {
            return FakeReply::json(ordered_json::parse(
                R"({"code":0,"data":{"items_lists":{"page":{"total":500},"seasons_list":[{"meta":{"season_id":1}}],"series_list":[]}}})"));
        });
        m_fake->api().clearRequests();
        const auto folders = dbWait(bili().getBiliUpFolderlist(42));
        QVERIFY(folders);
        QCOMPARE(folders->size(), 1);
        QCOMPARE(countTo(m_fake->api(), u"/x/polymer/space/seasons_series_list"_s), 2);
    }

    void signingFailsOnALaterPage()
    {
        const BiliUpInfoEntity_c up{42, u"UP"_s};
        // Sixty videos make two pages of 30, so there is a second page that needs signing.
        m_fake->seasonTotal = 60;
        m_fake->seasonServed = 60;
        // The keys break after the first page: the nav answers without keys from then on.
        m_fake->api().on("GET", u"/x/polymer/space/seasons_archives_list"_s, [this](const FakeRequest &r) {
            m_fake->setFault(u"/x/web-interface/nav"_s, FakeBiliFault::DataNull);
            m_fake->setFault(u"/nav"_s, FakeBiliFault::DataNull);
            // Clearing the date forces a refresh before page 2 is signed. With the date kept, the
            // keys from page 1 would serve for the rest of the day and the faults just set would
            // go unnoticed.
            bili().wbi.flushDate = QDate();
            const int page = r.query.queryItemValue(u"page_num"_s).toInt();
            ordered_json list = ordered_json::array();
            for (int i = 0; i < 30; ++i)
                list.push_back({{"bvid", "BV" + std::to_string(page * 100 + i)}});
            return FakeReply::json({{"code", 0}, {"data", {{"page", {{"total", 60}}}, {"archives", list}}}});
        });
        // The season reader gives up everything when a later page cannot be signed: the 30 videos
        // already read are not returned.
        QCOMPARE(dbWait(bili().getBiliUpFolderSeasonVideoContent(up, 801)), std::nullopt);
        // The series reader keeps what it read.
        m_fake->clearFaults();
        // Drops the keys and the date left over from the first half, so that page 1 of the series
        // can be signed with newly fetched keys.
        resetClient();
        m_fake->api().on("GET", u"/x/series/archives"_s, [this](const FakeRequest &) {
            m_fake->setFault(u"/x/web-interface/nav"_s, FakeBiliFault::DataNull);
            m_fake->setFault(u"/nav"_s, FakeBiliFault::DataNull);
            bili().wbi.flushDate = QDate();
            ordered_json list = ordered_json::array();
            for (int i = 0; i < 30; ++i)
                list.push_back({{"bvid", "BV" + std::to_string(i)}});
            return FakeReply::json({{"code", 0}, {"data", {{"page", {{"total", 60}}}, {"archives", list}}}});
        });
        const auto series = dbWait(bili().getBiliUpFolderSeriesVodeoContent(up, 700));
        QVERIFY(series);
        QCOMPARE(series->size(), 30);
    }

    void favourites()
    {
        const auto folders = dbWait(bili().getBiliUserStarListInfo(u"42"_s));
        QVERIFY(folders);
        QCOMPARE(folders->size(), 2);
        const auto folder = dbWait(bili().getBiliStarListInfo(u"900"_s));
        QVERIFY(folder);
        QCOMPARE(folder->mediaCount, 41);
        QCOMPARE(folder->intro, u"简介"_s);

        // 41 videos are pages of 20, 20 and 1. With page 2 failing the reader shows one toast,
        // goes on to page 3 and returns 20 + 1 = 21.
        m_fake->favFailingPages = {2};
        const auto videos = dbWait(bili().getBiliStarlistVideo(*folder));
        QVERIFY(videos);
        QCOMPARE(countTo(m_fake->api(), u"/x/v3/fav/resource/list"_s), 3);
        QCOMPARE(videos->size(), 21);   // pages 1 and 3
        QCOMPARE(m_toasts.count(u"拉取失败"_s), 1);
        QCOMPARE(videos->at(0).pages.constFirst().duration, videos->at(0).duration);

        m_fake->api().clearRequests();
        // A folder that claims no videos gives an empty list, which is a result, and not the empty
        // optional that stands for failure. No request is needed for it.
        QCOMPARE(dbWait(bili().getBiliStarlistVideo(BiliStarFolderEntity_c{900, 0, u"empty"_s, {}})),
                 std::optional<QList<BiliVideoInfoEntity_c>>(QList<BiliVideoInfoEntity_c>()));
        QCOMPARE(countTo(m_fake->api(), u"/x/v3/fav/resource/list"_s), 0);

        // A count larger than the list reads what is there.
        m_fake->api().on("GET", u"/x/v3/fav/folder/created/list-all"_s, [](const FakeRequest &) {
            return FakeReply::json(ordered_json::parse(R"({"code":0,"data":{"count":9,"list":[{"id":1,"title":"a"}]}})"));
        });
        const auto few = dbWait(bili().getBiliUserStarListInfo(u"42"_s));
        QVERIFY(few);
        QCOMPARE(few->size(), 1);
    }

    // A folder whose media_count is not what its pages hold: the reading ends at a page that adds
    // nothing new (empty, or the videos of an earlier page again, as a site that ignores the page
    // number answers), after a second failed page in a row, or at the page limit. A video that
    // comes again on a later page is read once.
    void favouritesEnd_data()
    {
        // claimed is the folder's stated count and served what the fake really holds, with -1 for
        // as many as claimed. failing lists page numbers. repeatAfter is the page that all later
        // pages repeat, 0 for none, and overlap is how many videos early a page starts. The last
        // three columns are the expected outcome.
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("served");
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<int>("repeatAfter");
        QTest::addColumn<int>("overlap");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("failedToasts");
        constexpr int huge = 100'000'000;
        const int limit = int(MyBiliPlugin_c::starPageLimit);
        // Pages of 20, 20 and 1, then an empty fourth one that ends the reading. A short page
        // alone does not end it.
        QTest::addRow("claims 100 million, holds 41") << huge << 41 << QList<int>() << 0 << 0 << 4 << 41 << 0;
        QTest::addRow("claims 45, holds 40") << 45 << 40 << QList<int>() << 0 << 0 << 3 << 40 << 0;
        // Every page is full and new, so only the page limit stops the reader. The limit is taken
        // from the client, and the row follows if it changes.
        QTest::addRow("claims and holds 100 million") << huge << -1 << QList<int>() << 0 << 0 << limit << limit * 20 << 0;
        QTest::addRow("every page failing") << huge << -1 << QList<int>{1, 2, 3, 4} << 0 << 0 << 2 << 0 << 2;
        // Pages 1 and 2 give 40 videos, then 3 and 4 fail in a row. Page 5 is marked as failing
        // too but is never asked for.
        QTest::addRow("failing from page 3") << huge << -1 << QList<int>{3, 4, 5} << 0 << 0 << 4 << 40 << 2;
        // Two failures that do not end the reading: page 3 succeeds between them, so the count of
        // failures in a row starts again. Pages 1, 3 and 5 give the 60 videos.
        QTest::addRow("one failed page between good ones") << 100 << -1 << QList<int>{2, 4} << 0 << 0 << 5 << 60 << 2;
        QTest::addRow("page 1 again and again") << huge << -1 << QList<int>() << 1 << 0 << 2 << 20 << 0;
        QTest::addRow("page 3 again and again") << huge << -1 << QList<int>() << 3 << 0 << 4 << 60 << 0;
        // 20 + 20 + 5 videos, then the part-full page 3 again. Its five videos are known already,
        // so the fourth request adds nothing and is the last.
        QTest::addRow("its last page, part full, again") << huge << 45 << QList<int>() << 3 << 0 << 4 << 45 << 0;
        // Page 3 fails and page 4 brings page 2 again. The failure is forgiven, but a page with
        // nothing new still ends the reading, so there is one toast.
        QTest::addRow("a failed page, then page 2 again") << huge << -1 << QList<int>{3} << 2 << 0 << 4 << 40 << 1;
        // Some videos of page 1 come again on page 2. They are counted once, so the result is the
        // folder's 41, and a page that is only partly new does not end the reading.
        QTest::addRow("page 2 starting 5 early") << 41 << -1 << QList<int>() << 0 << 5 << 3 << 41 << 0;
    }
    void favouritesEnd()
    {
        QFETCH(int, claimed);
        QFETCH(int, served);
        QFETCH(QList<int>, failing);
        QFETCH(int, repeatAfter);
        QFETCH(int, overlap);
        QFETCH(int, requests);
        QFETCH(int, videos);
        QFETCH(int, failedToasts);
        m_fake->favMediaCount = claimed;
        m_fake->favServed = served;
        m_fake->favFailingPages = QSet<int>(failing.cbegin(), failing.cend());
        m_fake->favRepeatAfter = repeatAfter;
        m_fake->favOverlap = overlap;
        // Bounded by waitUpTo() so that a reader that does not stop is reported as a failure. The
        // result is an optional within an optional: the outer one says whether the reading ended
        // in time, the inner one whether the reader gave a list.
        const auto read = waitUpTo(bili().getBiliStarlistVideo(BiliStarFolderEntity_c{900, claimed, u"big"_s, {}}), 120s);
        QVERIFY2(read, "the reading did not end");
        QVERIFY(*read);
        QCOMPARE(countTo(m_fake->api(), u"/x/v3/fav/resource/list"_s), requests);
        QCOMPARE((*read)->size(), videos);
        QCOMPARE(m_toasts.count(u"拉取失败"_s), failedToasts);
        // Each video once, in the order the pages gave them (the fake numbers them upwards).
        for (qsizetype i = 1; i < (*read)->size(); ++i)
            QVERIFY2((*read)->at(i - 1).bvid < (*read)->at(i).bvid, qPrintable((*read)->at(i).bvid));
    }

    // The ids are checked before anything is sent, so the api host must not even see a key
    // request.
    void negativeIdsSendNothing()
    {
        QCOMPARE(dbWait(bili().getBiliUpInfo(-1)), std::nullopt);
        QCOMPARE(dbWait(bili().getBiliUpFolderlist(-1)), std::nullopt);
        QCOMPARE(dbWait(bili().getBiliUpFolderSeasonVideoContent(BiliUpInfoEntity_c{-1, {}}, 1)), std::nullopt);
        QCOMPARE(dbWait(bili().getBiliUpFolderSeriesVodeoContent(BiliUpInfoEntity_c{1, {}}, -1)), std::nullopt);
        QCOMPARE(dbWait(bili().getBiliUpCreatedVideos(-5)), std::nullopt);
        // The count of 5 matters: with 0 the reader would answer with an empty list, as
        // favourites() shows, and the id would not be what decides.
        QCOMPARE(dbWait(bili().getBiliStarlistVideo(BiliStarFolderEntity_c{-1, 5, {}, {}})), std::nullopt);
        QVERIFY(m_fake->api().requests().isEmpty());
    }

    // ---- where secrets go -----------------------------------------------------------------

    void secrets()
    {
        // A token for the app's own service is set on the shared HTTP client, so that the loop
        // below can show that it does not travel to any Bilibili host.
        MyNet_c::to()->setJwtUser(u"service-token"_s);
        LogCapture log(MyLogLevel::Config);
        QVERIFY(dbWait(bili().searchType(u"x"_s)));
        QVERIFY(dbWait(bili().getBiliVideoInfo(u"BV1tH4y1a7Q3"_s)));
        QVERIFY(dbWait(bili().getBiliUpInfo(42)));
        // Goes through everything the three calls caused, so the home page, key, video and
        // uploader requests are checked as well as the search itself.
        for (const FakeBili::Seen &seen : std::as_const(m_fake->seen)) {
            QVERIFY2(!seen.request.hasHeader("JwtUser"), qPrintable(seen.request.route));
            const bool search = seen.host == u"api"_s && seen.request.route == u"/x/web-interface/search/type"_s;
            // Compared both ways: the search must carry the cookie, and every other request must
            // go without it.
            QCOMPARE(seen.cookie, search);
        }
        // A redirect to another origin drops the cookie.
        m_fake->space().on("GET", u"/moved"_s, FakeReply::json({{"code", 0}, {"data", {{"result", ordered_json::array()}}}}));
        m_fake->api().on("GET", u"/x/web-interface/search/type"_s, FakeReply::redirect(m_fake->space().url(u"/moved"_s)));
        QVERIFY(dbWait(bili().searchType(u"x"_s)));
        QVERIFY(!m_fake->space().requestsTo(u"/moved"_s).constLast().hasHeader("Cookie"));
        // A failing search is logged with its headers, the cookie's value masked.
        m_fake->api().on("GET", u"/x/web-interface/search/type"_s, FakeReply::text("busy", "text/plain", 500));
        QCOMPARE(dbWait(bili().searchType(u"x"_s)), std::nullopt);
        // The header's name has to be in the log while the cookie's value must not be. The capture
        // began before the first search, so the second check covers the whole test and not just
        // the failing call.
        QVERIFY(log.contains(u"Cookie"_s));
        QVERIFY(!log.contains(m_fake->cookieBuvid));
        // The HTTP client is shared by all tests, so the token is taken off again here.
        MyNet_c::to()->signOut_todo();
    }
};

// Runs the tests with a QCoreApplication: there is an event loop for the network and the
// coroutines, but no display is needed.
QTEST_GUILESS_MAIN(TestBiliPlugin)
#include "tst_biliplugin.moc"
