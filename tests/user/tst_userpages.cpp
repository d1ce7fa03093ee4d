// The account pages' logic over the real user store, a real database and the fake account
// service on 127.0.0.1: each form's checks in their order (the first failure's toast and no
// request, else the store's call), one submission at a time under Enter and the button, the
// e-mail code countdown on a hand-driven clock (and a page closed mid-count), the QQ page's
// route argument, the edit pages' outcomes and the avatar change that the service refuses.
#include "LoginPageCtrl.h"
#include "ServerNetWorkSettingCtrl.h"
#include "SignUpByQQPageCtrl.h"
#include "UserEditPagesCtrl.h"
#include "UserInfoPageCtrl.h"
#include "UserTestSupport.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

const QString passwd = u"tester.pass1"_s;
const QString agreeFirst = u"请同意《用户协议》和《隐私政策》"_s;
const QString nameToast = u"用户名格式错误,请输入格式正确的用户名或UID或邮箱"_s;
const QString passwdToast = u"密码格式错误,限制8 ~ 20个字符,仅限数字、字母和. _"_s;

} // namespace

class TestUserPages : public QObject {
    Q_OBJECT

    UserTestRun run;
    UserStore *user = nullptr;

    // Signed in as tester (uid 7), the hand-offs done and the events forgotten.
    void signInTester()
    {
        QVERIFY(waitOrThrow(user->signIn(passwd, {.name = u"tester"_s})));
        QTRY_VERIFY_WITH_TIMEOUT(run.users.count(u"/api/user/get/info"_s) >= 1 && !user->userInfo().email.isEmpty(), 10000);
        QTest::qWait(100);
        run.svc.clearRequests();
        run.toasts.clear();
        run.snackBars.clear();
    }

private slots:
    void initTestCase()
    {
        run.users.addUser(7, u"tester"_s, passwd, u"tester@example.com"_s);
        run.users.addUser(9, u"unbound"_s, u"unbound.pass1"_s);
        run.users.qqTokens << u"qq-token-1"_s << u"qq-token-2"_s;
        run.open();
        user = run.user;
        MyEmailCodeCountdown::tickMs = 0;   // the tests tick by hand
    }
    void cleanupTestCase() { run.close(); }
    void init() { run.reset(); }

    // ---- sign-in and sign-up page -----------------------------------------------------------

