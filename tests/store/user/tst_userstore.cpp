// The user store against the fake account service on 127.0.0.1, over a real database and a key
// store of the test's own: sign-in by each identity (salt query, body, hash), the protected rows
// (plain rows protected when read, no keyring, a refusing keyring, a lost key, a slow keyring that
// does not hold the start), the token refresh (one for many requests, the bound on refreshes in
// a row, nothing without a cookie), the account operations with their codes and toasts, the
// input rules, and that no typed password, token or cookie reaches the database or the log.
#include "UserTestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using Status = MySecretKeyStore::Status;

namespace {

// The password the service holds for uid 7. secretsStayOut() swaps it for another and puts it back
// at its end, as reset() does not touch the fake's users.
const QString passwd = u"tester.pass1"_s;

// False both for a missing row and for a plain one, so a wait can poll it from before the row is
// written until the protected text is there.
bool sealedRow(qint64 id)
{
    const std::optional<QString> raw = UserTestRun::row(id);
    return raw && MySecretBox::isSealed(*raw);
}

} // namespace

// One database, one fake service and one signed-in store serve the whole class, and init() brings
// them back to signed out before a test. reset() leaves the fake's users and cookies as they are,
// so a test that changes those undoes it itself or has to be allowed for by later ones.
class TestUserStore : public QObject {
    Q_OBJECT

    UserTestRun run;
    // The same pointer as run.user; null until initTestCase() has called run.open(), which creates
    // the store.
    UserStore *user = nullptr;

    // Signs in tester (uid 7) by name; waits until the hand-offs and the rows are done.
    void signInTester()
    {
        // A failed check here returns from this helper and not from the test that called it; the
        // failure is still recorded.
        QVERIFY(waitOrThrow(user->signIn(passwd, {.name = u"tester"_s})));
        // The sign-in returns before the record is asked for, hence the poll. The count runs from
        // the last clearRequests(), which init() makes through reset().
        QTRY_VERIFY_WITH_TIMEOUT(run.users.count(u"/api/user/get/info"_s) >= 1, 10000);
        // The cookie's set-up answered; its row (when a key keeps it) is written right after.
        QTRY_VERIFY_WITH_TIMEOUT(run.users.count(u"/api/user/login/set/auto_signin"_s) >= 1, 10000);
        // Without a key no cookie row is written, so a key state other than Ready ends the wait;
        // with the row alone as condition, the tests without a keyring would sit here until the
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(run.row(UserStore::autoSignInCookieId).has_value() || MySecretBox::to()->keyState() != MySecretBox::KeyState::Ready, 10000);
        // Time for the hand-offs that nothing above polls for, so that they do not run into the
        // steps of the calling test.
        QTest::qWait(200);
    }

private slots:
    void initTestCase()
    {
        run.users.addUser(7, u"tester"_s, passwd, u"tester@example.com"_s);
        run.users.addUser(8, u"other"_s, u"other.pass1"_s);
        // Both tokens are known to the service but bound to no account yet. qqSignIn() binds the
        // first to uid 8 and uses the second as the unbound one; a token outside this list fails
        // the verification instead.
        run.users.qqTokens << u"qq-token-1"_s << u"qq-token-2"_s;
        run.open();
        // Copied after open(), because the store does not exist before it.
        user = run.user;
    }
    // Takes off the log listener, whose lambda writes into run, and then closes the database.
    void cleanupTestCase() { run.close(); }
    // Qt Test calls this before each row of a data-driven test too, so every row starts signed
    // out, with no toasts and no recorded requests.
    void init() { run.reset(); }

    // ---- sign-in ------------------------------------------------------------------------------

