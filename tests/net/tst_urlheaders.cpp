// The service address settings, the header sets of other hosts, WebDAV authorisation and the
// masking of secrets in log texts.

#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyBiliUrl_e.h"
#include "MyNetHeaders_c.h"
#include "MyNetLogMask.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"
#include "MyWebdavAuth_c.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QTest>

namespace {

// The settings rows of these tests: a map instead of the database.
QHash<qint64, QString> g_rows;

// Installs a reader and a writer over the map, so the address settings can be loaded and saved
// without a database.
void useRows()
{
    // Both lambdas capture nothing and take their arguments by value. A coroutine copies its
    // parameters into its frame, but captures stay in the lambda object, which may be gone when
    // the coroutine resumes.
    MyUrl_e::setSettingStore(
        [](qint64 id) -> QCoro::Task<std::optional<QString>> {
            // A missing row is reported as nullopt, which differs from a row with an empty text.
            if (!g_rows.contains(id))
                co_return std::nullopt;
            co_return g_rows.value(id);
        },
        [](qint64 id, QString value) -> QCoro::Task<> {
            g_rows.insert(id, value);
            co_return;
        });
}

} // namespace

// The tests share the static address settings, the rows above and the process environment. Each
// one therefore starts from the defaults, and a test that alters the environment puts it back
// itself.
class TestUrlHeaders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before the first init(), because resetDefaults() reads this variable.
        qunsetenv("TESSELO_SERVICE_URL");   // the built-in address is under test
        useRows();
        // The client description carries the device information read at start.
        QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
    }
    void init()
    {
        // Clearing the rows and resetting the addresses go together: a row left behind would be
        // loaded by the next initDo().
        g_rows.clear();
        MyUrl_e::resetDefaults();
    }

    // Each member is replaced on its own, so a stored object with only a host keeps the other
    // three defaults. Text that is not JSON, or is not an object, keeps all four and logs one
    // error.
    void serviceAddress_data()
    {
        QTest::addColumn<QString>("stored");   // "<none>" for no row
        QTest::addColumn<QStringList>("expected");   // prefix, referer, origin, host
        QTest::addColumn<int>("logged");
        // The order, prefix, referer, origin and host, must match the list built in
        // serviceAddress(), since the two are compared by position.
        const QStringList defaults{MyUrl_e::default_prefix, MyUrl_e::default_referer, MyUrl_e::default_origin,
                                   MyUrl_e::default_host};
        QTest::addRow("no row") << "<none>" << defaults << 0;
        QTest::addRow("only host") << R"({"host":"h.example"})"
                                   << QStringList{defaults[0], defaults[1], defaults[2], "h.example"} << 0;
        QTest::addRow("all four") << R"({"prefix":"http://p/","referer":"http://r/","origin":"http://r","host":"p"})"
                                  << QStringList{"http://p/", "http://r/", "http://r", "p"} << 0;
        QTest::addRow("null members keep defaults") << R"({"prefix":null,"host":"h"})"
                                                    << QStringList{defaults[0], defaults[1], defaults[2], "h"} << 0;
        // A stored null counts as "nothing saved", so unlike the list below it is not logged.
        QTest::addRow("JSON null") << "null" << defaults << 0;
        QTest::addRow("not JSON") << "{oops" << defaults << 1;
        QTest::addRow("a list") << "[1]" << defaults << 1;
        // A number is accepted and turned into text, with no log entry.
        QTest::addRow("a number for host") << R"({"host":8080})"
                                           << QStringList{defaults[0], defaults[1], defaults[2], "8080"} << 0;
    }
    void serviceAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        QFETCH(int, logged);
        // The marker keeps "no row" apart from a row whose text is empty.
        if (stored != QLatin1String("<none>"))
            g_rows.insert(MyUrl_e::settingId, stored);
        int entries = 0;
        const int id = MyLogger::addListener([&](MyLogLevel level, const QString &logger, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe && logger == QLatin1String("MyNet_c") && message.contains(QStringLiteral("Json解析错误")))
                ++entries;
        });
        // The listener has to be in place before this call, as the parse error is logged while the
        // row is loaded.
        QCoro::waitFor(MyUrl_e::initDo());
        MyLogger::removeListener(id);
        QCOMPARE((QStringList{MyUrl_e::myUrl_prefix, MyUrl_e::myUrl_referer, MyUrl_e::myUrl_origin, MyUrl_e::myUrl_host}), expected);
        QCOMPARE(entries, logged);
    }

    // Each server address the environment may replace: an http(s) address with a host is taken;
    // anything else is dropped, the built-in address stays, and one warning names the variable.
    void serverAddressFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("taken");   // the address then used; empty: the built-in one
        QTest::addColumn<bool>("warned");
        // Four variables with seven values each give 28 rows, and the variable's name is part of
        // the row's name, so a failure shows which one broke.
        for (const char *name : {"TESSELO_SERVICE_URL", "TESSELO_BILI_API_URL", "TESSELO_BILI_WWW_URL", "TESSELO_BILI_SPACE_URL"}) {
            const bool service = qstrcmp(name, "TESSELO_SERVICE_URL") == 0;
            QTest::addRow("%s http", name) << QByteArray(name) << "http://127.0.0.1:9/x/"
                                           << (service ? "http://127.0.0.1:9/x/" : "http://127.0.0.1:9/x") << false;
            // Spaces around the address are removed. The service address then gains the slash it
            // lacks.
            QTest::addRow("%s https", name) << QByteArray(name) << " https://127.0.0.1:9 "
                                            << (service ? "https://127.0.0.1:9/" : "https://127.0.0.1:9") << false;
            // A blank value counts as not set: the built-in address stays and no warning is given.
            QTest::addRow("%s blank", name) << QByteArray(name) << " " << QString() << false;
            QTest::addRow("%s another scheme", name) << QByteArray(name) << "ftp://127.0.0.1:9/" << QString() << true;
            QTest::addRow("%s no scheme", name) << QByteArray(name) << "127.0.0.1:9" << QString() << true;
            QTest::addRow("%s no host", name) << QByteArray(name) << "http:///x" << QString() << true;
            QTest::addRow("%s not an address", name) << QByteArray(name) << "http://a b/" << QString() << true;
        }
    }
    // Sets the variable, lets both address classes read the environment again, and compares the
    // address now used with the expected or the built-in one.
    void serverAddressFromEnvironment()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, value);
        QFETCH(QString, taken);
        QFETCH(bool, warned);
        // The variable may already be set for the whole test run, so its old value is kept;
        // nullopt means that it was not set and has to be removed afterwards.
        const std::optional<QByteArray> before = qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                                            : std::nullopt;
        // A failing check returns early, so the restoring is left to a scope guard. The variable
        // goes back first and the resets follow, because they read the environment; the other way
        // round the test address would stay in use.
        const auto restore = qScopeGuard([&] {
            if (before)
                qputenv(name.constData(), *before);
            else
                qunsetenv(name.constData());
            MyUrl_e::resetDefaults();
            MyBiliUrl_e::resetDefaults();
        });
        qputenv(name.constData(), value.toUtf8());
        QStringList warnings;
        const int id = MyLogger::addListener([&](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Warning)
                warnings << message;
        });
        // Both classes are reset whichever variable is under test. With the listener active only
        // around these two calls, the warnings counted below come from reading the addresses.
        MyUrl_e::resetDefaults();
        MyBiliUrl_e::resetDefaults();
        MyLogger::removeListener(id);

        // The pairs are copied here, before the guard runs, so they hold the addresses in use
        // during the test.
        const QHash<QByteArray, std::pair<QString, QString>> used{   // now, built in
            {"TESSELO_SERVICE_URL", {MyUrl_e::myUrl_prefix, MyUrl_e::default_prefix}},
            {"TESSELO_BILI_API_URL", {MyBiliUrl_e::api(), MyBiliUrl_e::default_api}},
            {"TESSELO_BILI_WWW_URL", {MyBiliUrl_e::www(), MyBiliUrl_e::default_www}},
            {"TESSELO_BILI_SPACE_URL", {MyBiliUrl_e::space(), MyBiliUrl_e::default_space}}};
        QCOMPARE(used.value(name).first, taken.isEmpty() ? used.value(name).second : taken);
        if (warned) {
            // One warning is expected for both resets together, and it must name the variable.
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.constFirst().contains(QString::fromLatin1(name)), qPrintable(warnings.constFirst()));
        } else {
            QCOMPARE(warnings, QStringList());
        }
    }

    // Saves four changed addresses, forgets them and loads them again.
    void saveAndRestore()
    {
        MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:9/");
        MyUrl_e::myUrl_referer = QStringLiteral("http://w/");
        MyUrl_e::myUrl_origin = QStringLiteral("http://w");
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:9");
        QCoro::waitFor(MyUrl_e::save_myServer());
        // The stored form is compared as text, which fixes the order of the members and the
        // absence of spaces.
        QCOMPARE(g_rows.value(MyUrl_e::settingId),
                 QStringLiteral("{\"prefix\":\"http://127.0.0.1:9/\",\"referer\":\"http://w/\",\"origin\":\"http://w\",\"host\":\"127.0.0.1:9\"}"));
        // Without this reset the old values would still be in memory, and the checks below would
        // pass even if nothing were loaded.
        MyUrl_e::resetDefaults();
        QCoro::waitFor(MyUrl_e::initDo());
        QCOMPARE(MyUrl_e::myUrl_prefix, QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(MyUrl_e::myUrl_host, QStringLiteral("127.0.0.1:9"));
    }

    // An address belongs to the service when scheme, host and port all agree with the default
    // prefix, which init() has restored. The path plays no part.
    void serviceOrigin_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        QTest::addRow("same") << "https://api.tesselo.example/x" << true;
        // 443 is the default port of https, so naming it changes nothing.
        QTest::addRow("explicit default port") << "https://api.tesselo.example:443//api" << true;
        QTest::addRow("host in another case") << "https://API.tesselo.example/x" << true;
        QTest::addRow("http instead of https") << "http://api.tesselo.example/x" << false;
        QTest::addRow("another port") << "https://api.tesselo.example:8443/x" << false;
        QTest::addRow("a subdomain") << "https://cdn.api.tesselo.example/x" << false;
        // The host is compared as a whole. A test for a common beginning would accept this one.
        QTest::addRow("a look-alike") << "https://api.tesselo.example.evil/x" << false;
        // A relative address has neither scheme nor host, so it does not count as the service's
        // own.
        QTest::addRow("relative") << "/api/x" << false;
    }
    void serviceOrigin()
    {
        QFETCH(QString, url);
        QFETCH(bool, own);
        QCOMPARE(MyUrl_e::isServiceOrigin(QUrl(url)), own);
    }

    // Host follows the requested address, while Referer and Origin depend on the kind of server.
    // Each header set has its own fallback when the address names no host.
    void headerSets()
    {
        MyHeaderMap h = MyNetHeaders_c::getBiliSrcHeaders(QStringLiteral("https://upos-sz-mirror.bilivideo.com/a.m4s?x=1"));
        QCOMPARE(h.value(QStringLiteral("Host")), QStringLiteral("upos-sz-mirror.bilivideo.com"));
        // From the main site's base (the tests point it at a closed port on 127.0.0.1).
        QCOMPARE(h.value(QStringLiteral("Referer")), MyBiliUrl_e::www() + u'/');
        QCOMPARE(h.value(QStringLiteral("Origin")), MyBiliUrl_e::www());
        QCOMPARE(h.value(QStringLiteral("User-Agent")), MyNetHeaders_c::browserUserAgent);
        // Without a host in the address, the main site's host is used.
        QCOMPARE(MyNetHeaders_c::getBiliSrcHeaders(QStringLiteral("no host")).value(QStringLiteral("Host")), MyBiliUrl_e::hostOf(MyBiliUrl_e::www()));
        // The empty address falls back to the host of the space site, not to that of the main
        // site.
        h = MyNetHeaders_c::getBiliSpaceHeaders(QString());
        QCOMPARE(h.value(QStringLiteral("Host")), MyBiliUrl_e::hostOf(MyBiliUrl_e::space()));
        QCOMPARE(h.value(QStringLiteral("Referer")), MyBiliUrl_e::space() + u'/');

        // The maker's hosts get the client description as their User-Agent.
        MyUrl_e::myUrl_host = QStringLiteral("api.mine");
        // A relative path has no host either, so the Host header comes from the service setting
        // changed just above.
        h = MyNetHeaders_c::getMyCosHeaders(QStringLiteral("relative/path.png"));
        QCOMPARE(h.value(QStringLiteral("Host")), QStringLiteral("api.mine"));
        QCOMPARE(h.value(QStringLiteral("Referer")), h.value(QStringLiteral("Origin")));
        QCOMPARE(h.value(QStringLiteral("User-Agent")), MyNet_c::getUserAgentStr());
        QVERIFY(h.value(QStringLiteral("User-Agent")).contains(QLatin1String("\"name\":\"TesseloMusic\"")));
        h = MyNetHeaders_c::getMySrcHeaders(QStringLiteral("https://src.host:8443/a.mp3"));
        // The port is kept in Host because 8443 is not the default port of https.
        QCOMPARE(h.value(QStringLiteral("Host")), QStringLiteral("src.host:8443"));
        QCOMPARE(h.value(QStringLiteral("Referer")), MyNetHeaders_c::srcReferer);
        QCOMPARE(h.value(QStringLiteral("Origin")), MyNetHeaders_c::srcOrigin);
        // With None no headers are made, even though the address has a host.
        QVERIFY(MyNetHeaders_c::biliHeaders(MyBiliHeaders_e::None, QStringLiteral("https://x/")).isEmpty());
    }

    // User and password are joined with a colon and then written in Base64.
    void basicAuthorization()
    {
        QCOMPARE(MyNetHeaders_c::basicAuthorization(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
                 QStringLiteral("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
        // Names outside ASCII are encoded as UTF-8 first; a Latin-1 conversion would lose the
        // first character.
        QCOMPARE(MyNetHeaders_c::basicAuthorization(QStringLiteral("周"), QStringLiteral("é")),
                 QStringLiteral("Basic ") + QString::fromLatin1(QStringLiteral("周:é").toUtf8().toBase64()));
    }

    void digest_data()
    {
        // The examples of RFC 2617 (3.5) and RFC 7616 (3.9.1).
        QTest::addColumn<QString>("challenge");
        // The client nonce is a column because the response hash depends on it. With a random one
        // the published results could not be compared.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cnonce");
        QTest::addColumn<QString>("response");
        // No algorithm is named, so MD5 applies. The capital O in this password is intended: the
        // hash depends on every letter, and the rows below use a small one.
        QTest::addRow("RFC 2617 MD5") << R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")"
                                      << "Circle Of Life" << "0a4f113b" << "6629fae49393a05397450978507c4ef1";
        QTest::addRow("RFC 7616 MD5") << R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=MD5, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"
                                      << "Circle of Life" << "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ" << "8ca523f5e9506fed4657c9700eebdbec";
        // Only the algorithm differs from the row above; the hash grows from 32 to 64 hex digits.
        QTest::addRow("RFC 7616 SHA-256") << R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"
                                          << "Circle of Life" << "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ" << "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1";
    }
    // The user name, method and path are the same for all rows, so the table holds just the parts
    // that vary.
    void digest()
    {
        QFETCH(QString, challenge);
        QFETCH(QString, password);
        QFETCH(QString, cnonce);
        QFETCH(QString, response);
        MyDigestAuth_c auth(QStringLiteral("Mufasa"), password);
        QVERIFY(auth.setChallenge(challenge));
        const QString value = auth.authorization(QStringLiteral("GET"), QStringLiteral("/dir/index.html"), cnonce);
        // On failure the whole header value is printed, since the response alone would not show
        // which part is wrong.
        QVERIFY2(value.contains(QStringLiteral("response=\"%1\"").arg(response)), qPrintable(value));
        QVERIFY(value.startsWith(QStringLiteral("Digest username=\"Mufasa\"")));
        QVERIFY(value.contains(QStringLiteral("nc=00000001")));
        // The server offers auth and auth-int. The comma in the pattern makes sure that plain auth
        // was chosen, as auth-int would not match.
        QVERIFY(value.contains(QStringLiteral("qop=auth,")));
        QVERIFY(value.contains(QStringLiteral("opaque=")));
        // Each use of the nonce counts.
        QVERIFY(auth.authorization(QStringLiteral("GET"), QStringLiteral("/dir/index.html")).contains(QStringLiteral("nc=00000002")));
    }
    // A challenge that can't be answered is refused and leaves no state behind, so the object can
    // still take a good one afterwards.
    void digestChallenges()
    {
        MyDigestAuth_c auth(QStringLiteral("u"), QStringLiteral("p"));
        QVERIFY(!auth.setChallenge(QStringLiteral("Basic realm=\"x\"")));
        // Only auth-int is offered here, and that form is not supported.
        QVERIFY(!auth.setChallenge(QStringLiteral("Digest realm=\"x\", nonce=\"n\", qop=\"auth-int\"")));
        QVERIFY(!auth.setChallenge(QStringLiteral("Digest realm=\"x\", nonce=\"n\", algorithm=SHA-512-256")));
        // Without a nonce there is nothing to compute the response from.
        QVERIFY(!auth.setChallenge(QStringLiteral("Digest realm=\"x\"")));
        // Checked after all four refusals, before a usable challenge is set.
        QVERIFY(!auth.hasChallenge());
        // Without qop: the RFC 2069 form, no nc and no cnonce.
        QVERIFY(auth.setChallenge(QStringLiteral("digest realm=\"a \\\"b\\\"\", nonce=\"n1\"")));
        const QString value = auth.authorization(QStringLiteral("PROPFIND"), QStringLiteral("/dav/a%20b/"));
        // The escaped quotes inside the realm must come back escaped, or the quoted value would
        // end too early. The scheme name was given in small letters, which is accepted too.
        QVERIFY(value.contains(QStringLiteral("realm=\"a \\\"b\\\"\"")));
        QVERIFY(!value.contains(QStringLiteral("nc=")));
        QVERIFY(!value.contains(QStringLiteral("cnonce=")));
    }

    // The first challenge of the connection's own origin settles the scheme, which stays: a
    // challenge of the other scheme, or of another origin (a redirect's host), is not answered.
    void webdavChallenges_data()
    {
        QTest::addColumn<QByteArray>("first");    // "" leaves the connection unsettled
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("scheme");          // afterwards
        // The three challenges share a realm. The two Digest ones differ only in their nonce,
        // which is what the row with the new nonce depends on.
        const QByteArray basic = R"(Basic realm="dav")";
        const QByteArray digest = R"(Digest realm="dav", nonce="n1", qop="auth")";
        const QByteArray digestNew = R"(Digest realm="dav", nonce="n2", qop="auth")";
        const int unsettled = int(MyWebdavAuth_c::Scheme::Unsettled), isBasic = int(MyWebdavAuth_c::Scheme::Basic),
                  isDigest = int(MyWebdavAuth_c::Scheme::Digest);
        QTest::addRow("basic settles") << QByteArray() << "http://h.test:8080/x" << basic << true << isBasic;
        QTest::addRow("digest settles") << QByteArray() << "http://h.test:8080/x" << digest << true << isDigest;
        // A second Basic challenge means that the credentials already sent were refused. Sending
        // them again would only repeat the refusal, so the answer is no.
        QTest::addRow("basic refused on basic") << basic << "http://h.test:8080/x" << basic << false << isBasic;
        // Basic carries the password in a form that can be read back, so a connection settled on
        // Digest must not fall back to it.
        QTest::addRow("digest never goes to basic") << digest << "http://h.test:8080/x" << basic << false << isDigest;
        QTest::addRow("basic never goes to digest") << basic << "http://h.test:8080/x" << digest << false << isBasic;
        // A fresh nonce is something new to answer, unlike a repeated Basic challenge, so Digest
        // goes on with n2.
        QTest::addRow("a new nonce") << digest << "http://h.test:8080/x" << digestNew << true << isDigest;
        // A refused origin must also leave the scheme unsettled, so that the connection's own
        // server can still choose it.
        QTest::addRow("another host") << QByteArray() << "http://elsewhere.test:8080/x" << basic << false << unsettled;
        // The host is the same, but port 8081 instead of 8080 makes it another origin.
        QTest::addRow("another port") << digest << "http://h.test:8081/x" << basic << false << isDigest;
        QTest::addRow("another scheme") << QByteArray() << "https://h.test:8080/x" << digest << false << unsettled;
    }
    // Settles the scheme first if the row asks for it, then offers the challenge and checks both
    // the answer and the scheme that remains.
    void webdavChallenges()
    {
        QFETCH(QByteArray, first);
        QFETCH(QString, from);
        QFETCH(QByteArray, challenge);
        QFETCH(bool, answered);
        QFETCH(int, scheme);
        const QUrl origin(QStringLiteral("http://h.test:8080/dav/"));
        MyWebdavAuth_c auth(origin, QStringLiteral("u"), QStringLiteral("p"));
        // This step must succeed by itself; otherwise the row would test an unsettled connection.
        if (!first.isEmpty())
            QVERIFY(auth.answerChallenge(origin, {first}));
        // Only the origins are compared. The path /x lies outside /dav/, and the challenge is
        // still answered.
        QCOMPARE(auth.answerChallenge(QUrl(from), {challenge}), answered);
        QCOMPARE(int(auth.scheme()), scheme);
    }

    // Only the values are replaced: names, spacing and harmless parts stay, so the log can still
    // be read.
    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::addRow("form") << "user=a&password=hunter2&x=1" << "user=a&password=***&x=1";
        QTest::addRow("JSON") << R"({"JwtUser": "eyJ.a.b", "n": 1})" << R"({"JwtUser": "***", "n": 1})";
        // The value after Cookie: is hidden up to the semicolon, name included, and the second
        // cookie is then caught by its own name.
        QTest::addRow("cookie header text") << "Cookie: SESSDATA=abc; bili_jct=def" << "Cookie: ***; bili_jct=***";
        // The word Bearer disappears along with the token, because all of the header's value is
        // replaced.
        QTest::addRow("bearer") << "Authorization: Bearer abc.def" << "Authorization: ***";
        QTest::addRow("nothing secret") << "<html>502 Bad Gateway</html>" << "<html>502 Bad Gateway</html>";
    }
    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(MyNetLogMask::text(text), masked);
    }
    // Headers, addresses and long texts each have their own rules, so they are checked apart from
    // the table above.
    void maskingHeadersAndUrls()
    {
        const MyHeaderMap headers{{QStringLiteral("JwtUser"), QStringLiteral("t")}, {QStringLiteral("cookie"), QStringLiteral("c")},
                                  {QStringLiteral("Accept"), QStringLiteral("*/*")}};
        // Names are matched without regard to case, so the small cookie is masked as well. The
        // output is sorted, with capitals before small letters.
        QCOMPARE(MyNetLogMask::headers(headers), QStringLiteral("{Accept: */*, JwtUser: ***, cookie: ***}"));
        // In a response Set-Cookie is left out entirely, not shown with a masked value.
        QCOMPARE(MyNetLogMask::responseHeaders({{"Set-Cookie", "a=1"}, {"Content-Type", "text/html"}}),
                 QStringLiteral("{Content-Type: text/html}"));
        // The password before the host is removed and the user name kept. Both query values are
        // masked, even the plain e=1, while their names stay.
        QCOMPARE(MyNetLogMask::url(QUrl(QStringLiteral("https://u:pw@h/p?sig=abc&e=1"))), QStringLiteral("https://u@h/p?sig=***&e=***"));
        // 5000 letters and 10 more characters make 5010, well above the limit of 4200 that the
        // result is checked against.
        const QString long_ = QString(5000, u'a') + QStringLiteral(" token=zzz");
        QVERIFY(MyNetLogMask::text(long_).size() < 4200);
        // The secret begins after 4097 characters, near the length at which a text is shortened.
        // Shortening must not separate the value from its name in a way that leaves part of it
        // readable.
        QVERIFY(!MyNetLogMask::text(QString(4090, u'a') + QStringLiteral(" token=zzzzzzzz")).contains(QStringLiteral("zzz")));
    }
};

QTEST_GUILESS_MAIN(TestUrlHeaders)
#include "tst_urlheaders.moc"
