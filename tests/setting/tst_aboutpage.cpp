// The about page's update check and change log, and the settings store's version operations
// behind them, against the fake maker's service.
#include "AboutPageCtrl.h"
#include "FakeVersions.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MySheet.h"
#include "ServicePoint.h"
#include "SettingTestSupport.h"

#include <QTcpServer>
#include <QTest>

using json = nlohmann::ordered_json;

// Each test sets the fake service's answers through versions, runs the page controller or the
// settings store, then looks at the navigator's stack, the toasts or the recorded requests. The
// stores and the service are shared, so init() clears their traces.
class TestAboutPage : public QObject {
    Q_OBJECT

    SettingTestStores s;
    FakeService svc;
    FakeVersions versions{svc};
    // Filled by the service client's toast hook, which holds a pointer to this list; other
    // messages are read from MyPopup.
    QStringList toasts;

    QObject overlay;   // stands for the frame's overlay layer

    // The update sheet on top of the navigator, as its view would get it; null when none is open.
    static MySheet_c *topUpdateSheet()
    {
        const auto &stack = MyNavigator_c::instance()->stack();
        if (stack.isEmpty())
            return nullptr;
        // The stack entry carries its sheet as a QObject under "call". A missing or foreign object
        // casts to null, and the content check below tells the update sheet from other sheets.
        auto *sheet = qobject_cast<MySheet_c *>(stack.constLast().properties.value("call").value<QObject *>());
        return sheet && sheet->content() == QVariant(SettingStore::updateSheetUrl()) ? sheet : nullptr;
    }

private slots:
    void initTestCase()
    {
        s.open();
        pointAtService(svc, &toasts);
        MyNavigator_c::instance()->attachOverlay(&overlay);
    }
    void init()
    {
        // Runs before each data row too, not only before each test function. The stored ignored
        // version is not reset here, so it carries over from row to row.
        toasts.clear();
        svc.clearRequests();
        MyPopup::closeEasy();
        MyNavigator_c::instance()->reset();
        versions.reset();
        s.setting->lastVersion.reset();
        s.setting->lowestVersion.reset();
        s.setting->versionLog.reset();
    }