    void hashIsSha512OfPasswordThenSalt()
    {
        // SHA-512("abc"): the password's bytes and the salt's, with nothing between.
        QCOMPARE(UserStore::passwdHash(u"ab"_s, u"c"_s),
                 u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"_s);
        // Text outside ASCII pins the encoding: the two characters are hashed as six UTF-8 bytes
        // followed by one for the salt, and the result is lower-case hex.
        QCOMPARE(UserStore::passwdHash(u"密码"_s, u"s"_s),
                 QString::fromLatin1(QCryptographicHash::hash(u"密码s"_s.toUtf8(), QCryptographicHash::Sha512).toHex()));
    }

    void signInByIdentity_data()
    {
        // An identity can be missing (no value) or present but unusable (0, -1 or an empty text).
        // Both must be passed over, so the rows mix the two forms.
        QTest::addColumn<std::optional<qint64>>("uid");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");     // the identity sent, "" for no request
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("toast");
        using OI = std::optional<qint64>;
        using OS = std::optional<QString>;
        QTest::addRow("uid") << OI(7) << OS() << OS() << passwd << u"uid"_s << true << QString();
        // A uid of 0 counts as no uid: the sign-in goes on to the name and sends that alone.
        QTest::addRow("uid 0 and a name") << OI(0) << OS(u"tester"_s) << OS() << passwd << u"name"_s << true << QString();
        // The empty name is passed over in the same way, which leaves the e-mail as the identity.
        QTest::addRow("e-mail only") << OI() << OS(u""_s) << OS(u"tester@example.com"_s) << passwd << u"email"_s << true << QString();
        QTest::addRow("no identity") << OI(-1) << OS(u""_s) << OS() << passwd << QString() << false << QString();
        // The uid would do, but without a password not even the salt is asked for.
        QTest::addRow("empty password") << OI(7) << OS() << OS() << QString() << QString() << false << QString();
        // The salt is found here, as uid 7 exists; it is the hash made from the wrong password
        // that the service turns down.
        QTest::addRow("wrong password") << OI(7) << OS() << OS() << u"wrong.pass1"_s << u"uid"_s << false << u"用户名或密码错误"_s;
        QTest::addRow("unknown name") << OI() << OS(u"nobody"_s) << OS() << passwd << u"name"_s << false << u"用户名或UID不存在"_s;
    }
    void signInByIdentity()
    {
        QFETCH(std::optional<qint64>, uid);
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(bool, ok);
        QFETCH(QString, toast);
        const bool result = waitOrThrow(user->signIn(typed, {.uid = uid, .name = name, .email = email}));
        QCOMPARE(result, ok);
        const QList<FakeRequest> salts = run.users.requestsTo(u"/api/user/login/passwd_solt"_s);
        // An empty key stands for input refused before anything is sent, so the whole request list
        // has to be empty, not just the salt route.
        if (key.isEmpty()) {
            QVERIFY(run.svc.requests().isEmpty());
            QVERIFY(!user->isLogin());
            return;
        }
        QCOMPARE(salts.size(), 1);
        // A single query item shows that the other identities given are not sent along with the
        // chosen one.
        QCOMPARE(salts[0].query.queryItems().size(), 1);
        QCOMPARE(salts[0].query.queryItems()[0].first, key);
        const QList<FakeRequest> signIns = run.users.requestsTo(u"/api/user/login/signin"_s);
        if (!toast.isEmpty())
            QCOMPARE(run.toasts, QStringList{toast});
        if (!ok) {
            QVERIFY(!user->isLogin());
            return;
        }
        // The body: the hash and the one identity key.
        QCOMPARE(signIns.size(), 1);
        // Two items in all, the hash and the identity, so the password as typed has no place in
        // the body. The expected hash uses the salt of uid 7 whichever identity the row signs in
        // with.
        const QUrlQuery form = signIns[0].form();
        QCOMPARE(form.queryItems().size(), 2);
        QCOMPARE(form.queryItemValue(u"passwd"_s), FakeUserService::hash(passwd, u"salt-7"_s));
        QVERIFY(form.hasQueryItem(key));
        // Signed in at once, the token in the client; the record fills in later.
        QVERIFY(user->isLogin());
        QVERIFY(!MyNet_c::to()->jwtUser().isEmpty());
        QCOMPARE(user->uid(), qint64(7));
        // The e-mail is not part of what the sign-in itself sets; it comes with the record, which
        // loads after signIn() has returned, so it has to be polled for.
        QTRY_COMPARE_WITH_TIMEOUT(user->userInfo().email, u"tester@example.com"_s, 10000);
        // The whole list is compared, so a second snack bar would fail. open() records a title
        // when its bar becomes current and then closes the bar, which lets a queued one follow.
        QTRY_COMPARE_WITH_TIMEOUT(run.snackBars, QStringList{u"已登录"_s}, 10000);
        // The stored sign-in and the cookie, protected.
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId) && sealedRow(UserStore::autoSignInCookieId), 10000);
        // sealedRow() tells that the row is protected, while openedRow() shows that the present
        // key opens it for this row's purpose. The wait above has made sure that the row exists
        // before it is dereferenced.
        const UserPrivateEntity_c stored = UserPrivateEntity_c::fromJsonStr(*run.openedRow(UserStore::userPrivateId));
        QCOMPARE(stored.jwt, std::optional<QString>(MyNet_c::to()->jwtUser()));
        // The record has a password field, and it must be stored empty even though this sign-in
        // was made with a password. A null and an empty QString compare equal.
        QCOMPARE(stored.passwd, QString());
        // The row holds the cookie as a name=value pair, the form in which
        // plainRowsAreProtectedWhenRead() seeds it too.
        QVERIFY(run.openedRow(UserStore::autoSignInCookieId)->startsWith(u"tesselo_auto="_s));
    }

    // The service's record carries a password hash: it never reaches the record or the cache row.
    void recordLoadKeepsPasswdAndCachesNone()
    {
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(run.row(UserStore::userInfoId).has_value(), 10000);
        const ordered_json cached = ordered_json::parse(run.row(UserStore::userInfoId)->toStdString());
        // The cache row keeps the passwd key with an empty text instead of leaving it out. Reading
        // a const json with operator[] requires the key to be present.
        QCOMPARE(cached["passwd"].get<std::string>(), std::string());
        QCOMPARE(cached["email"].get<std::string>(), std::string("tester@example.com"));
        QCOMPARE(user->userInfo().passwd, QString());
        // Cache only without a row: false, no snack bar; unreachable: the cache row answers.
        run.snackBars.clear();
        run.users.setMode(FakeUserService::Mode::Unreachable);
        // Changes the record in memory alone, as a marker. If the load below takes its data from
        // the cache row, the motto is empty again; if it merely left the old record standing,
        // "changed" would still be there.
        user->updateUserInfo([](UserDataEntity_c &u) { u.motto = u"changed"_s; });
        QVERIFY(waitOrThrow(user->getUserInfo(MyLoadPlain_e::NetOrCache, false)));
        QCOMPARE(user->userInfo().motto, QString());
        run.users.setMode(FakeUserService::Mode::Normal);
        waitOrThrow(GlobalStore::database_s()->singletion->removes(QList<qint64>{UserStore::userInfoId}));
        // With the row removed and the network ruled out there is no source left, so the load
        // reports false. The service is back to normal by now, so the result does not come from it
        // being unreachable.
        QVERIFY(!waitOrThrow(user->getUserInfo(MyLoadPlain_e::OnlyCache, true)));
        QVERIFY(run.snackBars.isEmpty());
    }

    void badSignInReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The first three rows carry code 2000, so the success code is not enough: the data must
        // be an object with a token and a numeric uid.
        QTest::addRow("no JwtUser") << QByteArray(R"({"code":2000,"data":{"uid":7,"name":"tester"}})");
        // A uid of "7" is refused, not converted to 7.
        QTest::addRow("uid as text") << QByteArray(R"({"code":2000,"data":{"JwtUser":"t","uid":"7"}})");
        QTest::addRow("data a list") << QByteArray(R"({"code":2000,"data":["t"]})");
        QTest::addRow("not json") << QByteArray("<html>");
    }
    void badSignInReplies()
    {
        QFETCH(QByteArray, body);
        // Replaces the answer of the sign-in route alone; the salt query before it is answered as
        // usual, so the failure comes from the reply under test.
        run.users.setRawAnswer(u"/api/user/login/signin"_s, FakeReply::text(body, "application/json"));
        QVERIFY(!waitOrThrow(user->signIn(passwd, {.uid = 7})));
        // Taken back before the checks that follow, since a failing check leaves the test at once
        // and the bad answer would stay in place for later ones.
        run.users.clearAnswer(u"/api/user/login/signin"_s);
        QVERIFY(!user->isLogin());
        QVERIFY(MyNet_c::to()->jwtUser().isEmpty());
        // One toast for the whole failed sign-in, whatever is wrong with the reply.
        QCOMPARE(run.toasts.size(), 1);
        QVERIFY(!run.row(UserStore::userPrivateId));
    }

    // A set-up reply that holds no cookie keeps the sign-in and stores nothing.
    void setUpReplyWithoutCookie()
    {
        // The reply succeeds with code 2000, but ";;;" has no name=value pair in it, so there is
        // no cookie to keep.
        run.users.setAnswer(u"/api/user/login/set/auto_signin"_s, 2000, ";;;");
        QVERIFY(waitOrThrow(user->signIn(passwd, {.uid = 7})));
        QTRY_COMPARE_WITH_TIMEOUT(run.users.count(u"/api/user/login/set/auto_signin"_s), 1, 10000);
        // The count above shows that the request was made, not that its reply has been handled.
        // The pause gives a wrong row time to appear before its absence is checked.
        QTest::qWait(200);
        run.users.clearAnswer(u"/api/user/login/set/auto_signin"_s);
        QVERIFY(user->isLogin());
        QVERIFY(!run.row(UserStore::autoSignInCookieId));
        // The sign-in itself stands, but without a stored cookie a refresh returns false and sends
        // nothing.
        QVERIFY(!waitOrThrow(user->flushSignIn()));
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), 0);
    }

    void qqSignIn()
    {
        // Binds the token to uid 8 on the service for this test; the binding is removed again in
        // the last line.
        run.users.users[8].qq = u"qq-token-1"_s;
        QVERIFY(waitOrThrow(user->signIn_byqq(u"qq-token-1"_s)));
        QCOMPARE(user->uid(), qint64(8));
        // Also makes sure that the set-up request has been made, as the next line takes the first
        // of them without looking at the count.
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::autoSignInCookieId), 10000);
        QCOMPARE(run.users.requestsTo(u"/api/user/login/set/auto_signin"_s)[0].form().queryItemValue(u"qq_token"_s), u"qq-token-1"_s);
        // This sign-out shows no toast, unlike signOut(), so the list can still be expected empty
        // after the next attempt.
        user->signOut_todo();
        // A QQ account bound to nobody: 4004, no toast.
        QVERIFY(!waitOrThrow(user->signIn_byqq(u"qq-token-2"_s)));
        QVERIFY(run.toasts.isEmpty());
        QVERIFY(!waitOrThrow(user->signIn_byqq(u"not-a-qq-token"_s)));
        QCOMPARE(run.toasts, QStringList{u"QQ验证失败"_s});
        // The token is logged by its length only.
        QVERIFY(!run.logText().contains(u"qq-token-1"_s));
        run.users.users[8].qq.clear();
    }

    void signOutKeepsWhoAndForgetsTheRest()
    {
        signInTester();
        user->signOut();
        QVERIFY(!user->isLogin());
        // The uid and name outlive the sign-out in memory, while the rest of the record, such as
        // the e-mail, is emptied.
        QCOMPARE(user->uid(), qint64(7));
        QCOMPARE(user->name(), u"tester"_s);
        QCOMPARE(user->userInfo().email, QString());
        QVERIFY(MyNet_c::to()->jwtUser().isEmpty());
        QCOMPARE(run.toasts.constLast(), u"已退出登录"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!run.row(UserStore::autoSignInCookieId) && !run.row(UserStore::userInfoId), 10000);
        // The row is read as it stands, without opening it: once the token is gone from the record
        // it is stored as plain JSON. The test for existence comes first because the row is
        // dereferenced after it.
        QTRY_VERIFY_WITH_TIMEOUT(run.row(UserStore::userPrivateId) && !UserPrivateEntity_c::fromJsonStr(*run.row(UserStore::userPrivateId)).jwt, 10000);
        QCOMPARE(UserPrivateEntity_c::fromJsonStr(*run.row(UserStore::userPrivateId)).uid, qint64(7));
        // After a sign-out a refresh has nothing to sign in with.
        QVERIFY(!waitOrThrow(user->flushSignIn()));
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), 0);
    }

    // ---- protected rows ---------------------------------------------------------------------

    // Rows written before protection sign in as they are, and are rewritten protected at once.
    void plainRowsAreProtectedWhenRead()
    {
        // A token the service accepts, made without a sign-in, so that a later request to the
        // sign-in route could come from the store alone.
        const QString token = run.users.issueToken(7);
        const QString cookie = u"tesselo_auto=plaincookie"_s;
        // The service goes on knowing this cookie after the test. It is on disk in plain form
        // here, which is why secretsStayOut() leaves out the cookies that existed before it.
        run.users.cookies.insert(u"plaincookie"_s, 7);
        const QString record = UserPrivateEntity_c{.uid = 7, .name = u"tester"_s, .passwd = {}, .jwt = token}.toJsonStr();
        run.setRow(UserStore::userPrivateId, record);
        run.setRow(UserStore::autoSignInCookieId, cookie);
        // A second store over the same rows and the same client plays the next start of the
        // program.
        UserStore restarted;
        waitOrThrow(restarted.initDo());
        QVERIFY(restarted.isLogin());
        QCOMPARE(restarted.uid(), qint64(7));
        QCOMPARE(MyNet_c::to()->jwtUser(), token);
        QCOMPARE(run.users.count(u"/api/user/login/signin"_s), 0);
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId) && sealedRow(UserStore::autoSignInCookieId), 10000);
        // Protecting a row must not alter it: opened again, it gives the very text that was
        // written, not just an equal record.
        QCOMPARE(run.openedRow(UserStore::userPrivateId), std::optional<QString>(record));
        QCOMPARE(run.openedRow(UserStore::autoSignInCookieId), std::optional<QString>(cookie));
        QVERIFY(run.toasts.isEmpty());
        restarted.signOut_todo();
    }

    void noKeyKeepsTheSignInForTheRun_data()
    {
        QTest::addColumn<Status>("readFailure");
        QTest::addColumn<Status>("writeFailure");
        // The two ways to end up without a key: here the key store cannot be read at all.
        QTest::addRow("no keyring") << Status::Unavailable << Status::Ok;
        // Here the read works, but reset() has emptied the key store, so a new key must be
        // written, and that write is refused.
        QTest::addRow("the keyring refuses") << Status::Ok << Status::Refused;
    }
    void noKeyKeepsTheSignInForTheRun()
    {
        QFETCH(Status, readFailure);
        QFETCH(Status, writeFailure);
        run.keys->readFailure = readFailure;
        run.keys->writeFailure = writeFailure;
        // The toast comes once a run: with the first sign-in that finds no key.
        static int rowsRun = 0;
        // The store and the process are shared by the rows, so the toast can be expected once.
        // rowsRun is 0 for the first row executed, which gives true, and 1 for the second, which
        // gives false. A row run by itself counts as the first.
        const bool firstOfRun = rowsRun++ == 0;
        signInTester();
        QVERIFY(user->isLogin());
        QCOMPARE(run.toasts, firstOfRun ? QStringList{u"无法安全保存登录状态，本次登录只在本次运行中有效"_s} : QStringList());
        // No row at all, neither protected nor plain: without a key the token stays in memory.
        QVERIFY(!run.row(UserStore::userPrivateId));
        QVERIFY(!run.row(UserStore::autoSignInCookieId));
        // Unlike the toast, the log entry is expected in both rows; reset() has emptied the log in
        // between.
        QVERIFY(run.logText().contains(u"登录只在本次运行中有效"_s));
        // A second sign-in of the run shows no second toast.
        user->signOut_todo();
        run.toasts.clear();
        signInTester();
        QVERIFY(!run.toasts.contains(u"无法安全保存登录状态，本次登录只在本次运行中有效"_s));
        QVERIFY(!run.row(UserStore::autoSignInCookieId));
    }

    // The keyring lost the key: the stored sign-in reads as signed out, and its rows stay.
    void lostKeyReadsAsSignedOut()
    {
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId), 10000);
        // Kept to compare the stored text itself. A row removed, or protected again under the new
        // key, would differ.
        const std::optional<QString> before = run.row(UserStore::userPrivateId);
        run.keys->stored.reset();
        // Emptying the key store is not enough, as the box may still hold the key it read earlier.
        // Its reset makes it ask the key store again, as at a fresh start.
        MySecretBox::to()->reset();
        // The client is shared with the new store, so the old token has to go; otherwise the check
        // below for an empty token would say nothing about what that store did.
        MyNet_c::to()->signOut_todo();
        UserStore restarted;
        waitOrThrow(restarted.initDo());
        // Ready does not mean that the old key is back. The key store was empty, so this is a new
        // key, which cannot open rows protected under the old one.
        QTRY_COMPARE_WITH_TIMEOUT(MySecretBox::to()->keyState(), MySecretBox::KeyState::Ready, 10000);
        // Time for a late sign-in to show itself before the checks that there is none.
        QTest::qWait(200);
        QVERIFY(!restarted.isLogin());
        QVERIFY(MyNet_c::to()->jwtUser().isEmpty());
        QCOMPARE(run.row(UserStore::userPrivateId), before);
        QVERIFY(run.row(UserStore::autoSignInCookieId).has_value());
        QVERIFY(!waitOrThrow(restarted.flushSignIn()));   // the cookie cannot be opened either
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), 0);
    }

    // A start without a sign-in it can use drops the last user's record (row 1000001: e-mail,
    // phone) as a sign-out does: the stored sign-in cannot be opened (the keyring lost the key,
    // answering at once or late), or there is none (the last run had no keyring). The stored
    // sign-in and cookie stay as they were.
    void startWithoutSignInDropsTheRecord_data()
    {
        QTest::addColumn<QString>("keyring");
        QTest::addRow("key lost") << u"lost"_s;
        QTest::addRow("key lost, the keyring answers late") << u"lost late"_s;
        QTest::addRow("no keyring") << u"none"_s;
    }
    void startWithoutSignInDropsTheRecord()
    {
        QFETCH(QString, keyring);
        const bool none = keyring == u"none"_s;
        // Set before the sign-in, so that neither the stored sign-in nor the cookie is written.
        // The record row is written all the same, as it needs no key.
        if (none)
            run.keys->readFailure = Status::Unavailable;
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(run.row(UserStore::userInfoId).value_or(QString()).contains(u"tester@example.com"_s), 10000);
        // The raw row contains the phone number in readable form, as it does the e-mail above:
        // this cache row is not protected, so a lost key does not make it unreadable.
        QVERIFY(run.row(UserStore::userInfoId)->contains(u"13800000000"_s));
        if (!none) {
            QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId) && sealedRow(UserStore::autoSignInCookieId), 10000);
            // The key goes only after both rows are protected with it; earlier, they could end up
            // under another key or not be written.
            run.keys->stored.reset();
        }
        const std::optional<QString> record = run.row(UserStore::userPrivateId);
        const std::optional<QString> cookie = run.row(UserStore::autoSignInCookieId);
        // Checks the starting point: a stored sign-in exists exactly when there was a keyring.
        // Without one, both values are empty, and the comparisons at the end then say that no row
        // has appeared.
        QCOMPARE(record.has_value(), !none);
        MySecretBox::to()->reset();
        MyNet_c::to()->signOut_todo();
        if (keyring == u"lost"_s) {
            // The keyring has answered (with a new key) before the store starts.
            MySecretBox::to()->prepare();
            QTRY_COMPARE_WITH_TIMEOUT(MySecretBox::to()->keyState(), MySecretBox::KeyState::Ready, 10000);
        } else if (keyring == u"lost late"_s) {
            // The delay lets the start meet a key store that has not answered yet, so that the
            // record may have to be dropped after initDo() has returned.
            run.keys->delay = 500ms;
        }

        UserStore restarted;
        waitOrThrow(restarted.initDo());
        // Polled, as the row may go only when the late answer shows that the sign-in cannot be
        // opened.
        QTRY_VERIFY_WITH_TIMEOUT(!run.row(UserStore::userInfoId), 10000);
        QVERIFY(!restarted.isLogin());
        QVERIFY(MyNet_c::to()->jwtUser().isEmpty());
        QCOMPARE(restarted.userInfo().email, QString());
        QCOMPARE(run.row(UserStore::userPrivateId), record);
        QCOMPARE(run.row(UserStore::autoSignInCookieId), cookie);
    }

    // A keyring that answers late: the start goes on signed out, and the sign-in follows.
    void slowKeyringDoesNotHoldTheStart()
    {
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::userPrivateId), 10000);
        const QString token = MyNet_c::to()->jwtUser();
        // The key stays in the key store here, unlike in lostKeyReadsAsSignedOut(), so the box can
        // read it again and the stored sign-in can still be opened.
        MySecretBox::to()->reset();
        MyNet_c::to()->signOut_todo();
        // Longer than the 1000 ms allowed for the start below: an initDo() that waited for the key
        // store would need at least 1500 ms and fail the check.
        run.keys->delay = 1500ms;
        UserStore restarted;
        QElapsedTimer started;
        started.start();
        waitOrThrow(restarted.initDo());
        QVERIFY2(started.elapsed() < 1000, qPrintable(QString::number(started.elapsed())));
        // The start counts as done although the sign-in is still open, so whatever waits for the
        // store can go on.
        QVERIFY(restarted.hasDo());
        QVERIFY(!restarted.isLogin());
        QTRY_VERIFY_WITH_TIMEOUT(restarted.isLogin(), 10000);
        // The same token as before shows that the sign-in came from the stored row and not from a
        // new one.
        QCOMPARE(MyNet_c::to()->jwtUser(), token);
        restarted.signOut_todo();
    }

    // ---- refresh -----------------------------------------------------------------------------

    void manyExpiredRequestsShareOneRefresh()
    {
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::autoSignInCookieId), 10000);
        // The client still holds the token and believes itself signed in, so the requests below go
        // out with it and are refused.
        run.users.tokens.remove(MyNet_c::to()->jwtUser());   // the service forgot it: 4000
        run.svc.clearRequests();
        int answered = 0, succeeded = 0;
        for (int i = 0; i < 20; ++i) {
            [&]() -> QCoro::Task<> {
                MyNetGetOpt options;
                const MyNetResp resp = co_await MyNet_c::to()->myGet(u"/api/user/get/info"_s, true, options);
                ++answered;
                succeeded += MyResponse_c::fromResp(resp).code == 2000;
            }();
        }
        // Waits for answers of either kind; requests that failed then show up as a wrong number in
        // the next line and not as a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(answered, 20, 20000);
        // The callers see no 4000: a refused request is sent again with the renewed token, and its
        // second answer is the one handed back.
        QCOMPARE(succeeded, 20);
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), 1);
        QVERIFY(user->isLogin());
    }

    // Every renewed token refused at once: three refreshes, then signed out with the toast, and
    // nothing more is asked.
    void refreshesInARowEndInSignOut()
    {
        signInTester();
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::autoSignInCookieId), 10000);
        // The cookie goes on working, so a refresh succeeds and returns a token, but the next
        // request with that token is refused again. Without a bound this would go round for ever.
        run.users.refuseRenewedTokens = true;
        run.users.tokens.remove(MyNet_c::to()->jwtUser());
        run.svc.clearRequests();
        run.toasts.clear();
        // The request still ends with an answer: when the refreshes are used up, the caller gets
        // the 4000 itself.
        const MyNetResp resp = waitOrThrow(MyNet_c::to()->myGet(u"/api/user/get/info"_s, true));
        QCOMPARE(MyResponse_c::fromResp(resp).code, qint64(4000));
        QTRY_VERIFY_WITH_TIMEOUT(!user->isLogin(), 20000);
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), UserStore::maxRefreshesInARow);
        QTRY_VERIFY_WITH_TIMEOUT(run.toasts.contains(u"登录已失效，请重新登录"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!run.row(UserStore::autoSignInCookieId), 10000);
        // No loop: the service hears nothing more.
        QTest::qWait(300);
        // Taken after a pause, so that requests still under way from the sign-out are counted in;
        // the 1500 ms that follow must then add none.
        const qsizetype heard = run.svc.requests().size();
        QTest::qWait(1500);
        QCOMPARE(run.svc.requests().size(), heard);
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), UserStore::maxRefreshesInARow);
    }

    void refreshWithoutCookieAsksNothing()
    {
        // Signs in from a token directly. No cookie is set up on this path, and reset() has
        // removed any earlier row, so a refresh finds nothing to send.
        waitOrThrow(user->signIn_todo(run.users.issueToken(7), false, false));
        QVERIFY(!waitOrThrow(user->flushSignIn()));
        QCOMPARE(run.users.count(u"/api/user/login/auto_signin"_s), 0);
    }

    // ---- account operations -----------------------------------------------------------------

    void operationCodes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("route");
        QTest::addColumn<qint64>("code");
        // An invalid QVariant stands for an operation that returns no value, while operations that
        // answer yes or no give false on failure.
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("toast");
        // Names a row after the operation and the code, as in "signUp 4013", which keeps several
        // codes of one operation apart. The cast makes the argument fit %lld.
        const auto row = [](const char *op, const char *route, qint64 code, QVariant result, const QString &toast) {
            QTest::addRow("%s %lld", op, qlonglong(code)) << QString::fromLatin1(op) << QString::fromLatin1(route) << code << result << toast;
        };
        row("signUp", "/api/user/login/signup", 4013, false, u"该用户名已存在"_s);
        // A code has no fixed text: 4018 is a wrong mail code here, a failed QQ check in
        // signUp_byqq and a wrong old password in post_reset_passwd. The operation chooses the
        // toast.
        row("signUp", "/api/user/login/signup", 4018, false, u"邮箱验证码错误"_s);
        row("signUp_byqq", "/api/user/login/signup/qq", 4018, false, u"QQ验证失败"_s);
        row("load_bindEmailCode", "/api/user/get/bind_emailcode", 4013, QVariant(), u"该邮箱已被其他账号绑定"_s);
        row("load_retrieveEmailCode", "/api/user/get/retrieve_emailcode", 4004, QVariant(), u"该邮箱还没有注册"_s);
        row("post_bindEmail", "/api/user/set/email", 4018, false, u"邮箱验证码错误"_s);
        // 2777 is a success like 2000: the result is true and no toast is shown.
        row("post_bindEmail", "/api/user/set/email", 2777, true, QString());
        row("post_setUserName", "/api/user/set/name", 4015, false, u"距离上次更名的间隔时间不足"_s);
        row("post_setUserName", "/api/user/set/name", 5000, false, u"服务器异常"_s);
        row("post_reset_passwd", "/api/user/set/passwd", 4018, false, u"旧密码不正确"_s);
        row("post_retrieve_passwd_byEmail", "/api/user/set/passwd/byemail", 4004, false, u"该邮箱还没有账号绑定"_s);
        row("post_bindQQ", "/api/user/set/tag/qq", 4015, false, u"该QQ已经被其他账号绑定"_s);
        row("post_setInfo", "/api/user/set/info", 4011, false, u"修改失败"_s);
        row("post_setInfo", "/api/user/set/info", 2000, true, QString());
        row("load_search", "/api/search/user", 4011, QVariant(), u"输入信息有误，搜索失败"_s);
        row("load_user_byuids", "/api/user/get/open_info/byuids", 4011, QVariant(), u"UID错误，获取用户信息失败"_s);
        row("load_user_byuids", "/api/user/get/open_info/byuids", 4001, QVariant(), u"权限不足"_s);
    }
    void operationCodes()
    {
        QFETCH(QString, op);
        QFETCH(QString, route);
        QFETCH(qint64, code);
        QFETCH(QVariant, result);
        QFETCH(QString, toast);
        // Signed in first, so that the last check, that the sign-in is still there, has something
        // to lose.
        waitOrThrow(user->signIn_todo(run.users.issueToken(7), false, false));
        run.toasts.clear();
        // The two success codes carry true as their data, the others null, so a failing code such
        // as 4018 comes without anything to read.
        run.users.setAnswer(route, code, code == 2000 || code == 2777 ? ordered_json(true) : ordered_json());
        QVariant got;
        if (op == u"signUp")
            got = waitOrThrow(user->signUp(u"n@x.cn"_s, u"012345"_s, u"new.pass1"_s, u"newbie"_s));
        else if (op == u"signUp_byqq")
            got = waitOrThrow(user->signUp_byqq(u"new.pass1"_s, u"qq-token-1"_s, u"newbie"_s));
        else if (op == u"load_bindEmailCode" || op == u"load_retrieveEmailCode") {
            const auto seconds = waitOrThrow(op == u"load_bindEmailCode" ? user->load_bindEmailCode(u"n@x.cn"_s)
                                                                       : user->load_retrieveEmailCode(u"n@x.cn"_s));
            // Turns "no value" into the invalid QVariant that the table expects; a number of
            // seconds would be kept as it is.
            got = seconds ? QVariant(*seconds) : QVariant();
        } else if (op == u"post_bindEmail")
            got = waitOrThrow(user->post_bindEmail(u"n@x.cn"_s, u"012345"_s));
        else if (op == u"post_setUserName")
            got = waitOrThrow(user->post_setUserName(u"newname"_s));
        else if (op == u"post_reset_passwd")
            got = waitOrThrow(user->post_reset_passwd(u"new.pass1"_s, u"old.pass1"_s));
        else if (op == u"post_retrieve_passwd_byEmail")
            got = waitOrThrow(user->post_retrieve_passwd_byEmail(u"n@x.cn"_s, u"012345"_s, u"new.pass1"_s));
        else if (op == u"post_bindQQ")
            got = waitOrThrow(user->post_bindQQ(u"qq-token-1"_s));
        else if (op == u"post_setInfo")
            got = waitOrThrow(user->post_setInfo(u"https://x/a.png"_s, u"m"_s, 1));
        else if (op == u"load_search") {
            const auto found = waitOrThrow(user->load_search(u"te"_s));
            // The list is compared by nothing but its presence here, as the rows for this
            // operation expect a failure; searchAndPublicRecords() covers what a search finds.
            got = found ? QVariant(*found) : QVariant();
        } else if (op == u"load_user_byuids") {
            const auto found = waitOrThrow(user->load_user_byuids({5, 7}));
            got = found ? QVariant(qsizetype(found->size())) : QVariant();
        }
        // Before the checks, so that a failing row does not leave its answer on the route for the
        // next one.
        run.users.clearAnswer(route);
        QCOMPARE(got, result);
        // The exact list: a failure shows its one toast, and a success shows none.
        QCOMPARE(run.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(user->isLogin());   // no operation signs out
    }

    void emailCodeWaitAndTooOften()
    {
        QCOMPARE(waitOrThrow(user->load_bindEmailCode(u"new@example.com"_s)), std::optional<qint64>(60));
        // Asked again: 4016 with the seconds to wait, and its toast.
        run.users.setAnswer(u"/api/user/get/bind_emailcode"_s, 4016, 42);
        QCOMPARE(waitOrThrow(user->load_bindEmailCode(u"new@example.com"_s)), std::optional<qint64>(42));
        QCOMPARE(run.toasts, QStringList{u"请求太频繁"_s});
        run.users.clearAnswer(u"/api/user/get/bind_emailcode"_s);
    }

    // A sign-up with the code as mailed ("0" first) signs the new user in.
    void signUpKeepsTheLeadingZero()
    {
        QVERIFY(waitOrThrow(user->load_bindEmailCode(u"newbie@example.com"_s)).has_value());
        const QString code = run.users.emailCodes.value(u"newbie@example.com"_s);
        // The test depends on this. Were the code turned into a number on the way, "012345" would
        // arrive as "12345"; a code without a leading zero would hide that.
        QVERIFY(code.startsWith(u'0'));
        QVERIFY(waitOrThrow(user->signUp(u"newbie@example.com"_s, code, u"newbie.pass1"_s, u"newbie"_s)));
        QCOMPARE(run.users.requestsTo(u"/api/user/login/signup"_s)[0].form().queryItemValue(u"emailcode"_s), code);
        QVERIFY(run.toasts.contains(u"注册成功"_s));
        QVERIFY(user->isLogin());
        QCOMPARE(user->name(), u"newbie"_s);
        // A sign-up answer without "name": the account exists, no sign-in.
        user->signOut_todo();
        // The code says success and a uid is there, but the missing name makes the result false
        // and leaves the store signed out.
        run.users.setAnswer(u"/api/user/login/signup"_s, 2000, ordered_json{{"uid", 200}});
        QVERIFY(!waitOrThrow(user->signUp(u"a@b.cn"_s, u"000000"_s, u"some.pass1"_s, u"someone"_s)));
        run.users.clearAnswer(u"/api/user/login/signup"_s);
        QVERIFY(!user->isLogin());
        // Nothing to send: no request.
        run.svc.clearRequests();
        // An empty password here, and an empty QQ token in the next call, are refused before
        // anything is sent.
        QVERIFY(!waitOrThrow(user->signUp(u"a@b.cn"_s, u"000000"_s, QString(), u"someone"_s)));
        QVERIFY(!waitOrThrow(user->signUp_byqq(u"some.pass1"_s, QString(), u"someone"_s)));
        QVERIFY(run.svc.requests().isEmpty());
    }

    void searchAndPublicRecords()
    {
        // A search takes two requests: the first finds the uids, the second fetches their public
        // records. "te" matches tester and not other, hence one result.
        const auto found = waitOrThrow(user->load_search(u"te"_s));
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->at(0).toMap().value(u"name"_s).toString(), u"tester"_s);
        const QList<FakeRequest> byuids = run.users.requestsTo(u"/api/user/get/open_info/byuids"_s);
        QCOMPARE(byuids.size(), 1);
        // The uids in the path, in order.
        run.svc.clearRequests();
        QVERIFY(waitOrThrow(user->load_user_byuids({8, 7})));
        const FakeRequest r = run.users.requestsTo(u"/api/user/get/open_info/byuids"_s).constFirst();
        // The key is repeated for each uid, and the order is the caller's: {8, 7} is not sorted.
        QCOMPARE(r.query.toString(), u"uid=8&uid=7"_s);
        QCOMPARE(waitOrThrow(user->load_user_byuids({})), std::nullopt);
        // No match: an empty list, and no second request.
        run.svc.clearRequests();
        const auto none = waitOrThrow(user->load_search(u"zzz"_s));
        QVERIFY(none && none->isEmpty());
        // With no uids found there is nothing to fetch, so the second request is left out, and the
        // result is an empty list, which is distinct from the missing value of a failure.
        QCOMPARE(run.users.count(u"/api/user/get/open_info/byuids"_s), 0);
        // A user of the wrong shape fails the whole answer.
        run.users.setAnswer(u"/api/user/get/open_info/byuids"_s, 2000, ordered_json::parse(R"([{"uid":7},{"uid":"8"}])"));
        QCOMPARE(waitOrThrow(user->load_user_byuids({7, 8})), std::nullopt);
        run.users.clearAnswer(u"/api/user/get/open_info/byuids"_s);
    }

    void setInfoSendsAllThree()
    {
        waitOrThrow(user->signIn_todo(run.users.issueToken(7), false, false));
        // An empty motto and a sex of -1 look like "not given", yet both must be sent along with
        // the icon.
        QVERIFY(waitOrThrow(user->post_setInfo(u"https://x/a.png"_s, QString(), -1)));
        const QUrlQuery q = run.users.requestsTo(u"/api/user/set/info"_s).constFirst().query;
        // Read fully decoded, as the characters of an address may be percent-encoded within a
        // query.
        QCOMPARE(q.queryItemValue(u"icon"_s, QUrl::FullyDecoded), u"https://x/a.png"_s);
        QVERIFY(q.hasQueryItem(u"motto"_s));
        QCOMPARE(q.queryItemValue(u"sex"_s), u"-1"_s);
    }

    void levels()
    {
        // The table covers both ends: a level below 0 needs the same 77 as level 0, and a level
        // above 6 stays at the 77777 of level 6.
        const QList<std::pair<qint64, qint64>> table{{-3, 77}, {0, 77}, {1, 777}, {2, 1777}, {5, 37777}, {6, 77777}, {9, 77777}};
        for (const auto &[level, need] : table)
            QCOMPARE(UserStore::getLeveNeedExp(level), need);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::addRow("12345 is a uid") << u"uid"_s << u"12345"_s << true;
        // The same digits pass as a uid in the row above; a name made of digits alone could not be
        // told from one.
        QTest::addRow("12345 is no name") << u"name"_s << u"12345"_s << false;
        QTest::addRow("a b is no name") << u"name"_s << u"a b"_s << false;
        QTest::addRow("ideographic space") << u"name"_s << u"张\u3000三"_s << false;
        QTest::addRow("an at sign") << u"name"_s << u"a@b"_s << false;
        QTest::addRow("a backtick") << u"name"_s << u"a`b"_s << false;
        QTest::addRow("20 characters") << u"name"_s << QString(20, u'名') << true;
        QTest::addRow("21 characters") << u"name"_s << QString(21, u'名') << false;
        QTest::addRow("an emoji") << u"name"_s << u"音乐🎵"_s << true;
        // Length is counted in UTF-16 units, where this emoji takes two: 19 + 2 = 21, one over the
        // limit of 20, although a reader sees 20 characters.
        QTest::addRow("19 and an emoji count 21") << u"name"_s << QString(19, u'a') + u"🎵"_s << false;
        QTest::addRow("7 letters") << u"passwd"_s << u"abcdefg"_s << false;
        QTest::addRow("8 letters") << u"passwd"_s << u"abcdefgh"_s << true;
        QTest::addRow("with a dash") << u"passwd"_s << u"abcd-efgh"_s << false;
        QTest::addRow("dot and underscore") << u"passwd"_s << u"ab.cd_ef"_s << true;
        QTest::addRow("7 digits") << u"emailcode"_s << u"1234567"_s << false;
        QTest::addRow("6 digits") << u"emailcode"_s << u"012345"_s << true;
        QTest::addRow("an e-mail") << u"email"_s << u"a@b.c"_s << true;
        // A dot before the at sign does not make up for the missing one after it.
        QTest::addRow("no dot after the at") << u"email"_s << u"a.b@c"_s << false;
        // In a regular expression a plain $ also matches before a final line break, so the rule
        // has to be tied to the very end of the text.
        QTest::addRow("a line break") << u"email"_s << u"a@b.c\n"_s << false;
        // The sign-in field takes a uid or an e-mail as well as a name, so digits that fail the
        // name rule are accepted here, up to ten of them.
        QTest::addRow("10 digits sign in") << u"loginName"_s << u"1234567890"_s << true;
        QTest::addRow("11 digits do not") << u"loginName"_s << u"12345678901"_s << false;
        QTest::addRow("an e-mail signs in") << u"loginName"_s << u"me@x.cn"_s << true;
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(bool, match);
        const QHash<QString, UserRule_c> rules{{u"uid"_s, UserRules::reg_uid}, {u"name"_s, UserRules::reg_name},
                                               {u"passwd"_s, UserRules::reg_passwd}, {u"emailcode"_s, UserRules::reg_emailcode},
                                               {u"email"_s, UserRules::reg_email}, {u"loginName"_s, UserRules::reg_loginName}};
        // The rule names in the table are all keys of this hash. A misspelt one would silently be
        // tested against the uid rule, the fallback.
        QCOMPARE(rules.value(rule, UserRules::reg_uid).hasMatch(text), match);
    }

    // ---- secrets ------------------------------------------------------------------------------

    // Sign-in, a refresh, a password change and a sign-out: afterwards no typed password, token,
    // cookie or password hash is anywhere in the database files or the log.
    void secretsStayOut()
    {
        const QString typed = u"Secret.Typed9"_s;
        // A password that occurs nowhere else, so that finding it in a file or the log points to
        // this test. It is set on the service directly, without a request that could be logged.
        run.users.users[7].passwd = typed;
        // The cookies of this test's sign-ins (an earlier test seeded a plain one, as an older
        // version wrote it).
        const QList<QString> earlierCookies = run.users.cookies.keys();
        QVERIFY(waitOrThrow(user->signIn(typed, {.name = u"tester"_s})));
        QTRY_VERIFY_WITH_TIMEOUT(sealedRow(UserStore::autoSignInCookieId) && sealedRow(UserStore::userPrivateId), 10000);
        // The password, its salted hash and the first token. The cookies follow from the service's
        // own list, since the store's copy is protected.
        QStringList secrets{typed, FakeUserService::hash(typed, u"salt-7"_s), MyNet_c::to()->jwtUser()};
        for (auto it = run.users.cookies.cbegin(); it != run.users.cookies.cend(); ++it)
            if (!earlierCookies.contains(it.key()))
                secrets << it.key();
        // Three secrets are there from the start, so more than three means that at least one new
        // cookie was found; without it the cookie check would pass with nothing to look for.
        QVERIFY(secrets.size() > 3);
        run.users.tokens.remove(MyNet_c::to()->jwtUser());
        // The service has forgotten the token, so an answer of 2000 shows that a refresh took
        // place and that the client now holds a second token, which is added next.
        QCOMPARE(MyResponse_c::fromResp(waitOrThrow(MyNet_c::to()->myGet(u"/api/user/get/info"_s, true))).code, qint64(2000));
        secrets << MyNet_c::to()->jwtUser();
        QVERIFY(waitOrThrow(user->post_reset_passwd(u"Secret.Fresh9"_s, typed)));
        secrets << u"Secret.Fresh9"_s;
        // The mail code is wrong and the change is refused, but the new password has been handed
        // over all the same, and a failed call must not leave it in the log either.
        QVERIFY(waitOrThrow(user->post_retrieve_passwd_byEmail(u"tester@example.com"_s, u"000000"_s, u"Secret.Third9"_s)) == false);
        secrets << u"Secret.Third9"_s;
        // Lets pending row writes and log entries finish while the sign-in is still there; the
        // pause after signOut() does the same for its own writes.
        QTest::qWait(300);
        user->signOut();
        QTest::qWait(300);
        // Checkpointed or not, the files hold every page written.
        const QByteArray db = UserTestRun::databaseBytes();
        // If the folder were wrong or the files unreadable, the bytes would be empty and the
        // searches below would pass without having looked at anything.
        QVERIFY(!db.isEmpty());
        const QString log = run.logText();
        for (const QString &secret : std::as_const(secrets)) {
            // An empty text is contained in any other, so an empty secret would be reported as a
            // leak; this check names the real cause.
            QVERIFY2(!secret.isEmpty(), "a secret of the test is empty");
            // Searches the raw bytes, not the rows, so text that SQLite has left behind in a page
            // after a row was deleted or rewritten is found too. The message shows at most the
            // first 12 characters.
            QVERIFY2(!db.contains(secret.toUtf8()), qPrintable(u"in the database: "_s + secret.left(12)));
            QVERIFY2(!log.contains(secret), qPrintable(u"in the log: "_s + secret.left(12)));
        }
        // Put back because later sign-ins of uid 7 expect the shared password and reset() does not
        // restore it.
        run.users.users[7].passwd = passwd;
    }
};

// Runs on a QCoreApplication: the tests need an event loop for the network, the timers and the
// coroutines, but no window system.
QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
