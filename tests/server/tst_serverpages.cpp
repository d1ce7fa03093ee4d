// The service pages' logic against two fake services on 127.0.0.1: the client download list and
// its download action (a recording opener stands in for the browser), the version publishing
// form, and the service-address page (derive, check, save, and the sign-in across origins).
#include "../setting/ServicePoint.h"
#include "../setting/SettingTestSupport.h"
#include "../view/LinkSink.h"
#include "AppDownloadPageCtrl.h"
#include "FakeVersions.h"
#include "MyAppVersionType.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "ServerAppVersionCtrl.h"
#include "ServerNetWorkSettingCtrl.h"
#include "MyTask.h"
#include "UserStore.h"

#include <QTest>

using json = nlohmann::ordered_json;

// QtTest keeps each cell of a data table as a value of its meta-type, so these declarations let a
// whole canned reply or a JSON record be a column that QFETCH reads back.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(json)

class TestServerPages : public QObject {
    Q_OBJECT

    SettingTestStores s;
    // Null until initTestCase() creates the store and registers it; save() signs in and out
    // through it.
    UserStore *user = nullptr;
    // Stands for the server the client is currently pointed at; init() points the addresses back
    // here before each run.
    FakeService svc;
    // The port is part of an origin, so a second port on the same machine is enough to make save()
    // see a change of origin.
    FakeService other;   // another server, on another port
    // Has to stay below svc: members are built in the order of their declaration, and this one is
    // given svc when it is built.
    FakeVersions versions{svc};
    // Filled through the pointer handed to pointAtService(). Keeping it apart from popups lets a
    // test tell a failure reported by the service client from a message of the page itself.
    QStringList toasts;      // the service client's
    // Filled by the connection made in initTestCase(), which takes only popups of kind Toast; a
    // popup of another kind leaves no trace here.
    QStringList popups;      // the toasts of the pages
    // Every scheme a link could try; none reaches a real program.
    LinkSink opener{{"http", "https", "mailto", "file", "javascript"}};