    // Row 1: the latest version is offered when it is newer, an ignored one included.
    void checkUpdate_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("ignored");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("toast");   // the last toast shown
        const auto record = [](qint64 v) { return QByteArray::fromStdString(json{{"code", 2000}, {"data", FakeVersions::record(v, "x")}}.dump()); };
        // The running version counts as 800: 801 is above it and offered, while 800 and 700 are
        // not and give the toast that it is up to date.
        QTest::addRow("newer") << record(801) << qint64(800) << true << "";
        QTest::addRow("same") << record(800) << qint64(800) << false << "当前版本已经是最新的辣";
        QTest::addRow("older") << record(700) << qint64(800) << false << "当前版本已经是最新的辣";
        // 805 is above 800, so the about page offers it though it is ignored. setIgnoreVersion()
        // does not lower the number, so 805 stays in force for the rows below; they expect no
        // offer from a failed answer and are not affected by it.
        QTest::addRow("ignored") << record(805) << qint64(805) << true << "";
        // A failed check is no answer: its failure shows, never "the latest".
        QTest::addRow("4011") << QByteArray(R"({"code":4011,"data":{},"tip":""})") << qint64(800) << false << "";
        QTest::addRow("not a record") << QByteArray(R"({"code":2000,"data":[1]})") << qint64(800) << false << "新版本信息获取失败";
    }
    void checkUpdate()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, ignored);
        QFETCH(bool, offered);
        QFETCH(QString, toast);
        s.setting->setIgnoreVersion(ignored);
        versions.last = FakeReply::text(answer, "application/json");
        AboutPageCtrl page;
        QCOMPARE(dbWait(page.checkUpdate()), offered);
        // The sheet may reach the stack after checkUpdate() has returned, so this waits for it;
        // when none is expected the comparison can hold on the first try.
        QTRY_COMPARE(topUpdateSheet() != nullptr, offered);
        if (offered) {
            QCOMPARE(topUpdateSheet()->title(), QString("新版本"));
            QVERIFY(topUpdateSheet()->dismissible());
            QCOMPARE(topUpdateSheet()->contentProperties().value("version").toLongLong(), qlonglong(ignored > 800 ? 805 : 801));
        }
        // Empty for the 4011 row too: that refusal is told through the client's toast hook and
        // lands in toasts, as failureTexts() shows.
        QCOMPARE(MyPopup::instance()->kind() == MyPopup::Kind::Toast ? MyPopup::instance()->text() : QString(), toast);
        const auto asked = svc.requestsTo("/api/procedure/get/lastVersion");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].query.queryItemValue("type"), QString("linux"));
        QCOMPARE(asked[0].query.queryItemValue("branch"), QString("Main"));
        // The start-up check honours the ignored version; the about page does not.
        if (ignored > 800)
            QCOMPARE(dbWait(s.setting->checkUpdate(false, true)), std::nullopt);
    }

    // The service unreachable: the client's network error toast, and nothing claims the latest.
    void checkWithTheServiceUnreachable()
    {
        const QString prefix = MyUrl_e::myUrl_prefix;
        QTcpServer closed;   // a port nobody listens on once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read while listening, as serverPort() returns 0 after close().
        const quint16 port = closed.serverPort();
        closed.close();
        MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        const bool offered = dbWait(AboutPageCtrl().checkUpdate());
        // Put back before the first check: a failing QVERIFY returns at once and would leave later
        // tests on the dead port.
        MyUrl_e::myUrl_prefix = prefix;
        QVERIFY(!offered);
        QVERIFY(!toasts.isEmpty());
        QVERIFY(!toasts.contains(MyViewStr_e::tip_update_alreadyLast()));
        QVERIFY(MyPopup::instance()->text() != MyViewStr_e::tip_update_alreadyLast());
        QVERIFY(!topUpdateSheet());
    }

    // When the service answers 4011, each operation gives one toast with its own text. The whole
    // list is compared, so an additional toast fails the test too.
    void failureTexts()
    {
        versions.last = FakeReply::envelope(4011);
        QCOMPARE(dbWait(AboutPageCtrl().checkUpdate()), false);
        QCOMPARE(toasts, QStringList{"新版本信息获取失败"});
        toasts.clear();
        versions.log = FakeReply::envelope(4011);
        const QVariantMap log = dbWait(AboutPageCtrl().changeLog());
        QCOMPARE(log.value("emptyText").toString(), QString("[空空如也]"));
        QCOMPARE(toasts, QStringList{"更新日志获取失败"});
    }

    // Row 2: the whole history (from 0), newest first, or "[空空如也]".
    void changeLog_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("markdown");
        // Built from local time, so the expected 14:03 does not depend on the time zone the test
        // runs in.
        const qint64 t = QDateTime(QDate(2023, 5, 6), QTime(14, 3)).toSecsSinceEpoch();
        // The older record comes first here, so the expected markdown also proves the reordering.
        // 0.8.2 has 100 after its name and -1 as its time, which gives the 重要 mark and no date;
        // 0.8.1 has 200 and a real time, which gives the date alone.
        const json two = json::array({FakeVersions::record(801, "0.8.1", 200, 200, t, "修复"),
                                      FakeVersions::record(802, "0.8.2", 100, 200, -1, "新功能")});
        QTest::addRow("records") << QByteArray::fromStdString(json{{"code", 2000}, {"data", two}}.dump())
                                 << "## 0.8.2\n` 重要 `\n新功能\n- - -\n## 0.8.1\n` 2023-05-06 14:03 `\n修复\n- - -\n";
        QTest::addRow("empty") << QByteArray(R"({"code":2000,"data":[]})") << "";
        QTest::addRow("failing") << QByteArray(R"({"code":5000,"data":[]})") << "";
        QTest::addRow("not a list") << QByteArray(R"({"code":2000,"data":{"a":1}})") << "";
        // An empty answer is the mark by which changeLog() makes the service unreachable for this
        // row.
        QTest::addRow("unreachable") << QByteArray() << "";
    }
    void changeLog()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, markdown);
        if (answer.isEmpty())
            svc.setReachable(false);
        else
            versions.log = FakeReply::text(answer, "application/json");
        const QVariantMap log = dbWait(AboutPageCtrl().changeLog());
        // Restored before the checks, since a failing one returns and would leave the service down
        // for the next row.
        svc.setReachable(true);
        QCOMPARE(log.value("markdown").toString(), markdown);
        QCOMPARE(log.value("emptyText").toString(), markdown.isEmpty() ? QString("[空空如也]") : QString());
        QCOMPARE(s.setting->versionLog, std::nullopt);   // the whole history is not kept
        if (!answer.isEmpty())
            QCOMPARE(svc.requestsTo("/api/procedure/get/versionLog").value(0).query.queryItemValue("from"), QString("0"));
    }

    // The update sheet's content: necessary only when the lowest supported version is above the
    // running one and required; a failing lowest-version request never makes it necessary.
    void updateSheet_data()
    {
        QTest::addColumn<QByteArray>("lowest");
        QTest::addColumn<bool>("necessary");
        const auto record = [](qint64 v, qint64 necessary) {
            return QByteArray::fromStdString(json{{"code", 2000}, {"data", FakeVersions::record(v, "x", 200, necessary)}}.dump());
        };
        // Both conditions are needed. 800 is not above the running 800, so its 100 (required) has
        // no effect; 801 with 100 makes the update necessary; 801 with 200 does not.
        QTest::addRow("supported") << record(800, 100) << false;
        QTest::addRow("required") << record(801, 100) << true;
        QTest::addRow("not required") << record(801, 200) << false;
        QTest::addRow("failing") << QByteArray(R"({"code":5000,"data":{}})") << false;
    }
    void updateSheet()
    {
        QFETCH(QByteArray, lowest);
        QFETCH(bool, necessary);
        versions.last = FakeReply::envelope(2000, FakeVersions::record(810, "0.8.10", 100));
        versions.lowest = FakeReply::text(lowest, "application/json");
        versions.log = FakeReply::envelope(2000, json::array({FakeVersions::record(810, "0.8.10", 100, 200, -1, "log")}));
        QVERIFY(dbWait(s.setting->checkUpdate(false, false)));
        const auto sheet = dbWait(s.setting->prepareUpdateSheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->necessary, necessary);
        QCOMPARE(sheet->version.version_str, QString("0.8.10"));
        QCOMPARE(sheet->logText, QString("## 0.8.10\n` 重要 `\nlog\n- - -\n"));
        // The sheet asks for the log from the running version, 800, while the about page asks from
        // 0.
        QCOMPARE(svc.requestsTo("/api/procedure/get/versionLog").value(0).query.queryItemValue("from"), QString("800"));
        // A required update cannot be dismissed.
        dbWait(s.setting->showUpdate());
        QTRY_VERIFY(topUpdateSheet());
        QCOMPARE(topUpdateSheet()->dismissible(), !necessary);
        QCOMPARE(topUpdateSheet()->contentProperties().value("necessary").toBool(), necessary);
    }

    // Ignoring 805 after 810 changes nothing: 810 is checked both in the store and in its database
    // row, where it is kept as text.
    void ignoreVersionOnlyGrows()
    {
        s.setting->setIgnoreVersion(810);
        s.setting->setIgnoreVersion(805);
        QCOMPARE(s.setting->ignoreVersion(), 810);
        QCOMPARE(SettingTestStores::row(SettingStore::ignoreVersionRow), std::optional<QString>("810"));
    }

    // Missing fields are filled with defaults, while a wrongly typed id or version makes the whole
    // record unreadable.
    void versionRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("downloads");
        QTest::addRow("no type or branch") << QByteArray(R"({"version":801})") << true << "linux" << 0;
        // The downloads have to come as JSON text; a real array is passed over, and the record
        // stays readable with no downloads.
        QTest::addRow("downlist as an array") << QByteArray(R"({"downlist":[{"name":"x"}]})") << true << "linux" << 0;
        const auto text = [](const json &j) { return QByteArray::fromStdString(j.dump()); };
        QTest::addRow("downlist text") << text({{"type", "android"}, {"downlist", R"([{"name":"arm64","link":"l"}])"}})
                                       << true << "android" << 1;
        // The second name is a number, so reading stops there and the one entry before it stays.
        QTest::addRow("broken downlist keeps what was read")
            << text({{"downlist", R"([{"name":"a"},{"name":1}])"}}) << true << "linux" << 1;
        QTest::addRow("id not an integer") << QByteArray(R"({"id":"7"})") << false << "" << 0;
        QTest::addRow("version as text") << QByteArray(R"({"version":"801"})") << false << "" << 0;
    }
    void versionRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(QString, type);
        QFETCH(int, downloads);
        try {
            const ProcedureUpdateEntity_c r = ProcedureUpdateEntity_c::fromJson(json::parse(text.toStdString()));
            // Reached only if fromJson() did not throw, so an unreadable row that parses fails
            // here; a readable row that throws fails in the catch.
            QVERIFY(readable);
            QCOMPARE(r.type, type);
            QCOMPARE(r.branch, QString("Main"));
            QCOMPARE(r.downlist.size(), downloads);
            QCOMPARE(ProcedureUpdateEntity_c::fromJson(r.toJson()), r);
        } catch (const std::exception &) {
            QVERIFY(!readable);
        }
    }
};

QTEST_GUILESS_MAIN(TestAboutPage)
#include "tst_aboutpage.moc"
