// The account as a user meets it in the program's window, against the fake account service on
// 127.0.0.1 and a Secret Service of the test's own (with-keyring.sh): the drawer's card signed
// out opens the sign-in page; a sign-in by name fills the card with the name and UID and stores
// the sign-in protected; the program started again is signed in without a sign-in request; on
// the profile a rename, an e-mail binding and the sign-out. With TESSELO_SHOTS set to a folder,
// each view leaves screenshots there in a light and a night theme.
#include "MyPopup.h"
#include "FakeUserService.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyNet_c.h"
#include "MyRoute.h"
#include "MySecretBox.h"
#include "ProgramStart.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUserViews : public QObject {
    Q_OBJECT

    FakeService m_svc;
    FakeUserService m_users{&m_svc};
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    QQuickWindow *m_view = nullptr;
    ThemeStore *m_theme = nullptr;

    QQuickItem *root() { return m_view->contentItem(); }
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // The last visible item of that name below `in` (the window when none is given).
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr)
    {
        QList<QQuickItem *> all;
        collect(in ? in : root(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    // Scrolls the flickable around the item until all of it is in the window.
    QQuickItem *reveal(QQuickItem *item)
    {
        for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
            if (!p->property("contentY").isValid() || !p->property("contentHeight").isValid())
                continue;
            const qreal bottom = item->mapToScene(QPointF(0, item->height())).y();
            const qreal over = bottom - qMin(p->mapToScene(QPointF(0, p->height())).y(), qreal(m_view->height()));
            if (over > 0)
                p->setProperty("contentY", p->property("contentY").toReal() + over);
            settle();
            break;
        }
        return item;
    }
    void clickAt(QQuickItem *item, qreal fx = 0.5)
    {
        if (!item)
            QFAIL("nothing to tap");
        const QPoint p = item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
        QTest::mouseMove(m_view, p);
        QTest::mousePress(m_view, Qt::LeftButton, {}, p);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, p, 50);
    }
    // Types into a form field: its text holder takes the text as the field's typing would.
    void type(const QString &field, const QString &text)
    {
        QQuickItem *input = find(field);
        QVERIFY2(input, qPrintable(field));
        QObject *holder = input->property("holder").value<QObject *>();
        QVERIFY2(holder, qPrintable(field));
        holder->setProperty("text", text);
    }
    QString textOf(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool settled()
    {
        QObject *stack = m_view->findChild<QObject *>(u"routeStack"_s);
        return stack && !stack->property("busy").toBool();
    }
    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(int(m_view->contentItem()->width()), w);
        QTRY_COMPARE(int(m_view->contentItem()->height()), h);
    }
    // Waits (at most 20 s) until the window has drawn nothing for a second.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
            QTest::qWait(1000);
            if (frames.isEmpty())
                return;
        }
    }
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
            m_theme->setUseModel(model);
            settle();
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + u".png"_s);
        }
        m_theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    // At night the avatar's glow fades out past its box as around any round picture: the box does
    // not show as a square (1 px in and 1 px out of each side, a quarter from its ends, alike).
    void avatarHasNoBox(QQuickItem *icon)
    {
        m_theme->setUseModel(MyThemeUseModel_e::Night);
        settle();
        const QImage window = m_view->grabWindow();
        const qreal k = window.width() / m_view->width();
        const QRectF box = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
        const auto step = [&](QPointF in, QPointF out) {
            const QColor a = window.pixelColor((in * k).toPoint()), b = window.pixelColor((out * k).toPoint());
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        };
        QList<int> steps;
        for (const qreal f : {0.25, 0.75}) {
            const qreal x = box.left() + f * box.width(), y = box.top() + f * box.height();
            steps << step({box.left() + 1, y}, {box.left() - 1, y}) << step({x, box.top() + 1}, {x, box.top() - 1})
                  << step({box.right() - 1.5, y}, {box.right() + 0.5, y}) << step({x, box.bottom() - 1.5}, {x, box.bottom() + 0.5});
        }
        m_theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
        QString shown;
        for (const int v : std::as_const(steps))
            shown += u' ' + QString::number(v);
        QVERIFY2(*std::max_element(steps.cbegin(), steps.cend()) <= 5, qPrintable(u"steps at the avatar's box:"_s + shown));
    }
    void at(const QString &page)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(settled() && find(page), qPrintable(page), 15000);
    }
    // The drawer open on the tab frame, its user card shown.
    QQuickItem *drawerCard()
    {
        MyRoute_c::toNamed(u"/home/user"_s);
        GlobalStore::global_s()->setDrawerOpen(true);
        // The tab frame of the current page (the stack may keep another one below).
        QQuickItem *drawer = nullptr;
        const auto shown = [&] {
            for (QQuickItem *d : m_view->findChildren<QQuickItem *>(u"mainDrawer"_s))
                if (d->isVisible())
                    return (drawer = d) != nullptr;
            return false;
        };
        if (!QTest::qWaitFor(shown, 10000))
            return nullptr;
        QQuickItem *card = nullptr;
        if (!QTest::qWaitFor([&] { return (card = find(u"drawerHeader"_s, drawer)) != nullptr; }, 10000))
            return nullptr;
        settle();
        return card;
    }
    static bool sealedRow(qint64 id)
    {
        const std::optional<QString> raw = QCoro::waitFor(GlobalStore::settingValue(id));
        return raw && MySecretBox::isSealed(*raw);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("TESSELO_KEYRING"))
            QSKIP("needs a Secret Service of its own (with-keyring.sh)");
        m_users.addUser(7, u"tester"_s, u"tester.pass1"_s, u"tester@example.com"_s);
        m_users.addUser(8, u"other"_s, u"other.pass1"_s);
        qputenv("TESSELO_SERVICE_URL", (m_svc.base() + u'/').toUtf8());
        startAgreedProgram(m_engine, m_app);
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view, myWindowWaitMs));
        m_theme = GlobalStore::theme_s();
        m_theme->setSystemDarkSource([] { return false; });
        m_theme->setUseModel(MyThemeUseModel_e::Light);
        resize(540, 960);
    }
    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }

    // Signed out, the card reads "游客" and opens the sign-in page; both tabs of the page.
    void signedOutCardOpensSignIn()
    {
        QVERIFY(!GlobalStore::user_s()->isLogin());
        QQuickItem *card = drawerCard();
        QVERIFY(card);
        QCOMPARE(textOf(u"userName"_s), u"游客"_s);
        QCOMPARE(textOf(u"userId"_s), u"点击登录账号"_s);
        shot(u"card-signedOut"_s);
        clickAt(card);
        at(u"loginPage"_s);
        QCOMPARE(MyRoute_c::currentRoute(), u"/user/login"_s);
        shot(u"login-signIn"_s);
        clickAt(find(u"signUpTab"_s));
        QTRY_VERIFY(find(u"emailCodeInput"_s));
        shot(u"login-signUp"_s);
        clickAt(find(u"signInTab"_s));
        QTRY_VERIFY(find(u"signInPasswdInput"_s));
    }

    // A sign-in by name: the page closes, the card shows the name and UID, the stored sign-in is
    // protected and holds neither the password nor the token in the clear.
    void signInByName()
    {
        if (MyRoute_c::currentRoute() != u"/user/login"_s)
            MyRoute_c::toNamed(u"/user/login"_s);
        at(u"loginPage"_s);
        type(u"loginNameInput"_s, u"other"_s);
        type(u"signInPasswdInput"_s, u"other.pass1"_s);
        settle();
        clickAt(find(u"agreementSwitch"_s));
        QTRY_VERIFY(find(u"agreementSwitch"_s)->property("value").toBool());
        clickAt(find(u"signButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::user_s()->isLogin(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(MyRoute_c::currentRoute() != u"/user/login"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId) && sealedRow(UserStore::autoSignInCookieId), 15000);
        const QString stored = *QCoro::waitFor(GlobalStore::settingValue(UserStore::userPrivateId));
        QVERIFY(!stored.contains(MyNet_c::to()->jwtUser()));
        QCOMPARE(m_users.count(u"/api/user/login/signin"_s), 1);
        QQuickItem *card = drawerCard();
        QVERIFY(card);
        QTRY_COMPARE(textOf(u"userName"_s), u"other"_s);
        QCOMPARE(textOf(u"userId"_s), u"UID: 8"_s);
        shot(u"card-signedIn"_s);
        QList<QQuickItem *> icons;
        collect(card, u"userIcon"_s, icons);
        QVERIFY(!icons.isEmpty());
        avatarHasNoBox(icons.first());
        GlobalStore::global_s()->setDrawerOpen(false);
    }

    // The program started again (beside this one, on its own runtime folder) signs in from the
    // protected row: its first requests carry the stored token, and it asks for no sign-in.
    void restartIsSignedIn()
    {
        QVERIFY(GlobalStore::user_s()->isLogin());
        const QString token = MyNet_c::to()->jwtUser();
        m_svc.clearRequests();
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        env.insert(u"TESSELO_SERVICE_URL"_s, m_svc.base() + u'/');
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s, {});
        QVERIFY(program.waitForStarted(10000));
        const auto withToken = [&] {
            for (const FakeRequest &r : m_svc.requests())
                if (QString::fromUtf8(r.header("JwtUser")) == token)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(withToken(), 60000);
        QCOMPARE(m_users.count(u"/api/user/login/signin"_s), 0);
        QCOMPARE(m_users.count(u"/api/user/login/passwd_solt"_s), 0);
        program.terminate();
        if (!program.waitForFinished(15000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY(sealedRow(UserStore::userPrivateId));
    }

    // The profile: narrow and wide, a rename, an e-mail bound (the row follows), the sign-out.
    void profile()
    {
        QVERIFY(GlobalStore::user_s()->isLogin());
        QQuickItem *card = drawerCard();
        QVERIFY(card);
        clickAt(card);
        at(u"userInfoPage"_s);
        QCOMPARE(MyRoute_c::currentRoute(), u"/user/info"_s);
        QTRY_COMPARE(textOf(u"profileName"_s), u"other"_s);
        shot(u"profile-narrow"_s);
        resize(1280, 720);
        settle();
        QVERIFY(find(u"profileActionsScroll"_s));
        shot(u"profile-wide"_s);
        resize(540, 960);
        settle();

        // Rename.
        clickAt(find(u"row0"_s, find(u"profileActions"_s)));
        at(u"resetUserNamePage"_s);
        shot(u"edit-name"_s);
        type(u"newNameInput"_s, u"renamed"_s);
        clickAt(find(u"resetNameButton"_s));
        at(u"userInfoPage"_s);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(u"profileName"_s), u"renamed"_s, 15000);
        QCOMPARE(m_users.users[8].name, u"renamed"_s);

        // Bind an e-mail address.
        QVERIFY(textOf(u"profileEmail"_s).contains(u"未绑定"_s));
        clickAt(find(u"bindEmailButton"_s));
        at(u"userBindEmail"_s);
        type(u"bindEmailInput"_s, u"other@example.com"_s);
        clickAt(find(u"codeButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_users.emailCodes.contains(u"other@example.com"_s), 15000);
        shot(u"edit-bindEmail"_s);
        type(u"bindCodeInput"_s, m_users.emailCodes.value(u"other@example.com"_s));
        clickAt(find(u"bindEmailButton"_s));
        at(u"userInfoPage"_s);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(u"profileEmail"_s).contains(u"other@example.com"_s), 15000);
        QVERIFY(!find(u"bindEmailButton"_s));

        // The password pages, as they look.
        clickAt(find(u"row1"_s, find(u"profileActions"_s)));
        at(u"userResetPasswd"_s);
        shot(u"edit-resetPasswd"_s);
        clickAt(find(u"retrieveLink"_s));
        at(u"userRetrieve"_s);
        shot(u"edit-retrieve"_s);
        MyRoute_c::back();
        at(u"userResetPasswd"_s);
        MyRoute_c::back();
        at(u"userInfoPage"_s);

        // Sign out: the dialog, confirmed, closes the page too.
        clickAt(reveal(find(u"row2"_s, find(u"profileActions"_s))));
        QTRY_VERIFY_WITH_TIMEOUT(find(u"alertConfirm"_s), 10000);
        settle();
        clickAt(find(u"alertConfirm"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!GlobalStore::user_s()->isLogin(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(MyRoute_c::currentRoute() != u"/user/info"_s, 10000);
        QVERIFY(drawerCard());
        QTRY_COMPARE(textOf(u"userName"_s), u"游客"_s);
        GlobalStore::global_s()->setDrawerOpen(false);
    }

    // The QQ page (its token as the route argument) and the user search list, as they look.
    void qqPageAndUserSearch()
    {
        MyRoute_c::toNamed(u"/user/login/signup/qq"_s, u"qq-token-view"_s);
        at(u"signUpByQQPage"_s);
        shot(u"qq-signUp"_s);
        clickAt(find(u"qqBindTab"_s));
        QTRY_VERIFY(find(u"qqBindButton"_s));
        shot(u"qq-bind"_s);
        MyRoute_c::back();
        QTRY_VERIFY(settled() && !find(u"signUpByQQPage"_s));

        MyRoute_c::toNamed(u"/search"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(u"searchPage"_s), 15000);
        QQuickItem *userTab = find(u"searchType3"_s);   // 用户
        QVERIFY(userTab);
        clickAt(userTab);
        type(u"searchInput"_s, u"e"_s);
        clickAt(find(u"searchButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_users.count(u"/api/user/get/open_info/byuids"_s) >= 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"userList"_s), 15000);
        shot(u"search-users"_s);
    }
};

QTEST_MAIN(TestUserViews)
#include "tst_userviews.moc"
