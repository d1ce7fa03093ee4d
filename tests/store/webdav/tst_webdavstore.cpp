// The WebDAV store against the fake connection service (credentials enciphered by a test key),
// a real database in the temporary documents folder, and a real Apache for its clients and share
// files (tests/support/with-webdav.sh).
#include "DataBaseStore.h"
#include "FakeKeyStore.h"
#include "FakeService.h"
#include "FakeWebdavService.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MySecretBox.h"
#include "MyUrl_e.h"
#include "SettingStore.h"
#include "UserStore.h"
#include "WebdavBottomSheet.h"
#include "WebdavFolderListCtrl.h"
#include "WebdavStore.h"
#include "WebdavTestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every log entry written while it lives, as "prefix message".
class LogLines {
public:
    // The listener captures this object, so an instance has to stay where it was built until its
    // destructor runs. Of the listener's arguments only the message is stored, so counts and
    // searches never see the level or the other string.
    LogLines()
    {
        m_id = MyLogger::addListener([this](MyLogLevel, const QString &, const QString &message, qint64, qint64) {
            m_lines << message;
        });
    }
    // Unregisters before the members go; a listener left behind would append to a destroyed list
    // at the next log entry.
    ~LogLines() { MyLogger::removeListener(m_id); }
    QString all() const { return m_lines.join(u'\n'); }
    // Counts entries, not occurrences: a message that holds the part twice adds one. Tests compare
    // the result with exact numbers, so an instance is created just before the call whose entries
    // matter.
    int count(const QString &part) const
    {
        return int(std::count_if(m_lines.begin(), m_lines.end(), [&](const QString &l) { return l.contains(part); }));
    }

private:
    int m_id;
    QStringList m_lines;
};

// Keeps the order of the list, so comparing the result with an expected list checks the order of
// the connections as well as their names.
QStringList names(const QList<WebdavEntity_c> &list)
{
    QStringList out;
    for (const WebdavEntity_c &w : list)
        out << w.name;
    return out;
}

} // namespace

// One service, one database and one set of stores serve all the tests, so a test that changes
// shared state (the key file variable, a route's handler, the offline setting) affects those after
// it. init() resets the toasts, recorded requests, reachability and the store's cache before each
// row, but not handlers set with svc.on(). The user behind the token is 7, which is why
// connections added with uid 7 are the ones the store can see.
class TestWebdavStore : public QObject {
    Q_OBJECT

