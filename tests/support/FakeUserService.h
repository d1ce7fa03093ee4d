#pragma once

// The maker's account service as a stateful fake over FakeService: users with salted passwords,
// sign-in tokens ("JwtUser"), auto-sign-in cookies, QQ tokens and e-mail codes, answering every
// account route of the client with the codes its tables name:
//
//   GET  /api/user/login/passwd_solt        ?uid|name|email          the user's salt; 4010, 4011
//   POST /api/user/login/signin             passwd (hash) + identity {JwtUser, uid, name}; 4010, 4011, 4014
//   POST /api/user/login/set/auto_signin    isable + qq_token | name/uid + passwd (hash)
//                                           a Set-Cookie text; 4010, 4011
//   POST /api/user/login/auto_signin        header Cookie            a new token; 4010, 4011, 4014
//   POST /api/user/login/signin/qq          qq_token                 {JwtUser, uid, name}; 4010, 4018, 4004
//   GET  /api/user/get/info                                          the caller's record (with a
//                                                                    "passwd" hash, as the service sends one)
//   POST /api/user/login/signup             name, passwd, email, emailcode {uid, name}; 4010, 4011, 4013, 4018
//   POST /api/user/login/signup/qq          qq_token, name, passwd   {uid, name}; 4010, 4011, 4013, 4018
//   GET  /api/user/get/bind_emailcode       ?email                   seconds to wait; 4010, 4011, 4013, 4016
//   GET  /api/user/get/retrieve_emailcode   ?email                   seconds to wait; 4004, 4010, 4011, 4016
//   POST /api/user/set/email                ?email&emailcode         4010, 4011, 4013, 4018
//   POST /api/user/set/name                 ?name                    4010, 4011, 4013, 4015 (within 30 days)
//   POST /api/user/set/passwd               old_passwd (hash), new_passwd   4010, 4011, 4018
//   POST /api/user/set/passwd/byemail       ?email&emailcode&passwd  4004, 4010, 4011, 4018
//   POST /api/user/set/tag/qq               ?qq_token                4013, 4015, 4018
//   POST /api/user/set/info                 ?icon&motto&sex          4010
//   GET  /api/search/user                   ?str                     uids of the names holding it
//   GET  /api/user/get/open_info/byuids     ?uid=…&uid=…             public records in that order
//
// The routes of a signed-in user answer 4000 without a known token. The service can answer 4000
// to every token (Expired), be unreachable, or answer one route with a given envelope.
// E-mail codes are six digits with a leading zero ("0" and five more), so that a code that loses
// its zero on the way fails.

#include "FakeService.h"

#include <QHash>
#include <QSet>

#include <functional>

class FakeUserService : public QObject {
    Q_OBJECT
public:
    struct User {
        qint64 uid = -1;
        QString name;
        QString passwd;   // as typed (the fake keeps it to check hashes)
        QString salt;
        QString email;
        QString qq;       // the QQ token bound, or empty
        QString icon;
        QString motto;
        qint64 sex = -1;
        qint64 level = 1;
        qint64 experience = 10;
        qint64 state = 200;      // 300: locked (sign-ins answer 4014)
        qint64 renamedAt = 0;    // ms since the epoch of the last rename
    };
    enum class Mode { Normal, Expired, Unreachable };

    explicit FakeUserService(FakeService *service, QObject *parent = nullptr);

    FakeService *service() const { return m_service; }

    User &addUser(qint64 uid, const QString &name, const QString &passwd, const QString &email = QString());
    User *userByUid(qint64 uid);
    User *userByName(const QString &name);
    User *userByEmail(const QString &email);
    User *userByToken(const QString &token);
    // A token for the user (as a sign-in gives one).
    QString issueToken(qint64 uid);

    QHash<qint64, User> users;
    QHash<QString, qint64> tokens;    // JwtUser -> uid
    QHash<QString, qint64> cookies;   // auto-sign-in cookie value -> uid
    QSet<QString> qqTokens;           // QQ tokens the "QQ check" accepts
    QHash<QString, QString> emailCodes;   // e-mail -> the last code sent
    qint64 codeWait = 60;             // seconds a code request answers
    // When true, a token given by the auto-sign-in is refused at once (every request with it
    // answers 4000), as a service that keeps rejecting renewed sign-ins.
    bool refuseRenewedTokens = false;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Every later request of the route answers this envelope (until cleared with clearAnswer).
    void setAnswer(const QString &route, qint64 code, const nlohmann::ordered_json &data = nlohmann::ordered_json());
    void setRawAnswer(const QString &route, const FakeReply &reply) { m_answers.insert(route, reply); }
    void clearAnswer(const QString &route) { m_answers.remove(route); }

    int count(const QString &route) const { return int(m_service->requestsTo(route).size()); }
    QList<FakeRequest> requestsTo(const QString &route) const { return m_service->requestsTo(route); }

    // SHA-512 of the password's UTF-8 bytes followed by the salt's, as lower-case hex.
    static QString hash(const QString &passwd, const QString &salt);

    // Called with every request that reaches the service (the runner prints them).
    std::function<void(const FakeRequest &)> onRequest;
    // Called with every token the service gives out (the runner shares them with the playlists).
    std::function<void(const QString &token, qint64 uid)> onToken;

private:
    using Handler = std::function<FakeReply(const FakeRequest &, User *caller)>;
    void route(const QByteArray &method, const QString &path, bool needsUser, Handler handler);
    nlohmann::ordered_json record(const User &u, bool own) const;
    FakeReply signedIn(User &u);
    QString newCode(const QString &email);

    FakeService *m_service;
    Mode m_mode = Mode::Normal;
    QHash<QString, FakeReply> m_answers;
    QSet<QString> m_refusedTokens;
    qint64 m_nextUid = 100;
    int m_serial = 0;
};