    void signInChecks_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");   // "" when the store is called
        QTest::addColumn<QString>("identity");
        QTest::addRow("no agreement, bad input too") << false << u"a b"_s << u"short"_s << agreeFirst << QString();
        QTest::addRow("name with a space") << true << u"a b"_s << passwd << nameToast << QString();
        QTest::addRow("21 characters") << true << QString(21, u'a') << passwd << nameToast << QString();
        QTest::addRow("seven-character password") << true << u"tester"_s << u"abc.123"_s << passwdToast << QString();
        QTest::addRow("password with -") << true << u"tester"_s << u"abc-12345"_s << passwdToast << QString();
        QTest::addRow("digits go by uid") << true << u"7"_s << passwd << QString() << u"uid"_s;
        QTest::addRow("eleven digits are a name? no: refused") << true << u"12345678901"_s << passwd << nameToast << QString();
        QTest::addRow("a name") << true << u"tester"_s << passwd << QString() << u"name"_s;
        QTest::addRow("an emoji name") << true << u"te😀"_s << passwd << QString() << u"name"_s;
        QTest::addRow("an e-mail address") << true << u"tester@example.com"_s << passwd << QString() << u"email"_s;
    }
    void signInChecks()
    {
        QFETCH(bool, agree);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        QFETCH(QString, identity);
        LoginPageCtrl page;
        QSignalSpy closed(&page, &LoginPageCtrl::closeRequested);
        page.setAgreement(agree);
        page.loginName()->setText(name);
        page.signInPasswd()->setText(typed);
        QVERIFY(waitOrThrow(page.signInTap()));
        if (!toast.isEmpty()) {
            QCOMPARE(run.toasts, QStringList{toast});
            QVERIFY(run.svc.requests().isEmpty());
            QCOMPARE(closed.size(), 0);
            return;
        }
        const QList<FakeRequest> salts = run.users.requestsTo(u"/api/user/login/passwd_solt"_s);
        QCOMPARE(salts.size(), 1);
        QCOMPARE(salts[0].query.queryItems()[0].first, identity);
        // Only tester exists: the uid, the name and the address sign in; the emoji name is unknown.
        const bool known = name != u"te😀"_s;
        QCOMPARE(closed.size(), known ? 1 : 0);
        QCOMPARE(user->isLogin(), known);
        QCOMPARE(page.signInPasswd()->text(), typed);   // a failure keeps the input
    }

    void signUpChecks_data()
    {
        QTest::addColumn<QStringList>("fields");   // name, password, confirmation, e-mail, code
        QTest::addColumn<QString>("toast");
        const QString nameHintToast = u"用户名格式错误,限制1 ~ 20个字符,不允许全数字或包含空白和'\"`\\@"_s;
        const QStringList good{u"newbie"_s, u"newbie.pass1"_s, u"newbie.pass1"_s, u"newbie@example.com"_s, u"012345"_s};
        const auto with = [&](int i, const QString &v) {
            QStringList f = good;
            f[i] = v;
            return f;
        };
        QTest::addRow("all digits") << with(0, u"12345"_s) << nameHintToast;
        QTest::addRow("password too short") << with(1, u"short"_s) << passwdToast;
        QTest::addRow("confirmation badly formed") << with(2, u"bad one"_s) << passwdToast;
        QTest::addRow("confirmation differs") << with(2, u"newbie.pass2"_s) << u"两次输入的密码不一致"_s;
        QTest::addRow("no address") << with(3, u"newbie"_s) << u"邮箱格式错误"_s;
        QTest::addRow("seven digits") << with(4, u"0123456"_s) << u"邮箱验证码格式错误"_s;
        QTest::addRow("all good") << good << QString();
    }
    void signUpChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, toast);
        LoginPageCtrl page;
        page.setMode(LoginPageCtrl::SignUp);
        page.setAgreement(true);
        page.loginName()->setText(fields[0]);
        page.signUpPasswd()->setText(fields[1]);
        page.confirmPasswd()->setText(fields[2]);
        page.email()->setText(fields[3]);
        page.emailCode()->setText(fields[4]);
        QVERIFY(waitOrThrow(page.signUpTap()));
        if (!toast.isEmpty()) {
            QCOMPARE(run.toasts, QStringList{toast});
            QVERIFY(run.svc.requests().isEmpty());
            return;
        }
        // The code goes as the six digits typed.
        const QList<FakeRequest> signUps = run.users.requestsTo(u"/api/user/login/signup"_s);
        QCOMPARE(signUps.size(), 1);
        QCOMPARE(signUps[0].form().queryItemValue(u"emailcode"_s), u"012345"_s);
    }

    // Enter pressed again while the sign-in runs: one submission, one request.
    void enterDuringASubmissionRunsOnce()
    {
        LoginPageCtrl page;
        QSignalSpy busy(&page, &LoginPageCtrl::busyChanged);
        page.setAgreement(true);
        page.loginName()->setText(u"tester"_s);
        page.signInPasswd()->setText(passwd);
        QCoro::Task<bool> first = page.signInTap();
        QVERIFY(page.busy());
        QVERIFY(!waitOrThrow(page.signInTap()));   // refused at once
        QVERIFY(!waitOrThrow(page.signUpTap()));
        QVERIFY(waitOrThrow(std::move(first)));
        QVERIFY(!page.busy());
        QCOMPARE(busy.size(), 2);
        QCOMPARE(run.users.count(u"/api/user/login/passwd_solt"_s), 1);
        QCOMPARE(run.users.count(u"/api/user/login/signin"_s), 1);
    }

    void pageStartsWithTheLastName()
    {
        signInTester();
        user->signOut_todo();
        LoginPageCtrl page;
        QCOMPARE(page.loginName()->text(), u"tester"_s);
        QCOMPARE(LoginPageCtrl::modeName(page.mode()), u"LoginShowType.signIn"_s);
    }

    // ---- the e-mail code countdown ----------------------------------------------------------

    void countdownOnAHandClock()
    {
        run.users.codeWait = 3;
        LoginPageCtrl page;
        MyEmailCodeCountdown *count = page.countdown();
        QCOMPARE(count->text(), u"获取验证码"_s);
        // Not an address: its toast, no request.
        page.email()->setText(u"nobody"_s);
        waitOrThrow(page.requestCode());
        QCOMPARE(run.toasts, QStringList{u"邮箱格式不正确"_s});
        QVERIFY(run.svc.requests().isEmpty());
        page.email()->setText(u"newbie@example.com"_s);
        waitOrThrow(page.requestCode());
        QVERIFY(!count->allowed());
        QCOMPARE(count->text(), u"3 秒"_s);
        // A tap meanwhile asks nothing.
        waitOrThrow(page.requestCode());
        QCOMPARE(run.users.count(u"/api/user/get/bind_emailcode"_s), 1);
        count->tick();
        QCOMPARE(count->text(), u"2 秒"_s);
        count->tick();
        QCOMPARE(count->text(), u"1 秒"_s);
        count->tick();
        QVERIFY(count->allowed());
        QVERIFY(!count->ticking());
        QCOMPARE(count->text(), u"获取验证码"_s);
        // 4016 with 42: counts from 42; a failure allows the next request at once.
        run.users.setAnswer(u"/api/user/get/bind_emailcode"_s, 4016, 42);
        waitOrThrow(page.requestCode());
        QCOMPARE(count->text(), u"42 秒"_s);
        run.users.setAnswer(u"/api/user/get/bind_emailcode"_s, 5000);
        for (int i = 0; i < 42; ++i)
            count->tick();
        QVERIFY(count->allowed());
        waitOrThrow(page.requestCode());
        QVERIFY(count->allowed());
        run.users.clearAnswer(u"/api/user/get/bind_emailcode"_s);
        run.users.codeWait = 60;
    }

    // The page goes while its countdown runs, and while a code request is on its way.
    void pageClosedMidCount()
    {
        MyEmailCodeCountdown::tickMs = 20;
        auto *page = new UserRetrieveCtrl;
        page->email()->setText(u"tester@example.com"_s);
        waitOrThrow(page->requestCode());
        QPointer<QTimer> timer = page->countdown()->findChild<QTimer *>();
        QVERIFY(timer);
        QTRY_VERIFY_WITH_TIMEOUT(page->countdown()->count() < 60, 10000);
        delete page;
        QVERIFY(!timer);   // the timer went with the page
        // Closed before the service answers: the answer lands on nothing.
        page = new UserRetrieveCtrl;
        page->email()->setText(u"tester@example.com"_s);
        QCoro::Task<> pending = page->requestCode();
        delete page;
        waitOrThrow(std::move(pending));
        QTRY_COMPARE_WITH_TIMEOUT(run.users.count(u"/api/user/get/retrieve_emailcode"_s), 2, 10000);
        QTest::qWait(100);
        MyEmailCodeCountdown::tickMs = 0;
    }

    // ---- the QQ page --------------------------------------------------------------------------

    void qqArgument_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("token");
        QTest::addRow("a text") << QVariant(u"qq-token-1"_s) << u"qq-token-1"_s;
        QTest::addRow("a number") << QVariant(42) << QString();
        QTest::addRow("a map") << QVariant(QVariantMap{{u"token"_s, u"qq-token-1"_s}}) << QString();
        QTest::addRow("nothing") << QVariant() << QString();
    }
    void qqArgument()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, token);
        SignUpByQQPageCtrl page;
        QSignalSpy closed(&page, &SignUpByQQPageCtrl::closeRequested);
        page.setArguments(argument);
        page.setArguments(u"another"_s);   // read once
        QCOMPARE(page.qqToken(), token);
        page.loginName()->setText(u"qqnewbie"_s);
        page.signUpPasswd()->setText(u"qqnewbie.pass1"_s);
        page.confirmPasswd()->setText(u"qqnewbie.pass1"_s);
        QVERIFY(waitOrThrow(page.signUpTap()));
        if (token.isEmpty()) {
            QVERIFY(run.svc.requests().isEmpty());   // no token: the store refuses without asking
            QCOMPARE(closed.size(), 0);
            return;
        }
        QCOMPARE(run.users.requestsTo(u"/api/user/login/signup/qq"_s)[0].form().queryItemValue(u"qq_token"_s), token);
        QCOMPARE(closed.size(), 1);
        QVERIFY(user->isLogin());
        QCOMPARE(user->name(), u"qqnewbie"_s);
    }

    // An existing account signs in and takes the QQ token.
    void qqBindsAnExistingAccount()
    {
        SignUpByQQPageCtrl page;
        QSignalSpy closed(&page, &SignUpByQQPageCtrl::closeRequested);
        page.setArguments(u"qq-token-2"_s);
        page.setMode(SignUpByQQPageCtrl::Bind);
        page.loginName()->setText(u"unbound"_s);
        page.bindPasswd()->setText(u"short"_s);
        QVERIFY(waitOrThrow(page.bindTap()));
        QCOMPARE(run.toasts, QStringList{passwdToast});
        page.bindPasswd()->setText(u"unbound.pass1"_s);
        QVERIFY(waitOrThrow(page.bindTap()));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(run.users.users[9].qq, u"qq-token-2"_s);
        run.users.users[9].qq.clear();
    }

    // ---- the edit pages -------------------------------------------------------------------------

    void retrieveThenTip()
    {
        UserRetrieveCtrl page;
        QCOMPARE(page.email()->text(), QString());   // nobody signed in, no address held
        page.email()->setText(u"tester@example.com"_s);
        page.emailCode()->setText(u"12345"_s);
        page.newPasswd()->setText(u"tester.pass2"_s);
        QVERIFY(waitOrThrow(page.passwdTap()));
        QCOMPARE(run.toasts, QStringList{u"邮箱验证码格式错误"_s});
        waitOrThrow(page.requestCode());
        page.emailCode()->setText(run.users.emailCodes.value(u"tester@example.com"_s));
        QVERIFY(waitOrThrow(page.passwdTap()));
        QCOMPARE(page.step(), int(UserRetrieveCtrl::Tip));
        QCOMPARE(page.tipText(), u"修改密码成功！请重新登录"_s);
        QVERIFY(!user->isLogin());   // nobody is signed in by it
        page.setStep(UserRetrieveCtrl::Passwd);
        QCOMPARE(page.newPasswd()->text(), u"tester.pass2"_s);   // the form keeps its input
        run.users.users[7].passwd = passwd;
    }

    // The profile's e-mail follows the store once the binding page closes.
    void bindEmailUpdatesTheRecord()
    {
        QVERIFY(waitOrThrow(user->signIn(u"unbound.pass1"_s, {.name = u"unbound"_s})));
        QTest::qWait(200);
        UserBindEmailCtrl page;
        QSignalSpy closed(&page, &UserBindEmailCtrl::closeRequested);
        page.email()->setText(u"unbound@example.com"_s);
        waitOrThrow(page.requestCode());
        page.emailCode()->setText(u"000000"_s);
        QVERIFY(waitOrThrow(page.bindEmailTap()));
        QCOMPARE(closed.size(), 0);
        QCOMPARE(run.toasts.constLast(), u"邮箱验证码错误"_s);
        page.emailCode()->setText(run.users.emailCodes.value(u"unbound@example.com"_s));
        QVERIFY(waitOrThrow(page.bindEmailTap()));
        QCOMPARE(closed.size(), 1);
        QVERIFY(run.toasts.contains(u"绑定成功"_s));
        QTRY_COMPARE_WITH_TIMEOUT(user->userInfo().email, u"unbound@example.com"_s, 10000);
        QCOMPARE(user->userInfoMap().value(u"email"_s).toString(), u"unbound@example.com"_s);
        run.users.users[9].email.clear();
    }

    void renameChecks()
    {
        signInTester();
        ResetUserNameCtrl page;
        QSignalSpy closed(&page, &ResetUserNameCtrl::closeRequested);
        QCOMPARE(page.newName()->text(), u"tester"_s);
        QVERIFY(waitOrThrow(page.nameTap()));
        QCOMPARE(run.toasts, QStringList{u"新用户名不能和原来的相同"_s});
        QVERIFY(run.svc.requests().isEmpty());
        // Refused by the service: the page keeps the name typed.
        run.users.setAnswer(u"/api/user/set/name"_s, 4015);
        page.newName()->setText(u"renamed"_s);
        QVERIFY(waitOrThrow(page.nameTap()));
        run.users.clearAnswer(u"/api/user/set/name"_s);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(page.newName()->text(), u"renamed"_s);
        QVERIFY(waitOrThrow(page.nameTap()));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(user->name(), u"renamed"_s);
        QCOMPARE(run.toasts.constLast(), u"修改成功"_s);
        run.users.users[7].name = u"tester"_s;
        run.users.users[7].renamedAt = 0;
    }

    void passwordChange()
    {
        signInTester();
        UserResetPasswdCtrl page;
        QSignalSpy closed(&page, &UserResetPasswdCtrl::closeRequested);
        page.oldPasswd()->setText(u"bad"_s);
        page.newPasswd()->setText(u"bad"_s);
        QVERIFY(waitOrThrow(page.passwdTap()));
        QCOMPARE(run.toasts, QStringList{u"输入的旧密码格式错误"_s});
        page.oldPasswd()->setText(passwd);
        QVERIFY(waitOrThrow(page.passwdTap()));
        QCOMPARE(run.toasts.constLast(), u"输入的新密码格式错误"_s);
        QVERIFY(run.svc.requests().isEmpty());
        page.newPasswd()->setText(u"tester.pass2"_s);
        QVERIFY(waitOrThrow(page.passwdTap()));
        QCOMPARE(closed.size(), 1);
        QVERIFY(run.toasts.contains(u"密码修改成功"_s));
        // Signed in again under the new password.
        QTRY_COMPARE_WITH_TIMEOUT(run.users.count(u"/api/user/login/signin"_s), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(user->isLogin(), 10000);
        QCOMPARE(run.users.users[7].passwd, u"tester.pass2"_s);
        run.users.users[7].passwd = passwd;
    }

    // ---- the profile page -----------------------------------------------------------------------

    void refusedAvatarComesBack()
    {
        signInTester();
        user->updateUserInfo([](UserDataEntity_c &u) { u.icon = UserDataEntity_c::iconFrom(u"https://127.0.0.1/old.png"_s); });
        const QString before = user->userInfo().icon.toString();
        UserInfoPageCtrl page;
        run.users.setAnswer(u"/api/user/set/info"_s, 4011);
        QCoro::Task<bool> change = page.changeIcon(u"https://127.0.0.1/new.png"_s);
        QVERIFY(user->userInfo().icon.toString() != before);   // shown at once
        QVERIFY(!waitOrThrow(std::move(change)));
        QCOMPARE(user->userInfo().icon.toString(), before);
        QCOMPARE(run.toasts, QStringList{u"修改失败"_s});
        run.users.clearAnswer(u"/api/user/set/info"_s);
        QVERIFY(waitOrThrow(page.changeIcon(u"https://127.0.0.1/new.png"_s)));
        QVERIFY(user->userInfo().icon.toString() != before);
        const QUrlQuery sent = run.users.requestsTo(u"/api/user/set/info"_s).constLast().query;
        QVERIFY(sent.hasQueryItem(u"motto"_s) && sent.hasQueryItem(u"sex"_s));
    }

    void levelAndTags()
    {
        QCOMPARE(UserInfoPageCtrl::expText(900, 1), u"900 / 777"_s);
        QCOMPARE(UserInfoPageCtrl::expProgress(900, 1), 1.0);
        QCOMPARE(UserInfoPageCtrl::expProgress(0, 1), 0.0);
        QCOMPARE(UserInfoPageCtrl::sexText(1), u"男"_s);
        QCOMPARE(UserInfoPageCtrl::sexText(2), u"女"_s);
        QCOMPARE(UserInfoPageCtrl::sexText(0), QString());
        QCOMPARE(UserInfoPageCtrl::sexText(-1), QString());
    }

    // ---- what the user does while the sign-in is being renewed ------------------------------

    // The service has forgotten the token and is slow to renew the sign-in with the stored
    // cookie. Meanwhile the user signs out (the profile's dialog), or saves a service address of
    // another origin. That stays: when the old server's new token comes at last, nobody is
    // signed in with it, no request carries it (to either server), row 1000000 does not keep it,
    // and the request that found the token expired ends without a repeat or a toast.
    void userActsWhileARefreshWaits_data()
    {
        QTest::addColumn<bool>("newAddress");
        QTest::addRow("sign-out") << false;
        QTest::addRow("service address of another origin") << true;
    }
    void userActsWhileARefreshWaits()
    {
        QFETCH(bool, newAddress);
        const QString renewal = u"/api/user/login/auto_signin"_s;
        FakeService other;   // the new server, on another port
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(run.row(UserStore::autoSignInCookieId).has_value(), 10000);
        QStringList issued;
        run.users.onToken = [&](const QString &token, qint64) { issued << token; };
        run.users.tokens.remove(MyNet_c::to()->jwtUser());   // every request of the user answers 4000
        run.svc.hold(renewal);
        run.svc.clearRequests();
        run.toasts.clear();

        // The code the request ends with (shared: a failed check leaves the request running).
        auto answered = std::make_shared<std::optional<qint64>>();
        [](std::shared_ptr<std::optional<qint64>> code) -> QCoro::Task<> {
            MyNetGetOpt options;
            const MyNetResp resp = co_await MyNet_c::to()->myGet(u"/api/user/get/info"_s, true, options);
            *code = MyResponse_c::fromResp(resp).code;
        }(answered);
        QTRY_COMPARE_WITH_TIMEOUT(run.svc.heldCount(renewal), 1, 10000);

        if (newAddress) {
            ServerNetWorkSettingCtrl page;
            page.prefix.setText(other.base() + u'/');
            QVERIFY(page.derive());
            QVERIFY(page.save());
            QCOMPARE(run.toasts, QStringList{u"已退出登录"_s});   // the user is told of the sign-out
        } else {
            user->signOut();
            QCOMPARE(run.toasts, QStringList{u"已退出登录"_s});
        }
        QVERIFY(!user->isLogin());

        run.svc.release(renewal);
        QTRY_VERIFY_WITH_TIMEOUT(answered->has_value(), 15000);
        QCOMPARE(**answered, qint64(4000));
        QCOMPARE(issued.size(), 1);   // the old server did renew the sign-in
        QTest::qWait(300);            // what the renewal's answer would set off
        QVERIFY(!user->isLogin());
        QVERIFY(MyNet_c::to()->jwtUser().isEmpty());
        QCOMPARE(run.users.count(u"/api/user/get/info"_s), 1);   // not repeated
        for (const FakeRequest &r : run.svc.requests())
            QVERIFY2(r.header("JwtUser") != issued.constFirst().toUtf8(), qPrintable(r.route));
        for (const FakeRequest &r : other.requests())
            QVERIFY2(r.header("JwtUser").isEmpty(), qPrintable(r.route));
        // The sign-out's record: who signed in last, without a token.
        const auto kept = [] { return UserTestRun::openedRow(UserStore::userPrivateId).value_or(QString()); };
        QTRY_VERIFY_WITH_TIMEOUT(!kept().isEmpty() && !UserPrivateEntity_c::fromJsonStr(kept()).jwt, 10000);
        QVERIFY(!kept().contains(issued.constFirst()));
        QCOMPARE(UserPrivateEntity_c::fromJsonStr(kept()).uid, qint64(7));
        QCOMPARE(run.toasts, QStringList{u"已退出登录"_s});   // one sign-out, told once
    }

    void refreshSignedOut()
    {
        UserInfoPageCtrl page;
        QVERIFY(!waitOrThrow(page.reflush()));
        QCOMPARE(run.toasts, QStringList{u"请登录账号"_s});
        QVERIFY(run.svc.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUserPages)
#include "tst_userpages.moc"
