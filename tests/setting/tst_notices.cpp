// The maker's notices and the announcement at the end of the start, against the fake service:
// which notice counts as unread, the header button's highlight, the notice sheet's text, the
// ignore rule, and what the start shows of a newer version and a notice (sheet, snack bars,
// requests, toasts).
#include "FakeVersions.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MySheet.h"
#include "ServicePoint.h"
#include "SettingTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

using json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(FakeReply)

namespace {

// The notice times are written in the machine's zone: this one is eight hours east of UTC.
const bool zonePinned = [] {
    qputenv("TZ", "CST-8");
    tzset();
    return true;
}();

} // namespace

class TestNotices : public QObject {
    Q_OBJECT

    SettingTestStores s;
    FakeService svc;
    FakeVersions versions{svc};
    QStringList toasts;
    QObject overlay;   // stands for the frame's overlay layer
    QStringList snackBars;   // "title|content|button" of every snack bar shown
    QStringList popups;      // the toasts of the store

    // The sheet on top of the navigator with that content; null when none is open.
    static MySheet_c *topSheet(const QUrl &content)
    {
        const auto &stack = MyNavigator_c::instance()->stack();
        if (stack.isEmpty())
            return nullptr;
        auto *sheet = qobject_cast<MySheet_c *>(stack.constLast().properties.value("call").value<QObject *>());
        return sheet && sheet->content() == QVariant(content) ? sheet : nullptr;
    }
    static MySnackBarQueue *bars() { return MyPopup::instance()->snackBars(); }
    // Lets every snack bar go, so that the next one shows at once.
    static void closeBars()
    {
        while (MySnackBar_c *bar = bars()->current())
            bar->close();
    }
    QStringList requestRoutes() const
    {
        QStringList out;
        for (const FakeRequest &r : svc.requests())
            out << r.route;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(zonePinned);
        s.open();
        pointAtService(svc, &toasts);
        MyNavigator_c::instance()->attachOverlay(&overlay);
        connect(MyPopup::instance(), &MyPopup::changed, this, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                popups << MyPopup::instance()->text();
        });
        connect(bars(), &MySnackBarQueue::currentChanged, this, [this] {
            if (MySnackBar_c *bar = bars()->current())
                snackBars << bar->title() + u'|' + bar->content() + u'|' + bar->buttonText();
        });
    }
    void init()
    {
        closeBars();
        snackBars.clear();
        toasts.clear();
        popups.clear();
        svc.clearRequests();
        MyPopup::closeEasy();
        MyNavigator_c::instance()->reset();
        versions.reset();
        s.setting->lastVersion.reset();
        s.setting->lowestVersion.reset();
        s.setting->versionLog.reset();
        s.setting->lastNotice.reset();
    }

    // The latest notice: announced at start only while unread; the header button lights up for
    // it; a tap on the button shows it (an acknowledged one too) with its time line only for a
    // real time.
    void notices_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("ignored");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("sheet");   // the notice sheet's Markdown after a tap; "" none
        QTest::addColumn<QStringList>("tapToasts");
        const auto answer = [](const json &data, int code = 2000) {
            return QByteArray::fromStdString(json{{"code", code}, {"data", data}, {"tip", ""}}.dump());
        };
        // 2023-05-06 14:03 at UTC+8.
        const qint64 t = 1683352980;
        QTest::addRow("none") << answer(json::object()) << qint64(-1) << false << "" << QStringList{"暂无新通知 ~ "};
        QTest::addRow("newer") << answer(FakeVersions::noticeRecord(5, "维护", "周六停机", t)) << qint64(3) << true
                               << "## 维护\n` 2023-05-06 14:03 `\n\n周六停机\n" << QStringList{};
        QTest::addRow("equal to the ignored one") << answer(FakeVersions::noticeRecord(5, "维护", "周六停机", 0))
                                                  << qint64(5) << false << "## 维护\n\n周六停机\n" << QStringList{};
        QTest::addRow("no time") << answer(FakeVersions::noticeRecord(6, "新功能", "", -1)) << qint64(5) << true
                                 << "## 新功能\n\n\n" << QStringList{};
        QTest::addRow("failing") << answer(json::object(), 4011) << qint64(-1) << false << ""
                                 << QStringList{"新公告获取失败", "暂无新通知 ~ "};
        QTest::addRow("a list") << answer(json::array({FakeVersions::noticeRecord(7, "x")})) << qint64(-1) << false << ""
                                << QStringList{"新公告获取失败", "暂无新通知 ~ "};
        QTest::addRow("id as text") << answer(json{{"id", "7"}, {"title", "x"}}) << qint64(-1) << false << ""
                                    << QStringList{"新公告获取失败", "暂无新通知 ~ "};
    }
    void notices()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, ignored);
        QFETCH(bool, unread);
        QFETCH(QString, sheet);
        QFETCH(QStringList, tapToasts);
        s.setting->setIgnoreNotice(ignored);
        versions.notice = FakeReply::text(answer, "application/json");

        // At start: silent, and a result only when unread.
        QSignalSpy updated(s.setting, &MyStore::updated);
        const auto atStart = dbWait(s.setting->checkNotice(false, true));
        QCOMPARE(atStart.has_value(), unread);
        QCOMPARE(s.setting->hasNewNotice(), unread);
        dbWait(s.setting->announceAtStart());
        QCOMPARE(toasts + popups, QStringList{});
        QCOMPARE(snackBars, unread ? QStringList{"发现新通知|" + atStart->title + "|查看"} : QStringList{});
        QCOMPARE(!updated.isEmpty(), unread);

        // The header button: fetched again without the ignore rule, then shown.
        s.setting->lastNotice.reset();
        QPointer<SettingStore> guard(s.setting);
        dbWait(s.setting->checkNotice(true, false));
        dbWait(s.setting->showNotice());
        MySheet_c *shown = topSheet(SettingStore::noticeSheetUrl());
        QCOMPARE(shown ? shown->contentProperties().value("markdown").toString() : QString(), sheet);
        if (shown) {
            QCOMPARE(shown->title(), QString("新通知"));
            QVERIFY(shown->dismissible());
        }
        QCOMPARE(toasts + popups, tapToasts);
    }

    // " 知道了 ": read, the highlight goes (the views hear of it), the row keeps the id; the
    // ignored id only grows.
    void readingANotice()
    {
        s.setting->setIgnoreNotice(10);
        versions.notice = FakeReply::envelope(2000, FakeVersions::noticeRecord(12, "x"));
        QVERIFY(dbWait(s.setting->checkNotice(false, true)));
        QVERIFY(s.setting->hasNewNotice());
        QSignalSpy updated(s.setting, &MyStore::updated);
        s.setting->readNotice(12);
        QCOMPARE(updated.size(), 1);
        QVERIFY(!s.setting->hasNewNotice());
        QCOMPARE(SettingTestStores::row(SettingStore::ignoreNoticeIdRow), std::optional<QString>("12"));
        s.setting->setIgnoreNotice(15);
        s.setting->setIgnoreNotice(13);
        QCOMPARE(s.setting->ignoreNoticeId(), 15);
        QCOMPARE(SettingTestStores::row(SettingStore::ignoreNoticeIdRow), std::optional<QString>("15"));
    }

    // The start's announcement: a newer version opens the update sheet at once when it is
    // required or important, else the snack bar "发现新版本"; an unread notice follows as its
    // own snack bar. Only a failing lowest-version request is shown.
    void announceAtStart_data()
    {
        QTest::addColumn<FakeReply>("last");
        QTest::addColumn<FakeReply>("lowest");
        QTest::addColumn<FakeReply>("notice");
        QTest::addColumn<int>("sheet");   // 0 none, 1 dismissible, 2 required
        QTest::addColumn<QStringList>("shownBars");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<int>("toastCount");
        const FakeReply same = FakeReply::envelope(2000, FakeVersions::record(800, "0.8.0"));
        const FakeReply plain = FakeReply::envelope(2000, FakeVersions::record(810, "0.8.10"));
        const FakeReply important = FakeReply::envelope(2000, FakeVersions::record(810, "0.8.10", 100));
        const FakeReply supported = FakeReply::envelope(2000, FakeVersions::record(800, "0.8.0", 200, 100));
        const FakeReply required = FakeReply::envelope(2000, FakeVersions::record(805, "0.8.5", 200, 100));
        const FakeReply failing = FakeReply::envelope(5000);
        const FakeReply none = FakeReply::envelope(2000, json::object());
        const FakeReply notice = FakeReply::envelope(2000, FakeVersions::noticeRecord(100, "新歌单上线"));
        const QString noticeBar = "发现新通知|新歌单上线|查看";
        const QString versionBar = "发现新版本|可以升级 0.8.10 |查看";
        const QString lastV = "/api/procedure/get/lastVersion", lowestV = "/api/procedure/get/lowestVersion",
                      logV = "/api/procedure/get/versionLog", lastN = "/api/procedure/get/lastNotice";
        QTest::addRow("not offered, none") << same << supported << none << 0 << QStringList{} << QStringList{lastV, lastN} << 0;
        QTest::addRow("not offered, notice") << same << supported << notice << 0 << QStringList{noticeBar}
                                             << QStringList{lastV, lastN} << 0;
        QTest::addRow("plain, none") << plain << supported << none << 0 << QStringList{versionBar}
                                     << QStringList{lastV, lowestV, lastN} << 0;
        QTest::addRow("plain, notice") << plain << supported << notice << 0 << QStringList{versionBar, noticeBar}
                                       << QStringList{lastV, lowestV, lastN} << 0;
        QTest::addRow("important, none") << important << supported << none << 1 << QStringList{}
                                         << QStringList{lastV, lowestV, logV, lastN} << 0;
        QTest::addRow("important, notice") << important << supported << notice << 1 << QStringList{noticeBar}
                                           << QStringList{lastV, lowestV, logV, lastN} << 0;
        QTest::addRow("necessary, none") << plain << required << none << 2 << QStringList{}
                                         << QStringList{lastV, lowestV, logV, lastN} << 0;
        QTest::addRow("necessary, notice") << plain << required << notice << 2 << QStringList{noticeBar}
                                           << QStringList{lastV, lowestV, logV, lastN} << 0;
        QTest::addRow("lowest failing") << plain << failing << notice << 0 << QStringList{versionBar, noticeBar}
                                        << QStringList{lastV, lowestV, lastN} << 1;
        QTest::addRow("latest and notice failing") << failing << supported << failing << 0 << QStringList{}
                                                   << QStringList{lastV, lastN} << 0;
    }
    void announceAtStart()
    {
        QFETCH(FakeReply, last);
        QFETCH(FakeReply, lowest);
        QFETCH(FakeReply, notice);
        QFETCH(int, sheet);
        QFETCH(QStringList, shownBars);
        QFETCH(QStringList, routes);
        QFETCH(int, toastCount);
        s.setting->setIgnoreNotice(2);
        versions.last = last;
        versions.lowest = lowest;
        versions.notice = notice;
        dbWait(s.setting->announceAtStart());
        MySheet_c *update = topSheet(SettingStore::updateSheetUrl());
        QCOMPARE(update ? (update->dismissible() ? 1 : 2) : 0, sheet);
        // Each snack bar in turn (a second one waits for the first).
        for (int i = 0; i < shownBars.size(); ++i) {
            QTRY_COMPARE(snackBars.size(), i + 1);
            if (MySnackBar_c *bar = bars()->current())
                bar->close();
        }
        QCOMPARE(snackBars, shownBars);
        QCOMPARE(requestRoutes(), routes);
        QCOMPARE(toasts.size(), toastCount);
    }

    // "查看" on the version's snack bar opens the update sheet.
    void versionSnackBarOpensTheSheet()
    {
        versions.last = FakeReply::envelope(2000, FakeVersions::record(810, "0.8.10"));
        dbWait(s.setting->announceAtStart());
        QVERIFY(bars()->current());
        QCOMPARE(bars()->current()->title(), QString("发现新版本"));
        bars()->current()->press();
        QTRY_VERIFY(topSheet(SettingStore::updateSheetUrl()));
        QCOMPARE(topSheet(SettingStore::updateSheetUrl())->contentProperties().value("versionStr").toString(), QString("0.8.10"));
    }

    void noticeRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("id");
        QTest::addRow("all fields") << QByteArray(R"({"id":4,"uid":1,"title":"t","content":"c","access":1,"state":1,"created_time":9,"lasted_time":9})")
                                    << true << qint64(4);
        QTest::addRow("nothing") << QByteArray("{}") << true << qint64(-1);
        QTest::addRow("uid as text") << QByteArray(R"({"id":4,"uid":"1"})") << false << qint64(0);
        QTest::addRow("title as number") << QByteArray(R"({"id":4,"title":5})") << false << qint64(0);
    }
    void noticeRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(qint64, id);
        try {
            const ProcedureNoticeEntity_c n = ProcedureNoticeEntity_c::fromJson(json::parse(text.toStdString()));
            QVERIFY(readable);
            QCOMPARE(n.id, id);
            QCOMPARE(ProcedureNoticeEntity_c::fromJson(n.toJson()), n);
        } catch (const std::exception &) {
            QVERIFY(!readable);
        }
    }
};

QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