    FakeService svc;
    // Built in initTestCase with a pointer to svc. Being declared after svc, it is destroyed
    // before it, so that pointer stays valid for the fake's whole life.
    std::unique_ptr<FakeWebdavService> fake;
    // Filled by the toast hook installed in initTestCase and emptied by init(), so a row finds
    // just the toasts raised since it began.
    QStringList toasts;
    // The three store pointers come from the registry in initTestCase and stay null when that
    // function skips.
    WebdavStore *store = nullptr;
    UserStore *user = nullptr;
    SettingStore *setting = nullptr;

private slots:
    // A skip here makes Qt Test skip all the test functions. Otherwise the order counts: the
    // database is opened and the service addresses are set before the stores are registered, and
    // the secret box has its key before the sign-in, whose list fetch writes to the cache.
    void initTestCase()
    {
        if (env("TESSELO_WEBDAV_HTTP").isEmpty())
            QSKIP("needs with-webdav.sh (apache2)");
        openDatabase();
        // Prefix and referer end in a slash while the origin has none, as an origin is scheme,
        // host and port without a path.
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = u"127.0.0.1:%1"_s.arg(svc.port());
        MyNet_c::serviceOptions = {2000ms, 2000ms, 2000ms, 3};
        MyNet_c::to()->setToastHook([this](const QString &text) { toasts << text; });
        // Maps a token to a user id. "t7" gives 7 and anything else gives no user, so the sign-in
        // below has to use exactly this token.
        fake = std::make_unique<FakeWebdavService>(&svc, [](const QString &token) -> std::optional<qint64> {
            if (token == u"t7"_s)
                return 7;
            return std::nullopt;
        });
        // The path of the fake's key is handed over through the environment. Tests that need
        // deciphering to fail blank this variable and put the path back right after the call.
        qputenv("TESSELO_WEBDAV_KEY_FILE", fake->keyFile().toUtf8());
        // The fake key store goes in before waitKey(), so the key waited for comes from it. Cached
        // credentials are sealed, so without a ready key the cache tests could not hold.
        MySecretBox::to()->setKeyStore(std::make_shared<FakeKeyStore>());
        QVERIFY(QCoro::waitFor(MySecretBox::to()->waitKey()));
        MyStoreRegistry::put(new GlobalStore());
        setting = MyStoreRegistry::put(new SettingStore());
        user = MyStoreRegistry::put(new UserStore());
        store = MyStoreRegistry::put(new WebdavStore());
        store->onInit();
        QCoro::waitFor(user->signIn_todo(u"t7"_s));
        // The sign-in's own fetch of the list (detached) is written before any row seeds the cache.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(GlobalStore::settingValue(WebdavStore::rowListMy)).has_value()
                                     && !store->isCachingList(),
                                 20000);
    }

    // Runs even when initTestCase skipped. In that case openDatabase() was never reached, and the
    // registry check keeps onClose() from being called on a store that does not exist.
    void cleanupTestCase()
    {
        if (MyStoreRegistry::has<DataBaseStore>())
            GlobalStore::database_s()->onClose();
    }

    // Qt Test calls this before each data row, not just once per function. Reachability is
    // switched back on here because several rows take the service down and leave it so.
    void init()
    {
        toasts.clear();
        svc.clearRequests();
        svc.setReachable(true);
        store->clearCache();
    }

    // list_my by plan and answer. The cache row holds ["cached"] before each row.
    void listByPlanAndReply_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<QString>("reply");   // "2000", "[]", "-1", "5000", "not a list"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("shown");
        const int cache = int(MyLoadPlain_e::OnlyCache), net = int(MyLoadPlain_e::OnlyNet), both = int(MyLoadPlain_e::NetOrCache);
        // The three lists name the place a result came from: "before" is the list already in
        // memory, left untouched, "cached" is the database row, and the two served names come from
        // the service.
        const QStringList before{u"before"_s}, cached{u"cached"_s}, served{u"甲"_s, u"乙"_s};
        QTest::addRow("cache") << cache << "2000" << true << cached;
        QTest::addRow("net, 2000") << net << "2000" << true << served;
        QTest::addRow("net, empty list empties the list") << net << "[]" << true << QStringList();
        QTest::addRow("net, unreachable") << net << "-1" << false << before;
        QTest::addRow("net, 5000") << net << "5000" << false << before;
        QTest::addRow("net, not a list") << net << "not a list" << false << before;
        QTest::addRow("net or cache, 2000") << both << "2000" << true << served;
        QTest::addRow("net or cache, unreachable: the cache") << both << "-1" << true << cached;
        // Differs from the row above in that the service did answer. The cache stands in for a
        // service that cannot be reached, not for one that refuses, so the call fails and the list
        // in memory stays.
        QTest::addRow("net or cache, 5000: no cache") << both << "5000" << false << before;
        QTest::addRow("net or cache, empty list: no cache") << both << "[]" << true << QStringList();
    }
    // Puts a different name in each possible source (database row, memory, service), runs one load
    // and reads from the resulting names which source won. For the row "net or cache, unreachable"
    // the load returns true and the list changes from "before" to "cached".
    void listByPlanAndReply()
    {
        QFETCH(int, plan);
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(QStringList, shown);
        WebdavEntity_c cachedOne;
        cachedOne.id = 1;
        cachedOne.name = u"cached"_s;
        QTRY_VERIFY_WITH_TIMEOUT(!store->isCachingList(), 10000);   // an earlier row's list is written
        // Seeded only after the wait above: a write still under way from an earlier row could land
        // after this one and replace "cached".
        QCoro::waitFor(GlobalStore::setSettingValue(WebdavStore::rowListMy, dumpJson(WebdavEntity_c::listToJson({cachedOne}))));
        WebdavEntity_c beforeOne;
        beforeOne.name = u"before"_s;
        store->set_list_my({beforeOne});

        fake->connections.clear();
        // The third connection belongs to user 8 and must not show up. For the reply "[]" no
        // branch applies: the connections were just cleared, so the service's normal handler
        // answers with an empty array.
        if (reply == u"2000"_s) {
            fake->add({.uid = 7, .name = u"甲"_s, .link = u"http://a/"_s, .username = u"u"_s, .passwd = u"p"_s});
            fake->add({.uid = 7, .name = u"乙"_s});
            fake->add({.uid = 8, .name = u"someone else's"_s});
        }
        if (reply == u"-1"_s)
            svc.setReachable(false);
        else if (reply == u"5000"_s)
            svc.on("GET", u"/api/webdav/get/create/webdav"_s, FakeReply::envelope(5000, nullptr));
        else if (reply == u"not a list"_s)
            svc.on("GET", u"/api/webdav/get/create/webdav"_s, FakeReply::envelope(2000, nlohmann::ordered_json{{"a", 1}}));
        QCOMPARE(QCoro::waitFor(store->load_createListInfo(MyLoadPlain_e(plan))), ok);
        QCOMPARE(names(store->list_my()), shown);
        // The cache-only plan is left out because it does not ask the service, so the refusal
        // never reaches it.
        if (reply == u"5000"_s && plan != int(MyLoadPlain_e::OnlyCache))
            QVERIFY(toasts.contains(u"加载创建的连接失败"_s));
        // A list the service gave is cached (credentials never in clear).
        if (ok && plan != int(MyLoadPlain_e::OnlyCache) && reply != u"-1"_s) {
            // The cache is written after the load has returned, hence the polling. An empty result
            // is recognised by "[]" in the row, any other by its first name. Unreachable rows are
            // excluded since their success came from the cache itself.
            QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(GlobalStore::settingValue(WebdavStore::rowListMy)).value_or(QString()).contains(
                                         shown.isEmpty() ? u"[]"_s : shown.first()),
                                     10000);
        }
        // Whatever happened, the service's overrides go for the next row.
        svc.on("GET", u"/api/webdav/get/create/webdav"_s, [this](const FakeRequest &r) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            QList<qint64> ids = fake->connections.keys();
            std::sort(ids.begin(), ids.end());
            if (r.header("JwtUser") == "t7")
                for (const qint64 id : ids)
                    if (const auto &c = fake->connections[id]; c.uid == 7 && !c.deleted)
                        list.push_back(fake->toJson(c, true));
            return FakeReply::envelope(2000, list);
        });
    }

    // One connection by id: deciphered credentials, the cache when the service is down, none for
    // a deleted or locked connection, and the fields that do not decipher.
    void itemByReply_data()
    {
        // The last column is the exact number of decipher errors expected in the log. A single bad
        // field gives 1 and leaves the others readable; without a key it is 3, matching link,
        // username and passwd.
        QTest::addColumn<QString>("reply");   // "2000", "-1", "4012", "4014", "bad hex", "no key"
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("rsaErrors");
        const QString link = u"http://127.0.0.1:1/dav/"_s, pass = u"密 码:1"_s;
        QTest::addRow("2000") << "2000" << true << link << pass << "" << 0;
        QTest::addRow("unreachable: the cached row, opened") << "-1" << true << link << pass << "" << 0;
        QTest::addRow("4012") << "4012" << false << "" << "" << "该连接已被删除" << 0;
        QTest::addRow("4014") << "4014" << false << "" << "" << "该连接已被锁定" << 0;
        QTest::addRow("bad hex: left as received") << "bad hex" << true << link << "zz-not-hex" << "" << 1;
        // The asterisk marks fields expected as cipher text. That text is made at run time and
        // cannot be written in the table, so the test checks its length instead.
        QTest::addRow("no key: every field as received") << "no key" << true << "*" << "*" << "" << 3;
    }
    // Loads the same connection twice. The first load succeeds and fills the cached row; the
    // second runs under the row's condition, so its result shows whether the cache was used,
    // ignored or kept. Key file and route handler are restored straight after the second load,
    // before the comparisons, since a failing comparison returns at once and would leave them
    // changed for later rows.
    void itemByReply()
    {
        QFETCH(QString, reply);
        QFETCH(bool, found);
        QFETCH(QString, link);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        QFETCH(int, rsaErrors);
        fake->connections.clear();
        const qint64 id = fake->add({.uid = 7, .name = u"连接"_s, .link = u"http://127.0.0.1:1/dav/"_s, .username = u"me"_s,
                                     .passwd = u"密 码:1"_s});
        // A first fetch fills the cache row.
        QVERIFY(QCoro::waitFor(store->load_webdavItem(id)).has_value());
        // The row is written some time after the load returns. No row, a row without data and
        // empty data all count as not written yet, so the loop goes on until there is text to
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!QCoro::waitFor(GlobalStore::database_s()->webdav->gets(id)).value(0).value_or(WebdavEntityDB())
                                      .info.data.value_or(QString()).isEmpty(),
                                 10000);
        // Kept to compare with the row after a refused load. The poll above has just seen this
        // value present, which the two dereferences rely on.
        const QString cachedRow = *QCoro::waitFor(GlobalStore::database_s()->webdav->gets(id)).value(0)->info.data;
        QVERIFY2(!cachedRow.contains(u"密 码"_s), qPrintable(cachedRow));
        QVERIFY2(cachedRow.contains(MySecretBox::sealedPrefix.toString()), qPrintable(cachedRow));   // sealed there

        if (reply == u"-1"_s)
            svc.setReachable(false);
        else if (reply == u"4012"_s)
            fake->connections[id].deleted = true;
        else if (reply == u"4014"_s)
            fake->connections[id].locked = true;
        else if (reply == u"bad hex"_s)
            svc.on("GET", u"/api/webdav/get/webdav"_s, [&](const FakeRequest &) {
                nlohmann::ordered_json j = fake->toJson(fake->connections[id], true);
                j["passwd"] = "zz-not-hex";
                return FakeReply::envelope(2000, j);
            });
        else if (reply == u"no key"_s)
            qputenv("TESSELO_WEBDAV_KEY_FILE", "");
        // Created after the first load, so the error count below belongs to the second load alone.
        LogLines log;
        const std::optional<WebdavEntity_c> w = QCoro::waitFor(store->load_webdavItem(id));
        qputenv("TESSELO_WEBDAV_KEY_FILE", fake->keyFile().toUtf8());
        svc.on("GET", u"/api/webdav/get/webdav"_s, [this](const FakeRequest &r) {
            // An unknown id gives 4011, a deleted connection 4012 and a locked one 4014. Deleted
            // is tested first, so a connection that is both reports 4012.
            const auto it = fake->connections.constFind(r.query.queryItemValue(u"id"_s).toLongLong());
            if (it == fake->connections.cend())
                return FakeReply::envelope(4011, nullptr);
            if (it->deleted || it->locked)
                return FakeReply::envelope(it->deleted ? 4012 : 4014, nullptr);
            return FakeReply::envelope(2000, fake->toJson(*it, true));
        });
        QCOMPARE(w.has_value(), found);
        if (!toast.isEmpty())
            QVERIFY2(toasts.contains(toast), qPrintable(toasts.join(u", "_s)));
        QCOMPARE(log.count(u"RSA解密错误"_s), rsaErrors);
        // The text searched for is the start of the plain password. It must stay out of the log in
        // the failing rows as well as in the successful ones.
        QVERIFY2(!log.all().contains(u"密 码"_s), qPrintable(log.all()));
        if (!found) {
            // The cached row stays as it was.
            QCOMPARE(*QCoro::waitFor(GlobalStore::database_s()->webdav->gets(id)).value(0)->info.data, cachedRow);
            return;
        }
        QCOMPARE(w->name, u"连接"_s);
        if (link == u"*"_s) {
            // 512 hex digits are 256 bytes, one RSA block of a 2048-bit key, so this length shows
            // that the fields came through undeciphered.
            QVERIFY(w->link.size() == 512 && w->passwd.size() == 512);   // the service's hex
            return;
        }
        QCOMPARE(w->link, link);
        if (reply == u"-1"_s) {
            // The cached row's credentials open with the key.
            QCOMPARE(w->passwd, password);
            QCOMPARE(w->username, u"me"_s);
            return;
        }
        QCOMPARE(w->passwd, password);
        if (reply == u"2000"_s)
            QCOMPARE(w->username, u"me"_s);
    }

    // What the edit page is filled with: the service's record deciphered, or nothing at all,
    // never cipher text or a cached row's credentials.
    void recordToEdit_data()
    {
        QTest::addColumn<QString>("reply");   // "2000", "no key", "-1"
        QTest::addColumn<QString>("popup");
        QTest::addRow("deciphered") << "2000" << "";
        QTest::addRow("no key: not edited") << "no key" << "连接信息解密失败，无法修改";
        QTest::addRow("unreachable: not the cached row") << "-1" << "";
    }
    // Fills the cached row first, so that in the unreachable row there is something the call could
    // wrongly return. Unlike load_webdavItem, load_webdavItemToEdit must give nothing there, and
    // nothing when the key is missing, or cipher text or old credentials could be saved back from
    // the edit page.
    void recordToEdit()
    {
        QFETCH(QString, reply);
        QFETCH(QString, popup);
        fake->connections.clear();
        const qint64 id = fake->add({.uid = 7, .name = u"连接"_s, .link = u"http://127.0.0.1:1/dav/"_s, .username = u"me"_s,
                                     .passwd = u"密 码:1"_s});
        QVERIFY(QCoro::waitFor(store->load_webdavItem(id)).has_value());   // a cached row
        QStringList popups;
        // Context object for the connection below. It is declared after popups and so destroyed
        // before it, which ends the connection while the list the lambda writes to still exists.
        QObject watching;
        connect(MyPopup::instance(), &MyPopup::changed, &watching, [&popups] {
            // The signal covers other kinds of popup too; just the texts of toasts are collected.
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                popups << MyPopup::instance()->text();
        });
        if (reply == u"no key"_s)
            qputenv("TESSELO_WEBDAV_KEY_FILE", "");
        else if (reply == u"-1"_s)
            svc.setReachable(false);
        const std::optional<WebdavEntity_c> w = QCoro::waitFor(store->load_webdavItemToEdit(id));
        // Restored before the first comparison, so that a failure does not leave later tests
        // without a key.
        qputenv("TESSELO_WEBDAV_KEY_FILE", fake->keyFile().toUtf8());
        QCOMPARE(w.has_value(), reply == u"2000"_s);
        if (w) {
            QCOMPARE(w->link, u"http://127.0.0.1:1/dav/"_s);
            QCOMPARE(w->username, u"me"_s);
            QVERIFY(w->passwd == u"密 码:1"_s);
        }
        // The unreachable row has no expected text, so it checks the missing result and says
        // nothing about popups.
        if (!popup.isEmpty())
            QVERIFY2(popups.contains(popup), qPrintable(popups.join(u", "_s)));
    }

    // An empty password stays empty; a block whose plain bytes are not UTF-8 gives replacement
    // characters.
    void emptyAndMalformedFields()
    {
        fake->connections.clear();
        const qint64 id = fake->add({.uid = 7, .name = u"n"_s});
        svc.on("GET", u"/api/webdav/get/webdav"_s, [&](const FakeRequest &) {
            nlohmann::ordered_json j = fake->toJson(fake->connections[id], false);
            // The bytes FF and FE cannot occur in UTF-8. Each becomes one U+FFFD, so two
            // replacement characters follow the slash in the expected link.
            j["link"] = fake->encipher(QByteArray("http://h/\xff\xfe")).toStdString();
            return FakeReply::envelope(2000, j);
        });
        LogLines log;
        const std::optional<WebdavEntity_c> w = QCoro::waitFor(store->load_webdavItem(id));
        QVERIFY(w);
        QCOMPARE(w->link, u"http://h/\uFFFD\uFFFD"_s);
        QCOMPARE(w->passwd, QString());
        QCOMPARE(log.count(u"RSA解密错误"_s), 0);
    }

    // The service calls of the pages, and what the logs keep of them.
    void posts()
    {
        fake->connections.clear();
        WebdavEntity_c w;
        w.access = 200;
        w.state = 200;
        // The space and the characters & = ? would split or change a form or query value. They
        // have to arrive unchanged in the request body.
        w.name = u"新 连接&=?"_s;
        w.link = u"http://127.0.0.1:1/dav"_s;
        w.username = u"me"_s;
        w.passwd = u"SECRET pass&=1"_s;
        QVERIFY(QCoro::waitFor(store->post_addCreate(w)));
        QCOMPARE(fake->connections.size(), 1);
        // Taking the first entry is enough, as the size check above has shown there is exactly
        // one.
        const FakeWebdavService::Connection added = fake->connections.begin().value();
        QCOMPARE(added.name, w.name);
        QCOMPARE(added.passwd, w.passwd);
        QCOMPARE(svc.requestsTo(u"/api/webdav/add/create/webdav"_s).value(0).header("Content-Type"), QByteArray("application/json"));

        // The id is assigned by the service and is copied into the local record here, so that the
        // rename and the removal address the stored connection.
        w.id = added.id;
        w.name = u"改名"_s;
        QVERIFY(QCoro::waitFor(store->post_setWebdav(w)));
        QCOMPARE(fake->connections[w.id].name, u"改名"_s);
        QVERIFY(QCoro::waitFor(store->load_createListInfo(MyLoadPlain_e::OnlyNet)));
        QCOMPARE(names(store->list_my()), QStringList{u"改名"_s});

        // A refused post: its toast, and the password never reaches a log.
        LogLines log;
        svc.on("POST", u"/api/webdav/add/create/webdav"_s, FakeReply::envelope(5000, nullptr));
        // The record still carries the SECRET password, so the failed request is one whose log
        // entry could expose it. The check that a failure was logged keeps the search below from
        // passing on an empty log.
        QVERIFY(!QCoro::waitFor(store->post_addCreate(w)));
        QVERIFY(toasts.contains(u"添加连接失败"_s));
        QVERIFY(log.count(u"网络请求失败"_s) > 0);
        QVERIFY2(!log.all().contains(u"SECRET"_s), qPrintable(log.all()));

        QVERIFY(QCoro::waitFor(store->post_removeCreate(w)));
        QVERIFY(QCoro::waitFor(store->load_createListInfo(MyLoadPlain_e::OnlyNet)));
        QVERIFY(store->list_my().isEmpty());
        WebdavEntity_c other;
        // No connection has this id, so the service refuses and the store has to return false with
        // its own toast.
        other.id = 12345;
        QVERIFY(!QCoro::waitFor(store->post_removeCreate(other)));
        QVERIFY(toasts.contains(u"没有权限删除该连接"_s));
    }

    // Sign-in hooks: the cache at once, the service after; sign-out empties the list only.
    void signInAndOut_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("asksService");
        QTest::addRow("start-up, offline start") << true << false;
        QTest::addRow("start-up, online") << false << true;
    }
    // Proves by counting whether the sign-in hook asked the service. Online, the hook makes the
    // one request. Offline, the test makes one itself afterwards. A total of 1 is right in both
    // rows, and a hidden request by the offline hook would make it 2.
    void signInAndOut()
    {
        QFETCH(bool, offline);
        QFETCH(bool, asksService);
        setting->setOfflineInitApp(offline);
        fake->connections.clear();
        fake->add({.uid = 7, .name = u"甲"_s});
        // A pending cache write would otherwise replace the row seeded on the next line.
        QTRY_VERIFY_WITH_TIMEOUT(!store->isCachingList(), 10000);
        QCoro::waitFor(GlobalStore::setSettingValue(WebdavStore::rowListMy, u"[{\"name\":\"cached\"}]"_s));
        // The request count below has to start from zero after the seeding.
        svc.clearRequests();
        QList<QStringList> shown;
        // The lambda writes to the local list through a reference, while the context object is the
        // test class, which outlives this function. The connection therefore has to be cut by the
        // disconnect below.
        const auto watch = connect(store, &WebdavStore::listMyChanged, this, [&] { shown << names(store->list_my()); });
        QCoro::waitFor(store->signIn_todo(true));
        // The cache first.
        QCOMPARE(shown.value(0), QStringList{u"cached"_s});
        const QString route = u"/api/webdav/get/create/webdav"_s;
        if (asksService) {
            QTRY_COMPARE_WITH_TIMEOUT(names(store->list_my()), QStringList{u"甲"_s}, 10000);
        } else {
            // A request made after the hook is the first the service sees.
            QVERIFY(QCoro::waitFor(store->load_createListInfo(MyLoadPlain_e::OnlyNet)));
        }
        QCOMPARE(svc.requestsTo(route).size(), 1);
        disconnect(watch);
        // The setting is shared with later tests, so it goes back to online.
        setting->setOfflineInitApp(false);

        // Sign-out empties the list; the fetched connections stay.
        store->signOut_todo();
        QVERIFY(store->list_my().isEmpty());
    }

    // --- clients and share files (Apache) ---

    void clients()
    {
        // A link without its final "/" gets one; doCheck false builds without a request.
        WebdavEntity_c w = share(u"/basic"_s);
        MyWebdavClientPtr c = QCoro::waitFor(store->getClientByInfo(w, true, false));
        QVERIFY(c);
        QCOMPARE(c->baseUrl(), w.link + u'/');
        QCOMPARE(QCoro::waitFor(store->getClient(900, true)), c);   // kept: no ping, whatever doCheck says

        // A failed ping leaves the earlier client in place.
        LogLines log;
        // With the default arguments the client is pinged, and the wrong password makes that fail.
        // The result is null, but the client stored earlier under the same id must not be replaced
        // by it.
        QVERIFY(!QCoro::waitFor(store->getClientByInfo(share(u"/basic"_s, u"wrong"_s))));
        QCOMPARE(log.count(u"Ping Client 失败"_s), 1);
        QCOMPARE(QCoro::waitFor(store->getClient(900)), c);

        // The file reference of a song reaches the store's client; a letter in the id none.
        WebdavSrc_c inner(u"900"_s);
        // Both parts of the reference count: the type must be MyId and the text a number. The two
        // later cases break one of them at a time and restore the other.
        inner.info.type = MySrcType_e::MyId;
        QCOMPARE(QCoro::waitFor(WebdavStore::getClientBySrc(inner)), c);
        inner.src = u"9a"_s;
        QVERIFY(!QCoro::waitFor(WebdavStore::getClientBySrc(inner)));
        inner.src = u"900"_s;
        inner.info.type = MySrcType_e::Undefined;
        QVERIFY(!QCoro::waitFor(WebdavStore::getClientBySrc(inner)));
        store->clearCache();
    }

    // Separates three outcomes of reading a folder's song-info file: read, missing and unreadable.
    // The folder name has a space and a percent sign, so the path must be encoded exactly once on
    // its way to the server.
    void songsInfo()
    {
        const WebdavEntity_c w = share(u"/digest"_s);
        const QString folder = u"/info 100%/"_s;
        LogLines log;
        // readSongsInfo reports a state, while tryReadSongsInfo, used further down, gives the list
        // or nothing.
        WebdavStore::SongsInfo missing = QCoro::waitFor(store->readSongsInfo(w, folder));
        QCOMPARE(missing.state, WebdavStore::SongsInfo::State::Missing);
        QCOMPARE(log.count(u"读取webdav 歌曲信息失败"_s), 1);

        SongEntity_c song{.sid = 1, .name = u"歌"_s, .artist = u"人"_s, .type = 110};
        QVERIFY(QCoro::waitFor(store->setWebdavSongsInfo(w, folder, {song})));
        const std::optional<QList<SongEntity_c>> read = QCoro::waitFor(store->tryReadSongsInfo(w, folder));
        QVERIFY(read);
        QCOMPARE(read->value(0).name, u"歌"_s);

        // GBK text reads; a broken file is unreadable, not missing.
        const QString file = env("TESSELO_WEBDAV_ROOT") + u"/digest/info 100%/.lorimel/info.json"_s;
        writeFile(file, QStringEncoder("GBK").encode(u"[{\"name\":\"晴天\",\"artist\":\"周杰伦\"}]"_s));
        QCOMPARE(QCoro::waitFor(store->tryReadSongsInfo(w, folder)).value_or(QList<SongEntity_c>()).value(0).artist, u"周杰伦"_s);
        writeFile(file, "{ broken");
        QCOMPARE(QCoro::waitFor(store->readSongsInfo(w, folder)).state, WebdavStore::SongsInfo::State::Unreadable);
    }

    // The file name holds a "#", which would start a fragment in a URL if left unencoded, and a
    // space. The size on disk at the end shows that the file landed under its literal name.
    void upload()
    {
        const WebdavEntity_c w = share(u"/basic"_s);
        qint64 sent = 0;
        const auto src = QCoro::waitFor(store->uploadWebdavFile(w, u"/up/#1 a.mp3"_s, QByteArray(3000, 'a'),
                                                                [&](qint64 s, qint64) { sent = s; }));
        QVERIFY(src);
        // The callback overwrites the value each time, so this is the last progress report, and it
        // must equal the whole size.
        QCOMPARE(sent, 3000);
        QCOMPARE(src->info.type, MySrcType_e::Webdav);
        // The audio source's text is itself a reference that has to be parsed: it carries the
        // connection id as src and the path on the share in its info.
        const WebdavSrc_c inner = WebdavSrc_c::fromString(src->src);
        QCOMPARE(inner.src, u"900"_s);
        QCOMPARE(inner.info.path, u"/up/#1 a.mp3"_s);
        QCOMPARE(QFileInfo(env("TESSELO_WEBDAV_ROOT") + u"/basic/up/#1 a.mp3"_s).size(), 3000);
        LogLines log;
        // An upload that fails must give no source and log once. It is made without a progress
        // callback.
        QVERIFY(!QCoro::waitFor(store->uploadWebdavFile(w, u"/full/x.mp3"_s, QByteArray(10, 'a'), {})));
        QCOMPARE(log.count(u"webdav 上传文件失败"_s), 1);
    }

    // The listing at first play is tried once per connection. The attempt is used up even by a
    // failure, and clearCache() allows a new one.
    void firstPlayListing()
    {
        store->setLoadFilelistWhenFirstPlay(true);
        QVERIFY(store->shouldLoadFilelistWhenFirstPlay(900));
        LogLines log;
        QCoro::waitFor(store->tryLoadFilelistWhenFirstPlay(900, nullptr, u"/nowhere/"_s));
        QCOMPARE(log.count(u"读取webdav文件列表失败"_s), 1);
        QVERIFY(!store->shouldLoadFilelistWhenFirstPlay(900));   // not repeated, though it failed
        store->clearCache();
        QVERIFY(store->shouldLoadFilelistWhenFirstPlay(900));
        store->setLoadFilelistWhenFirstPlay(false);
        // The setting reaches the database after the setter has returned, so the row is polled
        // until it holds the text "false".
        QTRY_COMPARE_WITH_TIMEOUT(QCoro::waitFor(GlobalStore::settingValue(WebdavStore::rowLoadFilelistWhenFirstPlay)),
                                  std::optional<QString>(u"false"_s), 10000);
    }

    // --- listings (WebdavFolderListCtrl::loadDir) ---

    void listing_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addRow("UTF-8 song-info file") << QByteArray("UTF-8");
        QTest::addRow("GBK song-info file") << QByteArray("GBK");
    }
    // Builds a folder on disk, lists it through the server and checks how files are matched with
    // the entries of the song-info file. An entry applies when both its connection id and its path
    // fit, so three entries are prepared of which one does.
    void listing()
    {
        QFETCH(QByteArray, encoding);
        const QString root = env("TESSELO_WEBDAV_ROOT") + u"/digest/list/"_s;
        // Both rows use the same folder, and files left from an earlier run would appear in the
        // listing.
        QDir(root).removeRecursively();
        for (const char *name : {"a.mp3", "a.flac", "b.mp3", "B.mp3", "c.txt"})
            writeFile(root + QString::fromLatin1(name), "x");
        QDir().mkpath(root + u"sub"_s);
        // An entry for a.mp3; one naming b.mp3 on another connection; one for a file that went.
        auto entry = [](qint64 connection, const QString &path, const QString &artist) {
            SongEntity_c song{.sid = 1, .name = u"n"_s, .artist = artist, .type = 110};
            SongAudioSrcInfo_c info;
            info.type = MySrcType_e::Webdav;
            info.hash_md5 = u"ab"_s;
            song.audio = {SongAudioSrc_c(webdavInnerSrcText(connection, path), info)};
            return song;
        };
        const QList<SongEntity_c> info{entry(900, u"/list/a.mp3"_s, u"周杰伦"_s), entry(901, u"/list/b.mp3"_s, u"别人"_s),
                                       entry(900, u"/list/gone.mp3"_s, u"x"_s)};
        const std::string text = SongEntity_c::listToUtf8(info);
        // The JSON is turned from UTF-8 into a QString first and then encoded as the row asks, so
        // both rows hold the same entries in different bytes.
        writeFile(root + u".lorimel/info.json"_s, QStringEncoder(encoding.constData()).encode(QString::fromStdString(text)));

        const WebdavEntity_c w = share(u"/digest"_s);
        const MyWebdavClientPtr c = QCoro::waitFor(store->getClientByInfo(w));
        QVERIFY(c);
        MyDirEntity_c folder(u"/list/"_s, u"list"_s, MyDirType_e::Dir);
        QVERIFY(QCoro::waitFor(WebdavFolderListCtrl::loadDir(c, folder, w)));
        QStringList shown;
        // A note sign marks a file that was given a song, followed by the artist. "a.flac♪" is
        // thus a song without a known artist, and "c.txt" no song at all. "B.mp3" precedes
        // "a.flac" because capital B (0x42) sorts before small a (0x61).
        for (const MyDirEntity_c &e : *folder.children())
            shown << e.name() + (e.song() ? u"♪"_s + e.song()->artist : QString());
        // Folders first (".lorimel" too), then code-unit order; only the file an entry names on
        // this connection takes it.
        QCOMPARE(shown, (QStringList{u".lorimel"_s, u"sub"_s, u"B.mp3♪"_s, u"a.flac♪"_s, u"a.mp3♪周杰伦"_s, u"b.mp3♪"_s, u"c.txt"_s}));
        const auto find = [&](const QString &name) {
            for (const MyDirEntity_c &e : *folder.children())
                if (e.name() == name)
                    return e;
            return MyDirEntity_c();
        };
        // The hash stands only in the info file, so finding it here proves that the entry itself
        // was taken over.
        QCOMPARE(find(u"a.mp3"_s).song()->audio.first().info.hash_md5, std::optional<QString>(u"ab"_s));
        QCOMPARE(find(u"a.flac"_s).song()->audio.first().src, webdavInnerSrcText(900, u"/list/a.flac"_s));
        // The entry for this path names connection 901. The song must refer to 900, the connection
        // being listed, and not inherit the other one's source.
        QCOMPARE(find(u"b.mp3"_s).song()->audio.first().src, webdavInnerSrcText(900, u"/list/b.mp3"_s));
        QCOMPARE(find(u"a.flac"_s).song()->name, u"a"_s);
        // The four are B.mp3, a.flac, a.mp3 and b.mp3; the folders and c.txt do not count.
        QCOMPARE(folder.songs()->size(), 4);
        // Holds for a.mp3 too, whose entry was written with sid 1, so songs in a listing get new
        // ids instead of those in the file.
        for (const SongEntity_c &song : *folder.songs())
            QVERIFY(song.sid >= 1000000);

        // A failed listing keeps what the folder had.
        MyDirEntity_c missing(u"/nothing/"_s, u"nothing"_s, MyDirType_e::Dir);
        // The folder does not exist on the share. Its children must stay unset, which differs from
        // an empty list, the sign of a folder that was read and had nothing in it.
        QVERIFY(!QCoro::waitFor(WebdavFolderListCtrl::loadDir(c, missing, w)));
        QVERIFY(!missing.children());
    }

    // A WebDAV song's side-car lyric: the file of the same stem and ".lrc" beside it on the share,
    // read with the connection's credentials (the Digest folder). Missing, not text, or larger
    // than any lyric: no lyric.
    void sideCarLyric_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<QByteArray>("sideCar");   // "-" none
        QTest::addColumn<QString>("lines");        // "time content" joined by "|"; "none" no lyric
        // Times are in seconds: 00:01.50 becomes 1.5, and 00:03.00 prints as 3 because
        // QString::number drops trailing zeros.
        QTest::addRow("side-car beside the song") << u"歌 曲 100%.mp3"_s << QByteArray("[00:01.50]第一行\n[00:03.00]second")
                                                << u"1.5 第一行|3 second"_s;
        QTest::addRow("GBK side-car") << u"晴天.flac"_s
                                      << QByteArray(QStringEncoder("GBK").encode(u"[00:02.00]故事的小黄花"_s)) << u"2 故事的小黄花"_s;
        QTest::addRow("no side-car") << u"alone.mp3"_s << QByteArray("-") << u"none"_s;
        // The length is given because the bytes include a zero; without it QByteArray would stop
        // there and keep four of the ten.
        QTest::addRow("audio bytes named .lrc") << u"noise.mp3"_s << QByteArray("\xff\xfb\x90\x64\x00\xff\xff\x80\x80\xfe", 10)
                                              << u"none"_s;
        // One byte over the limit, the smallest size that has to be refused.
        QTest::addRow("larger than any lyric") << u"huge.mp3"_s << QByteArray(WebdavStore::sideCarLimit + 1, '[') << u"none"_s;
    }
    // Writes a song and its side-car to the share, then loads the lyric through a fresh LyricStore
    // from nothing but the song's reference. The reference holds the connection id and path, not
    // the credentials, so the store must already have a client for 900.
    void sideCarLyric()
    {
        QFETCH(QString, song);
        QFETCH(QByteArray, sideCar);
        QFETCH(QString, lines);
        const QString folder = env("TESSELO_WEBDAV_ROOT") + u"/digest/lyric/"_s;
        writeFile(folder + song, "audio");
        // Cuts at the last dot, so "歌 曲 100%.mp3" pairs with "歌 曲 100%.lrc".
        const QString stem = song.left(song.lastIndexOf(u'.'));
        // A file left from an earlier run would give the row without a side-car a lyric.
        QFile::remove(folder + stem + u".lrc"_s);
        if (sideCar != "-")
            writeFile(folder + stem + u".lrc"_s, sideCar);
        QVERIFY(QCoro::waitFor(store->getClientByInfo(share(u"/digest"_s))));
        QVERIFY(LyricStore::webdavRead);   // set when the store starts

        SongAudioSrcInfo_c info;
        info.type = MySrcType_e::Webdav;
        const SongAudioSrc_c source(webdavInnerSrcText(900, u"/lyric/"_s + song), info);
        LyricStore lyrics;
        const std::optional<LyricSrcEntity_c> text = QCoro::waitFor(lyrics.load_lyric_builtOut(source));
        QStringList got;
        if (text)
            for (const LyricSrcItemEntity_c &line : text->lrc)
                got << QString::number(line.time) + u' ' + line.content;
        // The word "none" keeps a missing lyric apart from one that loaded with no lines, which
        // would give an empty string.
        QCOMPARE(text ? got.join(u'|') : u"none"_s, lines);
    }

    // --- the picker's file list (WebdavFolderListCtrl in Pick mode) ---

    void pickerEdges()
    {
        // All songs made here share sid 1, so the selection can tell them apart by path but not by
        // id.
        const auto song = [](const QString &path) {
            MyDirEntity_c e(path, path.section(u'/', -1), MyDirType_e::File);
            e.setSong(SongEntity_c{.sid = 1, .name = path});
            return e;
        };
        MyDirEntity_c folderRoot(u"/"_s, u"根目录"_s, MyDirType_e::Dir);
        // The row indexes used below follow this order: 0 is the folder, 1 is a.mp3, 2 is b.mp3
        // and 3 is c.txt.
        folderRoot.setChildren(QList<MyDirEntity_c>{MyDirEntity_c(u"/d/"_s, u"d"_s, MyDirType_e::Dir), song(u"/a.mp3"_s),
                                                    song(u"/b.mp3"_s), MyDirEntity_c(u"/c.txt"_s, u"c.txt"_s, MyDirType_e::File)});
        for (const bool multiple : {false, true}) {
            // The list store and the selection are declared before the controller that holds
            // pointers to them, so they are destroyed after it.
            MyDirListStore listStore;
            WebdavSelection selection;
            selection.multiple = multiple;
            WebdavFolderListCtrl ctrl;
            ctrl.setStore(&listStore);
            ctrl.setMode(WebdavFolderListCtrl::Pick);
            ctrl.setSelection(&selection);
            // Called by hand because no QML engine creates the controller here. Store, mode and
            // selection are set before it, as QML would have set the properties.
            ctrl.componentComplete();
            ctrl.initDo(folderRoot);
            ctrl.itemTap(1);
            ctrl.itemTap(2);
            // With single choice the second tap replaces the first song, leaving b.mp3; with
            // multiple choice both stay, in the order tapped.
            QCOMPARE(selection.count(), multiple ? 2 : 1);
            QCOMPARE(selection.entries().last().path(), u"/b.mp3"_s);
            if (!multiple)
                continue;
            // Tapping a chosen song takes it out; choosing it again puts it last.
            ctrl.itemTap(1);
            QCOMPARE(selection.entries().size(), 1);
            ctrl.itemTap(1);
            // The order is now b.mp3, a.mp3: a song chosen again does not return to its former
            // place.
            QCOMPARE(selection.entries().last().path(), u"/a.mp3"_s);
            // " 全选 " starts over with the songs shown; the counts alone decide the toggle's text.
            selection.add(song(u"/elsewhere/x.mp3"_s));
            ctrl.selectAllShown();
            // Three songs were chosen before the call, one from another folder. Starting over
            // leaves the two shown here; adding to the selection would have left 3.
            QCOMPARE(selection.count(), 2);
            // The list shows 4 rows and 2 are chosen, so the counts differ although all the songs
            // are selected.
            QVERIFY(selection.count() != listStore.count());   // a folder and a plain file shown too
            ctrl.itemTap(3);   // not a song: nothing chosen
            QCOMPARE(selection.count(), 2);
        }
    }
};

// Starts the tests with a QCoreApplication, which gives the event loop that the waits need without
// a display. The moc file is included below because the Q_OBJECT class is defined in this source
// file rather than in a header.
QTEST_GUILESS_MAIN(TestWebdavStore)
#include "tst_webdavstore.moc"
