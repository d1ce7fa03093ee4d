// What is new, in the program's real window after its real start-up, against the fake service on
// 127.0.0.1: an important newer version opens the update sheet at start and its "更新" leads to
// the client download page, whose Android row opens the package sheet; a newer notice lights the
// header's notice button, whose sheet's " 知道了 " puts it out; the publishing menu and form
// publish a build; the service-address page derives, checks and saves another server. With
// TESSELO_SHOTS set to a folder, each view leaves screenshots there, light and night.
#include "FakePlaylistService.h"
#include "MyFrameViewTest.h"
#include "FakeVersions.h"
#include "GlobalStore.h"
#include "MyGraphicsApi.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyUrl_e.h"
#include "ProgramStart.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "MyTask.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <clocale>

class TestServerViews : public QObject {
    Q_OBJECT

    FakeService svc;
    FakePlaylistService playlists{&svc};
    FakeVersions versions{svc};
    FakeService other;   // the server the address page switches to
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    QQuickWindow *m_view = nullptr;

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) { myview::collect(item, name, out); }
    // The last visible item of that name below `in` (the window when none is given).
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr)
    {
        return myview::findVisible(in ? in : m_view->contentItem(), name);
    }
    int countOf(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(m_view->contentItem(), name, all);
        return int(std::count_if(all.cbegin(), all.cend(), [](QQuickItem *i) { return i->isVisible(); }));
    }
    void clickAt(QQuickItem *item) { myview::tap(m_view, item); }
    bool settled() { return !m_view->findChild<QObject *>(QStringLiteral("routeStack"))->property("busy").toBool(); }
    void resize(int w, int h) { myview::resize(m_view, w, h); }
    void shot(const QString &name)
    {
        myview::settle(m_view);
        myview::shot(m_view, GlobalStore::theme_s(), name);
    }
    // Types into an input as a user does: everything in it replaced.
    void typeInto(QQuickItem *input, const QString &text)
    {
        QVERIFY(input);
        QQuickItem *field = find(QStringLiteral("inputField"), input);
        if (!field)
            field = find(QStringLiteral("inputArea"), input);
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
        for (const char c : text.toLatin1())   // addresses: plain ASCII
            QTest::keyClick(m_view, c);
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        versions.last = FakeReply::envelope(2000, FakeVersions::record(810, "0.8.10", 100, 200, 1683352980, "- 新的播放页面"));
        versions.log = FakeReply::envelope(2000, nlohmann::ordered_json::array(
                                                     {FakeVersions::record(810, "0.8.10", 100, 200, 1683352980, "- 新的播放页面")}));
        versions.notice = FakeReply::envelope(2000, FakeVersions::noticeRecord(5, "服务维护通知", "本周六凌晨维护两小时。", 1683352980));
        const std::string base = svc.base().toStdString() + "/download/";
        versions.downloads = FakeReply::envelope(2000, nlohmann::ordered_json::array(
            {FakeVersions::build("linux", "Main", "Tesselo", base + "linux.tar.gz"),
             FakeVersions::build("android", "Main", "Tesselo", base + "a.apk",
                                 {{"arm64", "支持绝大多数设备", base + "arm64.apk"}, {"x86_64", "一般用于模拟器和一些旧平板", base + "x64.apk"},
                                  {"arm32", "一般用于一些旧手机", base + "arm32.apk"}})}));
        svc.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
        other.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
        playlists.addUser(QStringLiteral("tester-token"), 7, QStringLiteral("tester"));
        qputenv("TESSELO_SERVICE_URL", (svc.base() + u'/').toUtf8());

        startAgreedProgram(m_engine, m_app);
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view, myWindowWaitMs));
        GlobalStore::theme_s()->setSystemDarkSource([] { return false; });
        resize(540, 960);
    }
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
    }
    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }

    // The start's announcement: the update sheet at once (the version is important), then the
    // notice's snack bar; "更新" opens the download page over the sheet, and the Android row's
    // " 下载 " the package sheet with one emphasised button.
    void importantVersionAtStart()
    {
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("updateNow")), 20000);
        QTRY_VERIFY(MyPopup::instance()->snackBars()->current());
        QCOMPARE(MyPopup::instance()->snackBars()->current()->title(), QString("发现新通知"));
        QTRY_VERIFY(settled());
        shot(QStringLiteral("update-sheet"));
        clickAt(find(QStringLiteral("updateNow")));
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/serverManage/app/download"));
        QTRY_COMPARE(countOf(QStringLiteral("buildDownload")), 2);
        QTRY_VERIFY(settled());
        QList<QQuickItem *> names;
        collect(find(QStringLiteral("appDownloadList")), QStringLiteral("buildName"), names);
        QVERIFY(!names.isEmpty());
        QCOMPARE(names.constFirst()->property("text").toString(), QString("安卓 完整版"));
        shot(QStringLiteral("download-page"));
        QList<QQuickItem *> buttons;
        collect(find(QStringLiteral("appDownloadList")), QStringLiteral("buildDownload"), buttons);
        QVERIFY(!buttons.isEmpty());
        clickAt(buttons.constFirst());   // the Android main build, first of the "Main" builds
        QTRY_VERIFY(find(QStringLiteral("selectContent")));
        QTRY_COMPARE(countOf(QStringLiteral("entryDownload")), 3);
        QList<QQuickItem *> entries;
        collect(find(QStringLiteral("selectContent")), QStringLiteral("entryDownload"), entries);
        QCOMPARE(std::count_if(entries.cbegin(), entries.cend(), [](QQuickItem *b) { return b->property("selected").toBool(); }), 1);
        QTRY_VERIFY(settled());
        shot(QStringLiteral("download-sheet"));
    }

    // The notice button stays lit while the notice is unread; its sheet's " 知道了 " puts it
    // out and keeps the id for the next start.
    void noticeFromTheHeader()
    {
        while (MySnackBar_c *bar = MyPopup::instance()->snackBars()->current())
            bar->close();
        QTRY_VERIFY(find(QStringLiteral("noticeButton")));
        // The notice is asked for after the version, both while the start's last step runs.
        QTRY_VERIFY(GlobalStore::setting_s()->hasNewNotice());
        QTRY_VERIFY(find(QStringLiteral("noticeButton"))->property("selected").toBool());
        clickAt(find(QStringLiteral("noticeButton")));
        QTRY_VERIFY(find(QStringLiteral("noticeRead")));
        QTRY_VERIFY(settled());
        shot(QStringLiteral("notice-sheet"));
        clickAt(find(QStringLiteral("noticeRead")));
        QTRY_VERIFY(!find(QStringLiteral("noticeSheet")));
        QTRY_VERIFY(!find(QStringLiteral("noticeButton"))->property("selected").toBool());
        QCOMPARE(GlobalStore::setting_s()->ignoreNoticeId(), qint64(5));
        QTRY_COMPARE(storedRow(SettingStore::ignoreNoticeIdRow), std::optional<QString>("5"));
    }

    // The administration menu and the publishing form, signed in: the desktop build alone is
    // published.
    void publishing()
    {
        myDetach(GlobalStore::user_s()->signIn_todo(QStringLiteral("tester-token")), QStringLiteral("signIn_todo"));
        QTRY_VERIFY(GlobalStore::user_s()->isLogin());
        startRoute(QStringLiteral("/serverManage"));
        QTRY_VERIFY(settled() && find(QStringLiteral("serverManagePage")));
        shot(QStringLiteral("server-manage"));
        clickAt(find(QStringLiteral("row0"), find(QStringLiteral("serverManageList"))));
        QTRY_VERIFY(settled() && find(QStringLiteral("serverAppVersionPage")));
        shot(QStringLiteral("version-form"));
        typeInto(find(QStringLiteral("versionField8")), svc.base() + QStringLiteral("/download/linux.tar.gz"));
        QQuickItem *add = find(QStringLiteral("addVersion"));
        QVERIFY(add);
        QQuickItem *flick = find(QStringLiteral("versionForm"));
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        QTRY_VERIFY(settled());
        clickAt(add);
        QTRY_COMPARE(versions.published.size(), 1);
        QCOMPARE(versions.published[0].query.queryItemValue("type"), QString("linux"));
        QVERIFY(versions.published[0].hasHeader("JwtUser"));
        QTRY_COMPARE(MyPopup::instance()->text(), QString("添加成功"));
    }

    // Hidden settings → "自定义服务器": the other server's address typed with blanks, derived,
    // checked and saved; the user is signed out, as the server is another origin.
    void serviceAddress()
    {
        startRoute(QStringLiteral("/setting/hideSetting"));
        QTRY_VERIFY(settled() && find(QStringLiteral("hideSettingList")));
        clickAt(find(QStringLiteral("row2"), find(QStringLiteral("hideSettingList"))));
        QTRY_VERIFY(settled() && find(QStringLiteral("serverNetworkSettingPage")));
        typeInto(find(QStringLiteral("prefixInput")), QStringLiteral(" http://127.0.0.1 :%1 ").arg(other.port()));
        clickAt(find(QStringLiteral("deriveButton")));
        QTRY_COMPARE(find(QStringLiteral("inputField"), find(QStringLiteral("hostInput")))->property("text").toString(),
                     QStringLiteral("127.0.0.1:%1").arg(other.port()));
        clickAt(find(QStringLiteral("checkServer")));
        QTRY_COMPARE(find(QStringLiteral("serverStatus"))->property("text").toString(), QString("服务器正常可用"));
        QCOMPARE(other.requestsTo("/api/global/available").size(), 1);
        QTRY_VERIFY(settled());
        shot(QStringLiteral("server-address-narrow"));
        resize(1280, 720);
        QTRY_VERIFY(settled());
        shot(QStringLiteral("server-address-wide"));
        clickAt(find(QStringLiteral("saveServer")));
        QTRY_VERIFY(!find(QStringLiteral("serverNetworkSettingPage")));
        QCOMPARE(MyUrl_e::myUrl_prefix, other.base() + u'/');
        QVERIFY(!GlobalStore::user_s()->isLogin());
        QTRY_VERIFY(storedRow(MyUrl_e::settingId).value_or(QString()).contains(other.base()));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestServerViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverviews.moc"
