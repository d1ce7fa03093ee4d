#pragma once

// The user area: this store; the account's requests and rules in src/store/user/; the account
// pages in src/pages/user/; the views in qml/components/user/ and qml/pages/user/.

#include "MyErrTipStr_c.h"
#include "MyLoadPlain_c.h"
#include "MyLogger.h"
#include "MyStore.h"
#include "UserEntity.h"
#include "UserRules.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The account: who is signed in, the signed-in user's record, and every call of the maker's
// service about accounts.
//
// Settings rows (values as text):
//   1000000 the private sign-in record (UserPrivateEntity_c as JSON): uid, name and the token of
//           the last sign-in; after a sign-out the same record without a token. Never removed.
//   1000001 the user record as the service last gave it (passwd always empty); removed at sign-out,
//           and at a start that finds no sign-in it can use (none with a token, or one that
//           cannot be opened), so that the e-mail and phone of a user no longer signed in never stay.
//   1000002 the auto-sign-in cookie "name=value"; removed at sign-out.
// Rows 1000000 (while it holds a token) and 1000002 are written protected (MySecretBox, under
// the purpose "SingletionEntityDB/<id>"); a plain row, as older versions wrote it, is read and
// rewritten protected at once. Without a key (no Secret Service, or it refused) nothing secret
// is written: the sign-in lasts the run, as one toast and a log entry say. A protected row that
// cannot be opened reads as signed out and is kept.
//
// States: signed out (isLogin false, no token in the service client) and signed in (isLogin
// true, a token in the client). Every sign-in ends in signIn_todo: signed in and the token in the
// client at once, then the record loaded and the playlist, WebDAV and lyric stores' sign-in steps,
// in that order. signOut_todo hands over to the playlist, lyric and WebDAV stores, in that order.
//
// Refresh: the service client calls flushSignIn once per expired token ("JwtUser" answered 4000)
// and repeats the request once; a refresh that fails signs the user out for the run (rows kept).
// A sign-out or sign-in while the refresh waits for the service wins (the refresh gives up and
// its token is never used or kept): a sign-out stays, and a service address of another origin,
// which signs out, never receives the old server's new token.
// After 3 refreshes without any request of the new tokens accepted in between, the user is
// signed out for good (rows removed as by signOut) with the toast "登录已失效，请重新登录".
//
// Logs name passwords, tokens and cookies by their length only; the typed password is held only
// by the call that sends it.
class UserStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY updated)
    Q_PROPERTY(qint64 uid READ uid NOTIFY updated)
    Q_PROPERTY(QString name READ name NOTIFY updated)
    // The current record as the views read it: uid, name, icon (text form), motto, sex, level,
    // experience, needExp (getLeveNeedExp of the level), email, has_tag_qq.
    Q_PROPERTY(QVariantMap userInfo READ userInfoMap NOTIFY updated)

