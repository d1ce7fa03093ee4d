// The plugin registry, the plugin manager's rows and actions, and the screen mask's record, over a
// real database file and the fake service on 127.0.0.1 (its "/api/plugins/get/pluginList").
#include "DataBaseStore.h"
#include "DbTestSupport.h"
#include "FakeService.h"
#include "GlobalStore.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyUrl_e.h"
#include "PluginsManagerCtrl.h"
#include "PluginsStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

// Builds one plugin entry in the shape the service lists. The default name and depict differ from
// the built-in texts, so a test can tell from the name alone which source a record came from. Both
// app version limits start at -1, no limit, so a test that wants one overwrites that key.
json record(qint64 tag, qint64 version, const QString &name = u"服务的插件"_s, const QString &depict = u"说明"_s)
{
    return {{"tag", tag}, {"name", name.toStdString()}, {"info", "服务的说明"}, {"depict", depict.toStdString()},
            {"version", version}, {"config", json::object()}, {"minLimitAppVersion", -1}, {"maxLimitAppVersion", -1},
            {"isInstalled", false}};
}

// Dereferences the parsed result at once, so j has to be a record the parser accepts, with a tag
// from 1 to 4. Tests with unacceptable tags go through autoSwitchInit() instead and check for an
// empty result.
MyPluginItem_c item(const json &j) { return *myPluginFromJson(j, {}); }

} // namespace

class TestPluginsStore : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> m_svc;
    std::unique_ptr<DataBaseStore> m_db;
    // Declared after m_db, so it is destroyed before the database even when close() has not run.
    // close() keeps the same order by hand.
    std::unique_ptr<PluginsStore> m_plugins;
    json m_offer = json::array();   // what the service lists; null: it fails
    QStringList m_alerts;           // "title|text" of each alert
    bool m_answer = true;           // the answer to a cancellable alert

    void open()
    {
        // Closing first makes open() usable at any moment. The database is registered and
        // initialised before startPlugins(), because the plugin store's initDo() reads the
        // installed plugins from its rows.
        close();
        m_db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(m_db.get());
        dbWait(m_db->initDataBase());
        startPlugins();
    }
    // A new plugin store over the same database (a new start of the program).
    void startPlugins()
    {
        // The registry is given raw pointers, so it is emptied before the old plugin store is
        // destroyed. The database stays open across this restart and is put back straight away for
        // the next store to find.
        if (m_plugins) {
            MyStoreRegistry::reset();
            MyStoreRegistry::put<DataBaseStore>(m_db.get());
            m_plugins.reset();
        }
        m_plugins = std::make_unique<PluginsStore>();
        MyStoreRegistry::put<PluginsStore>(m_plugins.get());
        // Takes the place of the dialog: the text is recorded and the answer comes at once.
        // m_answer counts only for alerts that can be cancelled; the others are always confirmed.
        // The hook is set before initDo(), so an alert raised during start-up is recorded too,
        // which startUp() relies on when it checks that there was none.
        m_plugins->alert = [this](QString title, QString text, bool cancellable) -> QCoro::Task<bool> {
            m_alerts << title + u'|' + text;
            co_return cancellable ? m_answer : true;
        };
        dbWait(m_plugins->initDo());
    }
    void close()
    {
        // Both open() and cleanup() call this, also when nothing is open, so a missing database
        // means there is nothing to do.
        if (!m_db)
            return;
        QTest::qWait(50);   // writes started without waiting land first
        // The database shuts down while both stores still exist. Then the registry lets go of its
        // pointers, and only after that are the objects destroyed, the plugin store before the
        // database.
        m_db->onClose();
        MyStoreRegistry::reset();
        m_plugins.reset();
        m_db.reset();
    }
    std::optional<QString> row(qint64 tag)
    {
        // value(0) gives an empty entry when the list itself is empty, so a missing row comes back
        // as nullopt and is never dereferenced.
        const auto rows = dbWait(m_db->plugins->gets(QList<qint64>{tag}));
        return rows.value(0) ? rows.value(0)->info.data : std::nullopt;
    }
    // Writes the row directly, past the plugin store, whose list of installed plugins does not
    // change by it. startUp() therefore calls startPlugins() afterwards to have the row read.
    void storeRow(qint64 tag, const QString &data) { dbWait(m_db->plugins->sets(PluginEntityDB::fromCreate(data, tag))); }
    std::optional<QString> setting(qint64 id) { return dbWait(m_db->singletion->getValues(QList<qint64>{id})).value(0); }
    QStringList installedTags()
    {
        QStringList out;
        // The tags are tried in rising order, so the result can be compared with a plain list
        // whatever order the plugins were installed in.
        for (qint64 tag : {1, 2, 3, 4})
            if (m_plugins->hasInstall(tag))
                out << QString::number(tag);
        return out;
    }