    // Gives an address with the scheme, host and port of the service but another path. It differs
    // from the current prefix while the origin stays the same, which is the case where save() must
    // keep the sign-in.
    static QString sameOriginPrefix(const FakeService &service) { return service.base() + QStringLiteral("/v2/"); }

private slots:
    // Runs once, so what is set up here is shared by all the tests below: the stores, the
    // signed-out user, the popup recorder and the availability answer of both services.
    void initTestCase()
    {
        s.open();
        user = MyStoreRegistry::put(new UserStore());
        pointAtService(svc, &toasts);
        connect(MyPopup::instance(), &MyPopup::changed, this, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                popups << MyPopup::instance()->text();
        });
        // The outer 2000 is the envelope's own code and 200 the value inside it; check_data()
        // shows that the inner value is the one that becomes the server's status.
        const FakeReply available = FakeReply::envelope(2000, 200);
        svc.on("GET", "/api/global/available", available);
        other.on("GET", "/api/global/available", available);
    }
    // QtTest calls this before each test function and again before each data row. Addresses,
    // navigator and recorders outlive a single test, so without this a row would count the toasts,
    // links and requests of the row before it, or still talk to the address that save() had set.
    void init()
    {
        pointUrlsAt(svc);
        toasts.clear();
        popups.clear();
        opener.opened.clear();
        svc.clearRequests();
        other.clearRequests();
        versions.reset();
        MyNavigator_c::instance()->reset();
    }

    // ---- the client download page

    // The service's order becomes "Main" builds first (last answered first), then the others;
    // each row is named by its system and edition.
    void downloadList_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QStringList>("names");    // showName|depict|picture per row
        QTest::addColumn<QStringList>("shownToasts");
        // Starts from json::array() because a default json value is null: with no items the reply
        // must still hold an empty list, which is what the "empty" row is about.
        const auto list = [](const QList<json> &items) {
            json array = json::array();
            for (const json &item : items)
                array.push_back(item);
            return FakeReply::envelope(2000, array);
        };
        // The expected rows are written as showName|depict|picture, the same joining that
        // downloadList() does with the page's rows.
        const QString androidMain = "安卓 完整版|• 系统要求：Android 5.0 及以上; \n• 完整的播放能力和功能支持。|images/android.png";
        const QString windowsMain = "Windows 完整版|• 系统要求：64位 windows 10 及以上|images/windows.png";
        const QString androidQrb7 = "安卓 泛支持版|• 系统要求：Android 4.1 及以上;\n• 当完整版闪退时可尝试该版本。\n"
                                    "• 支持安卓4.x，移除了播放组件Libmpv，因此缺失了部分播放能力。|images/android.png";
        // Answered as windows Main, android QRB7, android Main. The two Main builds come first in
        // reverse order, android then windows, and the QRB7 build follows.
        QTest::addRow("the order") << list({FakeVersions::build("windows", "Main", "w", ""), FakeVersions::build("android", "QRB7", "q", ""),
                                            FakeVersions::build("android", "Main", "a", "")})
                                   << QStringList{androidMain, windowsMain, androidQrb7} << QStringList{};
        // The edition is matched with its case: "main" gets neither the edition's name nor its
        // description, so only the system's name and the blank after it are left.
        QTest::addRow("main in lower case") << list({FakeVersions::build("android", "main", "a", "")})
                                            << QStringList{"安卓 ||images/android.png"} << QStringList{};
        // All three are Main builds, so they appear reversed: beos, linux, ios. An unknown system
        // has an empty name, which leaves just the blank, and all three share the logo picture.
        QTest::addRow("ios, linux and unknown") << list({FakeVersions::build("ios", "Main", "i", ""), FakeVersions::build("linux", "Main", "l", ""),
                                                         FakeVersions::build("beos", "Main", "b", "")})
                                                << QStringList{" ||images/logo-full.png", "Linux ||images/logo-full.png", "苹果 ||images/logo-full.png"}
                                                << QStringList{};
        QTest::addRow("empty") << list({}) << QStringList{} << QStringList{};
        // A refused request leaves the list empty and is the one case in this table that is
        // reported with a toast.
        QTest::addRow("4011") << FakeReply::envelope(4011, json::array()) << QStringList{} << QStringList{"下载列表获取失败"};
        // An object where a list is expected gives no rows and no toast.
        QTest::addRow("not a list") << FakeReply::envelope(2000, json::object({{"a", 1}})) << QStringList{} << QStringList{};
        // One unusable record empties the whole list: the good linux build in front of it is not
        // shown either.
        QTest::addRow("a broken record") << list({FakeVersions::build("linux", "Main", "l", ""), json{{"version", "x"}}})
                                         << QStringList{} << QStringList{};
    }
    void downloadList()
    {
        QFETCH(FakeReply, answer);
        QFETCH(QStringList, names);
        QFETCH(QStringList, shownToasts);
        versions.downloads = answer;
        AppDownloadPageCtrl page;
        // The page counts as loading from its construction, before load() is called, and stops
        // only when the answer has been handled, whether it was good or not.
        QVERIFY(page.loading());
        dbWait(page.load());
        QVERIFY(!page.loading());
        QStringList shown;
        for (const QVariant &row : page.rows()) {
            const QVariantMap m = row.toMap();
            shown << m.value("showName").toString() + u'|' + m.value("depict").toString() + u'|' + m.value("picture").toString();
        }
        QCOMPARE(shown, names);
        QCOMPARE(toasts, shownToasts);
        QCOMPARE(svc.requestsTo("/api/procedure/get/download/list").value(0).query.isEmpty(), true);
    }

    // " 下载 ": no package opens the record's link, one its own, several the sheet; only an
    // http(s) link reaches the browser.
    void downloadAction_data()
    {
        // Each record is served as a one-entry list, so row 0 of the page is the record under
        // test.
        QTest::addColumn<json>("record");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QVariantMap>("sheet");   // empty: no sheet
        QTest::addColumn<QStringList>("shownToasts");
        const std::string l = "https://dl.example/";
        QTest::addRow("no package") << FakeVersions::build("linux", "Main", "L", l + "linux") << QStringList{QString::fromStdString(l + "linux")}
                                    << QVariantMap{} << QStringList{};
        // The record has a link too (own), but the single package's link (pkg) is preferred and no
        // sheet is shown.
        QTest::addRow("one package") << FakeVersions::build("windows", "Main", "W", l + "own", {{"all", "d", l + "pkg"}})
                                     << QStringList{QString::fromStdString(l + "pkg")} << QVariantMap{} << QStringList{};
        // Several packages open nothing yet: the answer describes a sheet. For android the advice
        // names arm64, and the entry of that name is the only one marked for emphasis.
        QTest::addRow("android, three") << FakeVersions::build("android", "Main", "安卓版", l,
                                                                {{"arm32", "a", l + "32"}, {"arm64", "b", l + "64"}, {"x86_64", "c", l + "x"}})
                                        << QStringList{}
                                        << QVariantMap{{"title", "安卓版 | 选择系统平台"},
                                                       {"depict", "大多数时候您选择[arm64]即可，如果无法安装或启动闪退再尝试其他架构包"},
                                                       {"emphasised", QStringList{"arm64"}}, {"count", 3}}
                                        << QStringList{};
        // For windows the advice names x64, yet no entry is marked, not even the x64 one: the
        // advice text and the emphasis are decided separately.
        QTest::addRow("windows, two") << FakeVersions::build("windows", "Main", "W", l, {{"arm64", "a", l + "a"}, {"x64", "b", l + "b"}})
                                      << QStringList{}
                                      << QVariantMap{{"title", "W | 选择系统平台"},
                                                     {"depict", "大多数时候您选择[x64]即可，如果无法安装或启动闪退再尝试其他架构包"},
                                                     {"emphasised", QStringList{}}, {"count", 2}}
                                      << QStringList{};
        // For linux there is neither advice nor emphasis, only the title and the two entries.
        QTest::addRow("linux, two") << FakeVersions::build("linux", "Main", "L", l, {{"a", "", l + "a"}, {"b", "", l + "b"}})
                                    << QStringList{}
                                    << QVariantMap{{"title", "L | 选择系统平台"}, {"depict", ""}, {"emphasised", QStringList{}}, {"count", 2}}
                                    << QStringList{};
        // The sink also takes the file scheme, so an empty record of opened links shows that the
        // page itself held the link back, not that nobody was listening for it.
        QTest::addRow("file:") << FakeVersions::build("linux", "Main", "L", "file:///etc/passwd") << QStringList{} << QVariantMap{}
                               << QStringList{"链接无效"};
        // The same check applies to a link that comes from a package instead of the record.
        QTest::addRow("javascript:") << FakeVersions::build("linux", "Main", "L", "", {{"all", "", "javascript:alert(1)"}})
                                     << QStringList{} << QVariantMap{} << QStringList{"链接无效"};
        QTest::addRow("empty link") << FakeVersions::build("linux", "Main", "L", "") << QStringList{} << QVariantMap{}
                                    << QStringList{"链接无效"};
    }
    void downloadAction()
    {
        QFETCH(json, record);
        QFETCH(QStringList, opened);
        QFETCH(QVariantMap, sheet);
        QFETCH(QStringList, shownToasts);
        versions.downloads = FakeReply::envelope(2000, json::array({record}));
        AppDownloadPageCtrl page;
        dbWait(page.load());
        // The answer always has to say whether a sheet is wanted; title, depict and entries matter
        // only when it does. A link opened directly is seen in the sink instead.
        const QVariantMap answer = page.download(0);
        QStringList reached;
        for (const QUrl &url : std::as_const(opener.opened))
            reached << url.toString();
        QCOMPARE(reached, opened);
        QCOMPARE(popups, shownToasts);
        QCOMPARE(answer.value("sheet").toBool(), !sheet.isEmpty());
        if (sheet.isEmpty())
            return;
        QCOMPARE(answer.value("title").toString(), sheet.value("title").toString());
        QCOMPARE(answer.value("depict").toString(), sheet.value("depict").toString());
        const QVariantList entries = answer.value("entries").toList();
        // Checked before the last entry is taken further down: a failed comparison leaves the
        // function, so constLast() never meets an empty list.
        QCOMPARE(entries.size(), sheet.value("count").toInt());
        QStringList emphasised;
        for (const QVariant &e : entries)
            if (e.toMap().value("emphasis").toBool())
                emphasised << e.toMap().value("name").toString();
        QCOMPARE(emphasised, sheet.value("emphasised").toStringList());
        // A package's button opens its link; the sheet stays.
        AppDownloadPageCtrl::openLink(entries.constLast().toMap().value("link").toString());
        // Opening the sheet had reached no link, as compared above, so this one comes from the
        // entry's button alone.
        QCOMPARE(opener.opened.size(), 1);
    }

    void downloadSite()
    {
        AppDownloadPageCtrl page;
        // Needs no load() first: the address of the site is a constant of the client, not part of
        // the service's list.
        QVERIFY(page.openSite());
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(MyAboutConfig::downloadUrl)});
    }

    // ---- the version publishing form

    void publish_data()
    {
        // One entry per input of the form, in this fixed order; publish() hands them over by
        // index, so each row needs all five, empty ones included.
        QTest::addColumn<QStringList>("links");   // arm64, arm32, x64, QRB7, desktop
        QTest::addColumn<QString>("version");
        QTest::addColumn<QList<FakeReply>>("answers");
        QTest::addColumn<QStringList>("posted");   // "type branch" per record sent
        QTest::addColumn<QStringList>("shownToasts");
        QTest::addColumn<QStringList>("serviceToasts");
        // No prepared answers; the rows that use it expect each post they cause to succeed.
        const QList<FakeReply> ok;
        // An android group without its links is named in a toast and skipped, and the rest is
        // still published. The desktop build is the one group whose missing link is passed over in
        // silence, as the next two rows show.
        QTest::addRow("only the desktop link") << QStringList{"", "", "", "", "https://d/l"} << "810" << ok
                                               << QStringList{"linux Main"}
                                               << QStringList{"android Main need linke", "android QRB7 need linke", "添加成功"}
                                               << QStringList{};
        // The Main build needs all three of its links: arm64 and arm32 without x64 publish
        // nothing. With the other groups empty too, the closing toast says there was nothing to
        // publish.
        QTest::addRow("two of three android links") << QStringList{"https://d/64", "https://d/32", "", "", ""} << "810" << ok
                                                    << QStringList{}
                                                    << QStringList{"android Main need linke", "android QRB7 need linke", "没有可发布的版本"}
                                                    << QStringList{};
        QTest::addRow("every link empty") << QStringList{"", "", "", "", ""} << "810" << ok << QStringList{}
                                          << QStringList{"android Main need linke", "android QRB7 need linke", "没有可发布的版本"}
                                          << QStringList{};
        // The version code is converted before anything is sent, so a bad one stops the form
        // although all five links are there, and its toast is the only one.
        QTest::addRow("a letter in the code") << QStringList{"https://d/64", "https://d/32", "https://d/x", "https://d/q", "https://d/l"}
                                              << "8a0" << ok << QStringList{} << QStringList{"version to Int error"} << QStringList{};
        // Five links make three records, because arm64, arm32 and x64 travel together as the
        // packages of android Main.
        QTest::addRow("every link") << QStringList{"https://d/64", "https://d/32", "https://d/x", "https://d/q", "https://d/l"} << "810"
                                    << ok << QStringList{"android Main", "android QRB7", "linux Main"} << QStringList{"添加成功"}
                                    << QStringList{};
        // The first failure ends the run: the linux record is never sent and the success toast
        // does not appear. The record already accepted is still counted.
        QTest::addRow("the second post fails") << QStringList{"https://d/64", "https://d/32", "https://d/x", "https://d/q", "https://d/l"}
                                               << "810" << QList<FakeReply>{FakeReply::envelope(2000), FakeReply::envelope(4001)}
                                               << QStringList{"android Main", "android QRB7"} << QStringList{}
                                               << QStringList{"权限不足"};
        // A failure of the only post gives a count of 0; the hints about the missing android links
        // were shown before it was sent.
        QTest::addRow("the last post fails") << QStringList{"", "", "", "", "https://d/l"} << "810"
                                             << QList<FakeReply>{FakeReply::envelope(5000)} << QStringList{"linux Main"}
                                             << QStringList{"android Main need linke", "android QRB7 need linke"}
                                             << QStringList{"服务器错误"};
    }
    void publish()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, version);
        QFETCH(QList<FakeReply>, answers);
        QFETCH(QStringList, posted);
        QFETCH(QStringList, shownToasts);
        QFETCH(QStringList, serviceToasts);
        // The answers must be in place before doAddVersion() starts posting.
        versions.publishAnswers = answers;
        ServerAppVersionCtrl form;
        form.version.setText(version);
        form.androidArm64.setText(links[0]);
        form.androidArm32.setText(links[1]);
        form.androidX64.setText(links[2]);
        form.androidQrb7.setText(links[3]);
        form.desktop.setText(links[4]);
        const int count = dbWait(form.doAddVersion());
        QStringList sent;
        for (const FakeRequest &r : std::as_const(versions.published))
            sent << r.query.queryItemValue("type") + u' ' + r.query.queryItemValue("branch");
        QCOMPARE(sent, posted);
        QCOMPARE(popups, shownToasts);
        QCOMPARE(toasts, serviceToasts);
        // The failing post is among those sent but not among those counted, and since the run
        // stops there it can be one at most: in "the second post fails" two are sent and the count
        // is 1.
        QCOMPARE(count, posted.size() - (serviceToasts.isEmpty() ? 0 : 1));
        // The inputs keep what was typed.
        QCOMPARE(form.desktop.text(), links[4]);
    }

    // One publication as the service receives it: the query in its order, the packages and the
    // change log in the form body.
    void publicationRequest()
    {
        ServerAppVersionCtrl form;
        QCOMPARE(form.name.text(), QString("0.8.0 正式版"));
        QCOMPARE(form.version.text(), QString("800"));
        QVERIFY(form.important());
        QVERIFY(!form.necessary());
        // Both switches are turned away from the defaults checked above, so the query further down
        // proves that the setters reach the request.
        form.setImportant(false);
        form.setNecessary(true);
        form.depict.setText("描述 & 说明");
        form.log.setText("- 修复\n- 新功能");
        form.androidArm64.setText("https://d/64");
        form.androidArm32.setText("https://d/32");
        form.androidX64.setText("https://d/x");
        // Only the three links of android Main are filled in, so exactly one record goes out.
        QCOMPARE(dbWait(form.doAddVersion()), 1);
        QCOMPARE(versions.published.size(), 1);
        const FakeRequest &r = versions.published[0];
        QStringList keys;
        for (const auto &[key, value] : r.query.queryItems(QUrl::FullyDecoded))
            keys << key;
        // The order of the keys is compared too. The extra parentheses keep the commas of the list
        // from being read as further arguments of the macro.
        QCOMPARE(keys, (QStringList{"name", "version", "version_str", "branch", "type", "depict", "link", "important", "access", "necessary"}));
        QCOMPARE(r.query.queryItemValue("name", QUrl::FullyDecoded), QString("0.8.0 正式版"));
        // The & in the text would start a new query item if it were sent unescaped; that it comes
        // back whole shows the value was percent-encoded.
        QCOMPARE(r.query.queryItemValue("depict", QUrl::FullyDecoded), QString("描述 & 说明"));
        // The record's own link is the client's download site; the typed links appear only in the
        // package list of the body.
        QCOMPARE(r.query.queryItemValue("link", QUrl::FullyDecoded), MyAboutConfig::downloadUrl);
        // A switch is sent as 100 for yes and 200 for no: important was turned off and gives 200,
        // necessary was turned on and gives 100.
        QCOMPARE(r.query.queryItemValue("important"), QString("200"));
        QCOMPARE(r.query.queryItemValue("necessary"), QString("100"));
        QCOMPARE(r.query.queryItemValue("access"), QString("200"));
        QVERIFY(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        const QUrlQuery body = r.form();
        QCOMPARE(body.queryItemValue("log", QUrl::FullyDecoded), QString("- 修复\n- 新功能"));
        const json packages = json::parse(body.queryItemValue("downlist", QUrl::FullyDecoded).toStdString());
        // The packages go out as arm64, x86_64, arm32, which is not the order of the form's
        // inputs. As json is the ordered variant here, the comparison of the two dumps also fixes
        // the order of the keys.
        const json expected = json::array({{{"name", "arm64"}, {"depict", "支持绝大多数设备"}, {"link", "https://d/64"}},
                                           {{"name", "x86_64"}, {"depict", "一般用于模拟器和一些旧平板"}, {"link", "https://d/x"}},
                                           {{"name", "arm32"}, {"depict", "一般用于一些旧手机"}, {"link", "https://d/32"}}});
        QCOMPARE(QString::fromStdString(packages.dump()), QString::fromStdString(expected.dump()));
    }

    // ---- the service-address page

    void derive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("fields");   // prefix, referer, origin, host; empty: refused
        // Blanks are removed inside the text as well as at its ends, and the path gets a closing
        // slash. The referer is the root with a slash, the origin the same without it, and the
        // host keeps the port.
        QTest::addRow("blanks and a port") << " https://ex ample.com:8443/ api "
                                           << QStringList{"https://example.com:8443/api/", "https://example.com:8443/",
                                                          "https://example.com:8443", "example.com:8443"};
        // An address without a port gives a host without one; no default port is added.
        QTest::addRow("http without a path") << "http://example.com"
                                             << QStringList{"http://example.com/", "http://example.com/", "http://example.com", "example.com"};
        QTest::addRow("tab and newline") << "http://10.0.0.2:81/\tx\n"
                                         << QStringList{"http://10.0.0.2:81/x/", "http://10.0.0.2:81/", "http://10.0.0.2:81", "10.0.0.2:81"};
        QTest::addRow("ftp") << "ftp://example.com/" << QStringList{};
        QTest::addRow("no scheme") << "example.com/api" << QStringList{};
        QTest::addRow("upper-case scheme") << "HTTP://example.com/" << QStringList{};
    }
    void derive()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, fields);
        ServerNetWorkSettingCtrl page;
        // The page opens with the addresses the client is using, which init() has just set back to
        // the first service.
        QCOMPARE(page.prefix.text(), MyUrl_e::myUrl_prefix);
        QCOMPARE(page.host.text(), MyUrl_e::myUrl_host);
        // What a refused address must leave behind: the prefix as typed, blanks and all, and the
        // other three fields untouched.
        const QStringList before{typed, page.referer.text(), page.origin.text(), page.host.text()};
        page.prefix.setText(typed);
        QCOMPARE(page.derive(), !fields.isEmpty());
        const QStringList now{page.prefix.text(), page.referer.text(), page.origin.text(), page.host.text()};
        QCOMPARE(now, fields.isEmpty() ? before : fields);
        QCOMPARE(popups, fields.isEmpty() ? QStringList{"BaseUrl不符合要求"} : QStringList{});
    }

    void check_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("code");
        QTest::addRow("available") << FakeReply::envelope(2000, 200) << "服务器正常可用" << qint64(200);
        // The status may come as text: "401" is read as the number 401.
        QTest::addRow("as text") << FakeReply::envelope(2000, "401") << "服务器忙碌" << qint64(401);
        QTest::addRow("400") << FakeReply::envelope(2000, 400) << "服务器不可工作" << qint64(400);
        QTest::addRow("402") << FakeReply::envelope(2000, 402) << "服务器正在更新" << qint64(402);
        // A status the page has no text for leaves the checking text standing, but the code itself
        // is still stored.
        QTest::addRow("503") << FakeReply::envelope(2000, 503) << "正在检测中..." << qint64(503);
        // A failed request and an answer that cannot be read both count as status 500.
        QTest::addRow("failing") << FakeReply::envelope(5000) << "服务器异常" << qint64(500);
        QTest::addRow("unreadable") << FakeReply::text("<html>", "text/html") << "服务器异常" << qint64(500);
    }
    // A check asks the server as typed, with the typed headers, and never sends it the token.
    void check()
    {
        QFETCH(FakeReply, answer);
        QFETCH(QString, status);
        QFETCH(qint64, code);
        // A server the client is not pointed at, so its requests can only come from the address
        // typed into the page; svc having none, as checked at the end, completes the proof.
        FakeService third;
        third.on("GET", "/api/global/available", answer);
        // There has to be a token for its absence from the request to mean anything.
        MyNet_c::to()->setJwtUser(QStringLiteral("secret-token"));
        ServerNetWorkSettingCtrl page;
        page.prefix.setText(third.base() + u'/');
        page.referer.setText("r-value");
        page.origin.setText("o-value");
        page.host.setText(QStringLiteral("127.0.0.1:%1").arg(third.port()));
        dbWait(page.check());
        // Taken back before the comparisons: a failing one returns at once and would leave the
        // token to the tests that follow.
        MyNet_c::to()->setJwtUser(QString());
        QCOMPARE(page.statusText(), status);
        QCOMPARE(page.testedAddress(), third.base() + u'/');
        QCOMPARE(page.lastStatusCode(), code);
        // The result is not only the page's: the global store takes it as well.
        QCOMPARE(GlobalStore::global_s()->serverAvailable(), code);
        QCOMPARE(third.requests().size(), 1);
        const FakeRequest &r = third.requests()[0];
        QCOMPARE(r.header("Referer"), QByteArray("r-value"));
        QCOMPARE(r.header("Origin"), QByteArray("o-value"));
        QVERIFY(!r.hasHeader("JwtUser"));
        QVERIFY(svc.requests().isEmpty());
    }

    // The answer of an earlier address that comes last is dropped.
    void checksOutOfOrder()
    {
        FakeService slow;
        slow.on("GET", "/api/global/available", FakeReply::envelope(2000, 200).after(std::chrono::milliseconds(1500)));
        FakeService quick;
        quick.on("GET", "/api/global/available", FakeReply::envelope(2000, 402));
        ServerNetWorkSettingCtrl page;
        page.prefix.setText(slow.base() + u'/');
        // A QCoro task runs at once up to its first wait, so the status already reads as checking
        // on the next line. The task is kept so that its end can be awaited below.
        QCoro::Task<> first = page.check();
        QCOMPARE(page.statusText(), QString("正在检测中..."));
        page.prefix.setText(quick.base() + u'/');
        dbWait(page.check());
        QCOMPARE(page.statusText(), QString("服务器正在更新"));
        // Only after the slow answer has been handled can the next lines show that it changed
        // nothing. The task can be moved but not copied.
        dbWait(std::move(first));
        QCOMPARE(slow.requests().size(), 1);
        QCOMPARE(page.statusText(), QString("服务器正在更新"));
        QCOMPARE(page.testedAddress(), quick.base() + u'/');
        // Still the 402 of the second check, not the 200 that arrived after it.
        QCOMPARE(page.lastStatusCode(), qint64(402));
    }

    // Saving: the values become the client's and row 1200007. Another origin signs out first, so
    // neither the token nor the auto-sign-in cookie reaches the new server, and says so as a
    // sign-out does; the same origin keeps the sign-in.
    void save_data()
    {
        QTest::addColumn<bool>("otherOrigin");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("another origin") << true << QStringList{QStringLiteral("已退出登录")};
        QTest::addRow("the same origin") << false << QStringList();
    }
    void save()
    {
        QFETCH(bool, otherOrigin);
        QFETCH(QStringList, shown);
        FakeService &target = otherOrigin ? other : svc;
        // The target refuses the sign-in as expired: a client with a cookie would try to renew
        // the sign-in with it there.
        target.on("GET", "/api/test/expired", FakeReply::envelope(4000));
        // The same-origin prefix ends in /v2/, so there the request made below arrives under this
        // path, while the other server sees it without the /v2.
        target.on("GET", "/v2/api/test/expired", FakeReply::envelope(4000));
        SettingTestStores::setRow(UserStore::autoSignInCookieId, QStringLiteral("auto=old-server-cookie"));
        // The row's name is part of the token, so one left over from the previous row cannot pass
        // for this one.
        const QString token = QStringLiteral("old-server-token-") + QString::fromLatin1(QTest::currentDataTag());
        myDetach(user->signIn_todo(token), QStringLiteral("signIn_todo"));
        // The sign-in was started without waiting for it, so its effect is awaited here; the
        // address must not change before it is complete.
        QTRY_VERIFY(user->isLogin());
        QCOMPARE(MyNet_c::to()->jwtUser(), token);

        ServerNetWorkSettingCtrl page;
        page.prefix.setText(otherOrigin ? other.base() + u'/' : sameOriginPrefix(svc));
        // Brings referer, origin and host in line with the new prefix, which save() then takes
        // over together.
        QVERIFY(page.derive());
        popups.clear();
        // Returns whether the origin changed, that is, whether the user was signed out.
        QCOMPARE(page.save(), otherOrigin);
        QCOMPARE(popups, shown);
        QCOMPARE(MyUrl_e::myUrl_prefix, page.prefix.text());
        QCOMPARE(MyUrl_e::myUrl_host, QStringLiteral("127.0.0.1:%1").arg(target.port()));
        // The client's own values change at once, as just compared, but the row may be written
        // after save() has returned.
        QTRY_VERIFY(SettingTestStores::row(MyUrl_e::settingId).has_value());
        const json stored = json::parse(SettingTestStores::row(MyUrl_e::settingId)->toStdString());
        QCOMPARE(QString::fromStdString(stored.dump()),
                 QString::fromStdString(json{{"prefix", page.prefix.text().toStdString()}, {"referer", page.referer.text().toStdString()},
                                             {"origin", page.origin.text().toStdString()}, {"host", page.host.text().toStdString()}}.dump()));
        QCOMPARE(user->isLogin(), !otherOrigin);

        // Drops what signing in or saving may have sent, so the routes below belong to the one
        // request that follows.
        target.clearRequests();
        // Completes after any renewal it caused.
        dbWait(MyNet_c::to()->myGet(QStringLiteral("/api/test/expired"), false));
        QStringList routes;
        for (const FakeRequest &r : target.requests()) {
            routes << r.route;
            // On the same origin each request, the renewal included, carries the token; on another
            // origin none does.
            QCOMPARE(r.header("JwtUser") == token.toUtf8(), !otherOrigin);
            // Even on the same origin the cookie goes only to the renewal route, not along with
            // the ordinary request.
            QCOMPARE(r.header("Cookie").contains("old-server-cookie"), !otherOrigin && r.route.endsWith("auto_signin"));
        }
        // The same origin renews the sign-in there with the cookie; another origin never hears of it.
        QCOMPARE(routes.filter(QStringLiteral("/api/user/login/auto_signin")).size(), otherOrigin ? 0 : 1);
        // The stored cookie is gone as well, so no later renewal can send it to the new server.
        if (otherOrigin)
            QCOMPARE(SettingTestStores::row(UserStore::autoSignInCookieId), std::nullopt);

        // Back to the first server, signed out.
        user->signOut_todo();
        pointUrlsAt(svc);
    }
};

// Starts the tests under a QCoreApplication, which gives the event loop that the waits and the
// fake services need without a window system. The class declares Q_OBJECT in a .cpp, so its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestServerPages)
#include "tst_serverpages.moc"