public:
    using MyStore::MyStore;

    static constexpr qint64 userPrivateId = 1000000;
    static constexpr qint64 userInfoId = 1000001;
    // The auto-sign-in cookie the service gave at the last sign-in.
    static constexpr qint64 autoSignInCookieId = 1000002;
    // Refreshes in a row, without a request of their tokens accepted, before the user is signed out.
    static constexpr int maxRefreshesInARow = 3;

    static const MyLogger &mylog();
    // The purpose a protected row is sealed for.
    static QString rowPurpose(qint64 id);

    bool isLogin() const { return m_isLogin; }
    // The signed-in user's id and name; both stay after a sign-out, as the sign-in page shows them.
    qint64 uid() const { return m_userInfo.uid; }
    const QString &name() const { return m_userInfo.name; }
    const UserDataEntity_c &userInfo() const { return m_userInfo; }
    // Sets the record's uid and name (who signed in), and notifies.
    void setUser(qint64 uid, const QString &name);
    // Changes the record and notifies.
    void updateUserInfo(const std::function<void(UserDataEntity_c &)> &change);
    QVariantMap userInfoMap() const;
    const UserIpInfo_c &ipInfo() const { return m_ipInfo; }

    // ---- start-up ---------------------------------------------------------------------------
    // A stored sign-in record with a token signs its user in again (no request checks the token
    // first: it counts until the service answers 4000), then waits for signIn_todo. A protected
    // record waits for the key only when it is known already; otherwise the sign-in follows as
    // soon as the key comes, so asking the keyring never holds the start.
    QCoro::Task<> initDo() override;
    // Starts asking for the key when a protected (or a plain secret) row is stored; returns at
    // once. The start-up calls it early, so that the key is there when initDo needs it.
    void prefetchKey();
    // Hands the service client its sign-in refresh and what to do when refreshes fail.
    void onInit() override;

    // ---- sign-in (the password, the stored cookie, a QQ token) ------------------------------
    struct SignInOpt {
        std::optional<qint64> uid;
        std::optional<QString> name;
        std::optional<QString> email;
        bool doTip = true;
        bool doShowSnakeBar = true;
    };
    // The identity (uid 1 or more, else a non-empty name, else a non-empty e-mail) asks for the
    // salt, then the sign-in posts the password's hash. False with no request for an empty
    // password or no identity.
    QCoro::Task<bool> signIn(QString passwd, SignInOpt opt);
    QCoro::Task<std::optional<QString>> getPasswdSolt(std::optional<QString> email, std::optional<QString> name,
                                                      std::optional<qint64> uid, bool doErrTip = true);
    QCoro::Task<bool> signIn_passwd_last(bool doShowSnakeBar, bool doTip, std::optional<QString> email,
                                         std::optional<QString> name, QString passwdHash, std::optional<qint64> uid);
    // Asks the service for the auto-sign-in cookie (with a QQ token, else the name or uid and the
    // password's hash) and keeps it in row 1000002.
    QCoro::Task<bool> setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last,
                                    std::optional<QString> qq_token = std::nullopt);
    QCoro::Task<bool> signIn_byqq(QString qqToken, bool doTip = true);
    // After every sign-in (see above). keepRecord: write row 1000000 with the token.
    QCoro::Task<> signIn_todo(QString token, bool keepRecord = false, bool showSnackBar = false, bool isInitApp = false);
    // The current record from the service and/or row 1000001 (by plan); its passwd never changes.
    // On success with showSnackBar: the snack bar "已登录" with the name and the avatar.
    QCoro::Task<bool> getUserInfo(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache, bool showSnakeBar = true);
    // Renews the sign-in with the stored cookie: true when a new token is in place.
    QCoro::Task<bool> flushSignIn();
    // The user signs out: signOut_todo, then the toast "已退出登录".
    Q_INVOKABLE void signOut();
    void signOut_todo();

    // SHA-512 of the password's UTF-8 bytes followed by the salt's, as 128 lower-case hex digits.
    static QString passwdHash(const QString &passwd, const QString &salt);
    // The one identity parameter of the salt query and the sign-in body: {key, value} or none.
    static std::optional<std::pair<QString, QString>> identity(std::optional<qint64> uid, std::optional<QString> name,
                                                               std::optional<QString> email);
    // "name=value" of the first cookie of a Set-Cookie value; none when it holds none.
    static std::optional<QString> cookieText(const QString &setCookie);

    // ---- account operations -------------------------------------------------------------------
    // E-mail codes go as the six digits typed (a leading zero stays).
    QCoro::Task<bool> signUp(QString email, QString emailcode, QString passwd, QString name);
    QCoro::Task<bool> signUp_byqq(QString passwd, QString qqToken, QString name);
    // The seconds to wait before another code may be asked for (also with 4016: asked too
    // often); none on failure.
    QCoro::Task<std::optional<qint64>> load_bindEmailCode(QString email);
    QCoro::Task<std::optional<qint64>> load_retrieveEmailCode(QString email);
    QCoro::Task<bool> post_bindEmail(QString email, QString emailcode);
    QCoro::Task<bool> post_setUserName(QString name);
    QCoro::Task<bool> post_reset_passwd(QString newPasswd, QString oldPasswd);
    QCoro::Task<bool> post_retrieve_passwd_byEmail(QString email, QString emailcode, QString newPasswd);
    QCoro::Task<bool> post_bindQQ(QString qqToken);
    QCoro::Task<bool> post_setInfo(QString icon, QString motto, qint64 sex);
    // Users whose name matches, as rows of the user list ({uid, name, icon}); none on failure.
    virtual QCoro::Task<std::optional<QVariantList>> load_search(QString keyword);
    QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_search_users(QString keyword);
    QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_user_byuids(QList<qint64> uids);
    // The experience a level needs: 77, 777, 1777, 7777, 17777, 37777, 77777 for levels 0 to 6
    // (below: 77; above: 77777).
    Q_INVOKABLE static qint64 getLeveNeedExp(qint64 level);
    // A user record as a row of the user list.
    static QVariantMap userRow(const UserDataEntity_c &user);

    // Error texts of each call by code.
    static MyErrTipStr_c tips(const QHash<qint64, QString> &texts);

signals:
    // After a sign-in or sign-out has changed isLogin (views of the account follow it).
    void loginChanged();

private:
    void setLogin(bool on);
    // The service refused to renew the sign-in: signed out for this run, rows kept.
    void signedOutByService();
    // Refreshes in a row came to nothing: signed out for good, with the toast.
    void signedOutExpired();
    QCoro::Task<> restoreSignIn(QString stored, quint64 generation);
    // A start without a sign-in it can use drops row 1000001, as a sign-out does.
    QCoro::Task<> forgetUserRecord();
    // Row 1000000 holds the record; true when it was written (protected, or plain without a token).
    QCoro::Task<bool> writePrivateRecord(UserPrivateEntity_c record);
    // A secret row's value opened: plain rows are rewritten protected (not waited for). None
    // without a row, or when it cannot be opened.
    QCoro::Task<std::optional<QString>> readSecretRow(qint64 id);
    // Writes the value protected; without a key writes nothing, shows the toast once and gives false.
    QCoro::Task<bool> writeSecretRow(qint64 id, QString value);
    QCoro::Task<> resealPlainRow(qint64 id, QString plain);
    void noKeyToast();
    // The signed-in user's record after a load: merged, row 1000001 written.
    void takeUserRecord(const ordered_json &data);

    bool m_isLogin = false;
    UserDataEntity_c m_userInfo;
    UserIpInfo_c m_ipInfo;
    quint64 m_signInGeneration = 0;   // each sign-in and sign-out; older hand-offs are dropped
    bool m_noKeyToastShown = false;
};