private slots:
    void initTestCase()
    {
        m_svc = std::make_unique<FakeService>();
        // The handler reads m_offer at the time of the request, so a test changes the answer by
        // assigning it, without registering again. Null gives an error envelope, while an empty
        // array is a successful answer that lists nothing.
        m_svc->on("GET", u"/api/plugins/get/pluginList"_s, [this](const FakeRequest &) {
            return m_offer.is_null() ? FakeReply::envelope(4011, {}) : FakeReply::envelope(2000, m_offer);
        });
        MyUrl_e::myUrl_prefix = m_svc->base() + u'/';
        MyNet_c::serviceOptions = {3000ms, 3000ms, 3000ms, 3};
    }
    void init()
    {
        // Removed before open(), while no store holds the file, so a test starts without rows left
        // by the one before it.
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database"_s).removeRecursively();
        m_offer = json::array();
        m_alerts.clear();
        m_answer = true;
        m_svc->clearRequests();
        open();
    }
    void cleanup() { close(); }

    // ---- records ----------------------------------------------------------------------------

    void versionTexts_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("text");
        QTest::addRow("2") << qint64(2) << u"0.0.2"_s;
        // Each part takes two decimal digits, counted from the right: 10203 splits into 1, 02 and
        // 03 and reads "1.2.3".
        QTest::addRow("10203") << qint64(10203) << u"1.2.3"_s;
        // For a negative code the two lower parts wrap around to 99 while the first stays 0, so -1
        // reads "0.99.99" and carries no minus sign.
        QTest::addRow("-1") << qint64(-1) << u"0.99.99"_s;
    }
    void versionTexts()
    {
        QFETCH(qint64, code);
        QFETCH(QString, text);
        QCOMPARE(MyPluginItem_c::versionString(code), text);
    }

    // The rows mark out the accepted range: 1 and 4 are its ends, 0 and 5 lie just outside. A
    // missing tag counts like one out of range. No accepted record can have the tag -1, so that
    // value is free to mean "no record".
    void recordTags_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("tag");   // -1: no record
        QTest::addRow("tag 1") << QByteArray(R"({"tag":1,"name":"x"})") << qint64(1);
        QTest::addRow("tag 4") << QByteArray(R"({"tag":4})") << qint64(4);
        QTest::addRow("tag 0") << QByteArray(R"({"tag":0})") << qint64(-1);
        QTest::addRow("tag -3") << QByteArray(R"({"tag":-3})") << qint64(-1);
        QTest::addRow("tag 5") << QByteArray(R"({"tag":5})") << qint64(-1);
        QTest::addRow("no tag") << QByteArray(R"({"name":"x"})") << qint64(-1);
    }
    void recordTags()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, tag);
        const auto read = m_plugins->autoSwitchInit(json::parse(text.toStdString()));
        QCOMPARE(read ? read->tag : -1, tag);
        if (read && tag == 1)
            QCOMPARE(read->info, QString());   // a record read from JSON replaces the built-in texts
    }

    // ---- the manager's list -----------------------------------------------------------------

    void supportListOffline()
    {
        // With the service failing, the list has to come from the built-in records, in the order
        // of their tags 1, 2 and 3.
        m_offer = nullptr;
        const QList<MyPluginItem_c> list = dbWait(m_plugins->getSupportPluginList());
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].name, u"Bilibili支持"_s);
        QCOMPARE(list[1].name, u"音乐云盘支持"_s);
        QCOMPARE(list[2].name, u"Webdav支持"_s);
        QCOMPARE(list[0].getVersionString(), u"0.0.2"_s);
        QCOMPARE(list[1].getVersionString(), u"0.0.1"_s);
        QCOMPARE(list[2].getVersionString(), u"0.0.2"_s);
        QVERIFY(!list[0].isInstalled);
        const FakeRequest r = m_svc->requestsTo(u"/api/plugins/get/pluginList"_s).constLast();
        // The raw query is compared, so the order and the repeated tag key matter as well. Tag 4,
        // the screen mask, is not asked for.
        QCOMPARE(r.rawQuery, u"appVersion=800&tag=1&tag=2&tag=3"_s);
    }

    void supportListFromTheService()
    {
        // One record is fewer than the three built-in ones, so it does not become the list: it
        // replaces the built-in record with the same tag, in place. Tag 2 sits at index 1, and its
        // neighbours keep their built-in names.
        m_offer = json::array({record(2, 7)});
        QList<MyPluginItem_c> list = dbWait(m_plugins->getSupportPluginList());
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].name, u"Bilibili支持"_s);
        QCOMPARE(list[1].name, u"服务的插件"_s);
        QCOMPARE(list[2].name, u"Webdav支持"_s);

        // Three or more: as the service sends them; elements that are no records are left out.
        m_offer = json::array({record(3, 1), "x", record(1, 5), json{{"tag", "1"}}, record(4, 1), record(2, 1)});
        list = dbWait(m_plugins->getSupportPluginList());
        QList<qint64> tags;
        for (const MyPluginItem_c &i : list)
            tags << i.tag;
        // Of the six elements the string and the object whose tag is text drop out. The other four
        // keep the service's order 3, 1, 4, 2, with tag 4 among them although it was not asked
        // for.
        QCOMPARE(tags, (QList<qint64>{3, 1, 4, 2}));
        // Asking for no tags gives a present but empty list, not nullopt, even though the service
        // still has records on offer.
        QCOMPARE(dbWait(m_plugins->getPluginList({})), std::optional<QList<MyPluginItem_c>>(QList<MyPluginItem_c>()));
    }

    // ---- install, update, remove ------------------------------------------------------------

    void compatibility_data()
    {
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("alert");   // "": installs
        QTest::addRow("min 801") << qint64(801) << qint64(-1) << u"* 当前App版本：800\n* 可用该插件的App版本：801 - 不限\n"_s;
        QTest::addRow("max 799") << qint64(-1) << qint64(799) << u"* 当前App版本：800\n* 可用该插件的App版本：不限 - 799\n"_s;
        // An upper limit of 0 does not limit, just like -1; otherwise version 800 would be above
        // it and the install refused.
        QTest::addRow("max 0") << qint64(-1) << qint64(0) << QString();
        QTest::addRow("max -1") << qint64(-1) << qint64(-1) << QString();
        // Both bounds are inclusive: a range of exactly 800 admits app version 800.
        QTest::addRow("800 - 800") << qint64(800) << qint64(800) << QString();
        // A lower limit of 0 is printed as 0, whereas -1 is printed as unlimited. The refusal here
        // comes from the upper limit, since 800 is above 700.
        QTest::addRow("limits 0 and 700") << qint64(0) << qint64(700) << u"* 当前App版本：800\n* 可用该插件的App版本：0 - 700\n"_s;
    }
    void compatibility()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(QString, alert);
        // Tag 3 installs without a notice of its own, so an alert in this test can only be the one
        // about compatibility.
        json r = record(3, 4);
        r["minLimitAppVersion"] = min;
        r["maxLimitAppVersion"] = max;
        dbWait(m_plugins->install(item(r)));
        QCOMPARE(m_plugins->enableWebdav(), alert.isEmpty());
        // A refused install leaves neither the switch nor a row, and an accepted one leaves both.
        // Checking the two together catches a store whose memory and database disagree.
        QCOMPARE(row(3).has_value(), alert.isEmpty());
        if (!alert.isEmpty())
            QCOMPARE(m_alerts, QStringList{u"该插件和当前app版本不兼容|"_s + alert});
    }

    void biliNotice()
    {
        QSignalSpy changed(m_plugins.get(), &PluginsStore::pluginsChanged);
        // Tag 1 shows a cancellable notice before its first install, and declining it has to leave
        // no trace in memory, in the switch or in the database.
        m_answer = false;
        dbWait(m_plugins->install(*myPluginBaseInit(1, false)));
        QVERIFY(!m_plugins->enableBili());
        QVERIFY(!m_plugins->hasInstall(1));
        QCOMPARE(m_alerts.size(), 1);
        QVERIFY(m_alerts[0].startsWith(u"Bilibili支持|• 该插件仅供学习使用"_s));
        // A row is written without install() waiting for it, so the test gives a stray write time
        // to land before it claims there is none.
        QTest::qWait(50);
        QVERIFY(!row(1));

        m_answer = true;
        dbWait(m_plugins->install(*myPluginBaseInit(1, false)));
        QVERIFY(m_plugins->enableBili());
        QVERIFY(changed.count() >= 1);
        QTRY_VERIFY(row(1));
        const json stored = json::parse(row(1)->toStdString());
        QCOMPARE(stored["tag"].get<int>(), 1);
        QCOMPARE(stored["isInstalled"].get<bool>(), true);
        // The JSON type keeps insertion order, so the first key shows that the record is written
        // with its tag in front.
        QCOMPARE(QString::fromStdString(stored.begin().key()), u"tag"_s);

        // An update: no notice, the record and the row replaced.
        dbWait(m_plugins->install(item(record(1, 9))));
        // The declined and the accepted install gave one alert each. The count staying at 2 shows
        // that installing over an existing record does not ask again.
        QCOMPARE(m_alerts.size(), 2);
        QCOMPARE(m_plugins->installed(1)->version, 9);
        QTRY_COMPARE(json::parse(row(1)->toStdString())["version"].get<int>(), 9);

        // Removed: the switch off, the row gone.
        dbWait(m_plugins->remove(*m_plugins->installed(1)));
        QVERIFY(!m_plugins->enableBili());
        QTRY_VERIFY(!row(1));
    }

    void otherKindsInstallWithoutNotice()
    {
        dbWait(m_plugins->install(*myPluginBaseInit(2, false)));
        dbWait(m_plugins->install(*myPluginBaseInit(3, false)));
        QVERIFY(m_plugins->enableMusicCloud());
        QVERIFY(m_plugins->enableWebdav());
        // m_answer is true here, so a notice would not stop either install. Only the empty alert
        // list proves that none was shown.
        QVERIFY(m_alerts.isEmpty());
    }

    // ---- start-up -----------------------------------------------------------------------------

    void startUp_data()
    {
        QTest::addColumn<QStringList>("rows");   // "tag:json"
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("logged");
        QTest::addRow("none") << QStringList() << QStringList() << false;
        QTest::addRow("one") << QStringList{u"1:"_s + QString::fromStdString(record(1, 2, u"存的名字"_s).dump())}
                             << QStringList{u"1"_s} << false;
        QTest::addRow("three") << QStringList{u"1:"_s + QString::fromStdString(record(1, 2).dump()),
                                              u"2:"_s + QString::fromStdString(record(2, 1).dump()),
                                              u"3:"_s + QString::fromStdString(record(3, 2).dump())}
                               << QStringList{u"1"_s, u"2"_s, u"3"_s} << false;
        // The unreadable row comes first on purpose: it is logged, and the good row after it still
        // has to load.
        QTest::addRow("not JSON beside a good one") << QStringList{u"1:{broken"_s, u"2:"_s + QString::fromStdString(record(2, 1).dump())}
                                                    << QStringList{u"2"_s} << true;
        // A version given as text where a number is expected spoils the whole record and is logged
        // like broken JSON.
        QTest::addRow("wrong types") << QStringList{u"3:{\"tag\":3,\"version\":\"2\"}"_s} << QStringList() << true;
        // The tag inside the JSON decides, not the id of the row. One out of range drops the
        // record without a log entry, since the text itself was readable.
        QTest::addRow("tag 0 under row 1") << QStringList{u"1:{\"tag\":0}"_s} << QStringList() << false;
        QTest::addRow("tag 5 under row 2") << QStringList{u"2:{\"tag\":5}"_s} << QStringList() << false;
        QTest::addRow("no tag") << QStringList{u"3:{\"name\":\"x\"}"_s} << QStringList() << false;
        QTest::addRow("a screen mask row is not read") << QStringList{u"4:"_s + QString::fromStdString(record(4, 1).dump())}
                                                       << QStringList() << false;
    }
    void startUp()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, installed);
        QFETCH(bool, logged);
        // Only the first colon separates the row id from its text. The second section runs to the
        // end of the string and so keeps the colons inside the JSON.
        for (const QString &r : rows)
            storeRow(r.section(u':', 0, 0).toLongLong(), r.section(u':', 1));
        LogCapture log(MyLogLevel::Severe);
        // init() has already started a store over an empty database, so a second start is needed
        // to read the rows just written. The log capture opens right before it and sees only what
        // this start reports.
        startPlugins();
        QCOMPARE(installedTags(), installed);
        QCOMPARE(log.contains(u"json解析错误"_s), logged);
        QCOMPARE(m_plugins->enableBili(), installed.contains(u"1"_s));
        QCOMPARE(m_plugins->enableMusicCloud(), installed.contains(u"2"_s));
        QVERIFY(!m_plugins->enableScreenMask());
        QVERIFY(m_alerts.isEmpty());
        // Only the data row "one" has tag 1 alone, and it is the one stored with a name of its
        // own, so the name can be checked here.
        if (installed == QStringList{u"1"_s}) {
            QCOMPARE(m_plugins->installed(1)->name, u"存的名字"_s);   // the stored texts, not the built-in ones
            QVERIFY(m_plugins->installed(1)->isInstalled);
        }
    }

    // ---- the manager page's rows ------------------------------------------------------------

    void managerRows()
    {
        PluginsManagerCtrl ctrl;
        QString sheet = u"none"_s;
        ctrl.showDepict = [&sheet](QString title, QString markdown) { sheet = title + u'|' + markdown; };
        m_offer = nullptr;
        dbWait(ctrl.load());
        QVERIFY(!ctrl.store()->isAllShimmer());
        QCOMPARE(ctrl.store()->count(), 3);
        QCOMPARE(ctrl.store()->at(0).toMap().value(u"versionText"_s).toString(), u"0.0.2"_s);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ctrl.buttonTextAt(i), u" 安装 "_s);

        // Installing the music cloud: rebuilt, then its description shown.
        dbWait(ctrl.tap(1));
        // One tap does whatever the row's button says. Here it said install, so the plugin is now
        // on and the same button offers to remove it.
        QVERIFY(m_plugins->enableMusicCloud());
        QCOMPARE(ctrl.buttonTextAt(1), u" 移除 "_s);
        QVERIFY(sheet.startsWith(u"音乐云盘支持|* 扩展支持音乐云盘"_s));

        // The service offers a higher version of it: " 更新 ", then " 移除 ".
        m_offer = json::array({record(2, 5), record(4, 1, u"遮罩"_s), record(3, 1, u"空说明"_s, QString())});
        // A second controller over the same plugin store, so it sees what the first one installed.
        // The service now lists three records, which are taken as they are: row 0 is tag 2, row 1
        // tag 4 and row 2 tag 3. Version 5 is above the installed built-in version 1, hence the
        // update button.
        PluginsManagerCtrl offered;
        offered.showDepict = ctrl.showDepict;
        dbWait(offered.load());
        QCOMPARE(offered.buttonTextAt(0), u" 更新 "_s);
        QCOMPARE(offered.buttonTextAt(1), QString());   // tag 4: no button
        dbWait(offered.tap(0));
        QCOMPARE(m_plugins->installed(2)->version, 5);
        QCOMPARE(offered.buttonTextAt(0), u" 移除 "_s);
        // An empty description: the sheet still opens, empty.
        sheet = u"none"_s;
        dbWait(offered.tap(2));
        QCOMPARE(sheet, u"空说明|"_s);

        // Removing asks first; confirming removes.
        QString asked;
        // Plays a user who confirms at once. Awaiting onConfirm() keeps the tap unfinished until
        // the plugin is removed, so the checks after it see the final state.
        offered.confirm = [&asked](QString question, std::function<QCoro::Task<>()> onConfirm) -> QCoro::Task<> {
            asked = question;
            co_await onConfirm();
        };
        dbWait(offered.tap(0));
        QCOMPARE(asked, u"确定移除插件 [服务的插件]?"_s);
        QVERIFY(!m_plugins->enableMusicCloud());
        QCOMPARE(offered.buttonTextAt(0), u" 安装 "_s);
    }

    // ---- screen mask ------------------------------------------------------------------------

    void maskRows_data()
    {
        QTest::addColumn<QString>("stored");   // "": no row
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("logged");
        QTest::addRow("none") << QString() << 0.5 << false;
        // 0.9 lies above the 0.7 that setOpacity() allows. The limit works in the setter only, so
        // a stored value is taken over unchanged.
        QTest::addRow("0.9 read as it is") << u"{\"enable\":true,\"color\":\"#ff112233\",\"opacity\":0.9}"_s << 0.9 << false;
        QTest::addRow("not JSON") << u"mask"_s << 0.5 << true;
    }
    void maskRows()
    {
        QFETCH(QString, stored);
        QFETCH(double, opacity);
        QFETCH(bool, logged);
        if (!stored.isEmpty())
            dbWait(m_db->singletion->setValue(PluginsStore::rowScreenMask, stored));
        LogCapture log(MyLogLevel::Severe);
        dbWait(m_plugins->initScreenMaskConfig());
        QVERIFY(m_plugins->hasScreenMaskConfig());
        QCOMPARE(m_plugins->screenMaskOpacity(), opacity);
        QCOMPARE(log.contains(u"json解析错误"_s), logged);
        // Loading writes nothing: a missing row stays missing, and unreadable text stays in place
        // until the first real change.
        QCOMPARE(setting(PluginsStore::rowScreenMask), stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));

        // Dragging to the end and the start; resetting the colour.
        dbWait(m_plugins->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.setOpacity(1.0); }));
        // setOpacity() keeps the value between 0.0 and 0.7, so 1.0 becomes 0.7 and, below, -0.2
        // becomes 0.0.
        QCOMPARE(m_plugins->screenMaskOpacity(), 0.7);
        dbWait(m_plugins->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.setOpacity(-0.2); }));
        QCOMPARE(m_plugins->screenMaskOpacity(), 0.0);
        dbWait(m_plugins->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.color = ScreenMaskConfig_c::black; }));
        // The texts are compared exactly, key order included. enable is true only where a readable
        // row had set it; without a row, or with an unreadable one, the default false is written.
        // The comparison is retried because the row may land after the call returns.
        QTRY_COMPARE(setting(PluginsStore::rowScreenMask).value_or(QString()),
                     QString::fromStdString(json{{"enable", !stored.isEmpty() && !logged}, {"color", "#ff000000"}, {"opacity", 0.0}}.dump()));
    }

    void maskChangeWithoutRecordLoadsFirst()
    {
        QVERIFY(!m_plugins->hasScreenMaskConfig());
        // The change needs a record to work on, so the setter loads one first. Without a row that
        // is the default with enable false, which the toggle turns to true.
        dbWait(m_plugins->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.enable = !c.enable; }));
        QVERIFY(m_plugins->screenMaskEnable());
        QTRY_VERIFY(setting(PluginsStore::rowScreenMask));
        // Installing the mask loads its record; removing drops it, the row stays.
        dbWait(m_plugins->install(*myPluginBaseInit(4, false)));
        QVERIFY(m_plugins->enableScreenMask());
        dbWait(m_plugins->remove(*m_plugins->installed(4)));
        QVERIFY(!m_plugins->hasScreenMaskConfig());
        QVERIFY(!m_plugins->enableScreenMask());
        QVERIFY(setting(PluginsStore::rowScreenMask));
    }
};

// Runs the class on a QCoreApplication, without a GUI but with the event loop that dbWait(), the
// timers and the fake service need. The moc output is included because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestPluginsStore)
#include "tst_pluginsstore.moc"
