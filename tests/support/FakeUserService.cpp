/*
 * Plays an account service in memory by registering one handler per route on a FakeService and
 * answering from the public tables of users, tokens, cookies and codes. A request goes first to
 * onRequest, then to a preset answer if its path has one, then through the token lookup, and last
 * to the route's handler. Handlers check for missing fields before they judge values, and change
 * state only after the checks that can refuse have passed. Tokens, cookies and e-mail codes draw
 * on one counter, m_serial, so they come out the same for the same sequence of requests.
 */
#include "FakeUserService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

using ordered_json = nlohmann::ordered_json;

namespace {

FakeReply ok(const ordered_json &data) { return FakeReply::envelope(2000, data); }
FakeReply fail(qint64 code) { return FakeReply::envelope(code, ordered_json(), QString()); }

// An absent key and an empty value both come back as an empty string, so handlers that must tell
// them apart also ask has().
QString field(const QUrlQuery &q, const char *key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); }
bool has(const QUrlQuery &q, const char *key) { return q.hasQueryItem(QLatin1String(key)); }

bool validName(const QString &name)
{
    // The lookahead turns away names made of digits alone: "12345" fails, "1a" passes. \z is used
    // because $ would also match before a trailing newline.
    static const QRegularExpression rule(QStringLiteral(R"(\A(?![0-9]+\z)[^\s"'`\\@]{1,20}\z)"));
    return rule.match(name).hasMatch();
}
bool validPasswd(const QString &passwd)
{
    static const QRegularExpression rule(QStringLiteral(R"(\A[0-9a-zA-Z_.]{8,20}\z)"));
    return rule.match(passwd).hasMatch();
}
// Only a rough test: an "@" and a dot anywhere in the text are enough.
bool validEmail(const QString &email) { return email.contains(u'@') && email.contains(u'.'); }
bool validCode(const QString &code)
{
    static const QRegularExpression rule(QStringLiteral(R"(\A[0-9]{6}\z)"));
    return rule.match(code).hasMatch();
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

QString FakeUserService::hash(const QString &passwd, const QString &salt)
{
    return QString::fromLatin1(QCryptographicHash::hash(passwd.toUtf8() + salt.toUtf8(), QCryptographicHash::Sha512).toHex());
}

// Adding a uid that exists replaces the whole user, with a fresh state and no QQ binding. The
// reference points into the users hash, so a later insertion may invalidate it; finish with it
// before adding another user.
FakeUserService::User &FakeUserService::addUser(qint64 uid, const QString &name, const QString &passwd, const QString &email)
{
    User u;
    u.uid = uid;
    u.name = name;
    u.passwd = passwd;
    u.salt = QStringLiteral("salt-%1").arg(uid);
    u.email = email;
    users.insert(uid, u);
    // Keeps sign-up uids above those a test chose: after uid 250 the next is 251, while adding uid
    // 5 leaves the initial 100 as it is.
    m_nextUid = std::max(m_nextUid, uid + 1);
    return users[uid];
}

FakeUserService::User *FakeUserService::userByUid(qint64 uid) { return users.contains(uid) ? &users[uid] : nullptr; }

FakeUserService::User *FakeUserService::userByName(const QString &name)
{
    for (User &u : users)
        if (u.name == name)
            return &u;
    return nullptr;
}

FakeUserService::User *FakeUserService::userByEmail(const QString &email)
{
    // Users without an address hold an empty e-mail, so an empty search text would otherwise match
    // one of them.
    for (User &u : users)
        if (!email.isEmpty() && u.email == email)
            return &u;
    return nullptr;
}

FakeUserService::User *FakeUserService::userByToken(const QString &token)
{
    // Expired mode and m_refusedTokens turn a token away without removing it from tokens, so going
    // back to Normal makes the tokens work again, except the refused ones.
    if (token.isEmpty() || m_mode == Mode::Expired || m_refusedTokens.contains(token) || !tokens.contains(token))
        return nullptr;
    return userByUid(tokens.value(token));
}

QString FakeUserService::issueToken(qint64 uid)
{
    // The serial makes each token new even for the same user: the first two for uid 7, with
    // nothing else drawn between, are jwt-7-1 and jwt-7-2. Earlier tokens stay known.
    const QString token = QStringLiteral("jwt-%1-%2").arg(uid).arg(++m_serial);
    tokens.insert(token, uid);
    if (onToken)
        onToken(token, uid);
    return token;
}

QString FakeUserService::newCode(const QString &email)
{
    // The remainder is taken before the addition, so the number runs from 12345 to 92344 and
    // always has five digits: serial 0 gives "012345". The serial then moves on, and a new code
    // replaces the address's previous one.
    const QString code = QStringLiteral("0%1").arg(12345 + m_serial++ % 80000, 5, 10, QLatin1Char('0'));
    emailCodes.insert(email, code);
    return code;
}

void FakeUserService::setMode(Mode mode)
{
    m_mode = mode;
    m_service->setReachable(mode != Mode::Unreachable);
}

void FakeUserService::setAnswer(const QString &route, qint64 code, const ordered_json &data)
{
    // The key is the path alone, without the method or the query.
    m_answers.insert(route, FakeReply::envelope(code, data));
}

// With own false the password hash, phone and e-mail stay in the record as empty strings, so both
// forms have the same keys. The passwd value is computed from the plain password at each call and
// so follows a password change.
ordered_json FakeUserService::record(const User &u, bool own) const
{
    ordered_json j;
    j["uid"] = u.uid;
    j["name"] = u.name.toStdString();
    // The service's records carry a password field; the client must never keep what it holds.
    j["passwd"] = own ? hash(u.passwd, u.salt).toStdString() : std::string();
    j["state"] = u.state;
    j["usid"] = u.uid + 1000;
    j["phone"] = own ? "13800000000" : "";
    j["email"] = own ? u.email.toStdString() : std::string();
    j["created_time"] = 1700000000000;
    j["icon"] = u.icon.toStdString();
    j["motto"] = u.motto.toStdString();
    j["sex"] = u.sex;
    j["birthday"] = -1;
    j["level"] = u.level;
    j["experience"] = u.experience;
    j["has_tag_qq"] = !u.qq.isEmpty();
    j["has_tag_wx"] = false;
    j["listen_len"] = 0;
    j["createPlayList_num"] = 0;
    j["starPlayList_num"] = 0;
    j["createSongNum"] = 0;
    j["createLyricNum"] = 0;
    return j;
}

// The last step shared by the password, QQ and cookie sign-ins. Callers check the credentials
// first, so a locked user with a wrong password gets 4011 and only one with the right password
// gets 4014; no token is issued then.
FakeReply FakeUserService::signedIn(User &u)
{
    if (u.state != 200)
        return fail(4014);
    ordered_json data;
    data["JwtUser"] = issueToken(u.uid).toStdString();
    data["uid"] = u.uid;
    data["name"] = u.name.toStdString();
    return ok(data);
}

// Wraps a handler with the steps common to all routes. With needsUser true the handler can rely on
// a non-null caller; otherwise the caller may be null. The closure holds this, so the object has
// to live as long as the service still answers these routes.
void FakeUserService::route(const QByteArray &method, const QString &path, bool needsUser, Handler handler)
{
    m_service->on(method, path, [this, path, needsUser, handler](const FakeRequest &r) {
        if (onRequest)
            onRequest(r);
        // Comes before the token check, so a preset answer is given even to a caller without a
        // valid token, and the handler's side effects do not happen.
        if (m_answers.contains(path))
            return m_answers.value(path);
        User *caller = userByToken(QString::fromUtf8(r.header("JwtUser")));
        if (needsUser && !caller)
            return fail(4000);
        return handler(r, caller);
    });
}

FakeUserService::FakeUserService(FakeService *service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    // The identity of the salt query and the sign-in: uid, else name, else e-mail.
    const auto identified = [this](const QUrlQuery &q) -> User * {
        // The first key present decides alone: an unknown uid gives null even if a valid name is
        // sent with it. Text that is no number is looked up as uid 0.
        if (has(q, "uid"))
            return userByUid(field(q, "uid").toLongLong());
        if (has(q, "name"))
            return userByName(field(q, "name"));
        if (has(q, "email"))
            return userByEmail(field(q, "email"));
        return nullptr;
    };
    const auto hasIdentity = [](const QUrlQuery &q) { return has(q, "uid") || has(q, "name") || has(q, "email"); };

    // The handlers run after the constructor has returned, so they capture its local helpers by
    // copy and reach the members through this.
    route("GET", "/api/user/login/passwd_solt", false, [=, this](const FakeRequest &r, User *) {
        if (!hasIdentity(r.query))
            return fail(4010);
        User *u = identified(r.query);
        return u ? ok(u->salt.toStdString()) : fail(4011);
    });
    route("POST", "/api/user/login/signin", false, [=, this](const FakeRequest &r, User *) {
        const QUrlQuery f = r.form();
        if (!has(f, "passwd") || !hasIdentity(f))
            return fail(4010);
        User *u = identified(f);
        // An unknown user and a wrong password give the same code. The client sends the hash,
        // which is compared with one made from the stored password and salt.
        if (!u || field(f, "passwd") != hash(u->passwd, u->salt))
            return fail(4011);
        return signedIn(*u);
    });
    route("POST", "/api/user/login/set/auto_signin", false, [=, this](const FakeRequest &r, User *) {
        const QUrlQuery f = r.form();
        User *u = nullptr;
        // A qq_token takes precedence over a password. It is compared with the tokens bound to
        // users, not with qqTokens, and one that no user holds ends in 4011 below.
        if (has(f, "qq_token")) {
            const QString qq = field(f, "qq_token");
            for (User &candidate : users)
                if (!qq.isEmpty() && candidate.qq == qq)
                    u = &candidate;
        } else if (has(f, "passwd") && hasIdentity(f)) {
            u = identified(f);
            if (u && field(f, "passwd") != hash(u->passwd, u->salt))
                u = nullptr;
        } else {
            return fail(4010);
        }
        if (!u)
            return fail(4011);
        // Digits and letters only, so the value holds no "=" or ";" that would upset the parsing
        // in auto_signin: uid 7 with serial 3 gives c7x3. The lock state is not looked at here; a
        // locked user is refused when the cookie is used.
        const QString value = QStringLiteral("c%1x%2").arg(u->uid).arg(++m_serial);
        cookies.insert(value, u->uid);
        return ok(QStringLiteral("tesselo_auto=%1; Path=/; Max-Age=2592000; HttpOnly").arg(value).toStdString());
    });
    route("POST", "/api/user/login/auto_signin", false, [=, this](const FakeRequest &r, User *) {
        const QByteArray cookie = r.header("Cookie");
        if (cookie.isEmpty())
            return fail(4010);
        // Takes everything after the first "=": "tesselo_auto=c7x3" gives "c7x3". The header must
        // hold this one cookie and no attributes, since any further text would become part of the
        // value. A cookie is not used up by a sign-in.
        const QString value = QString::fromUtf8(cookie).section(u'=', 1);
        if (!cookie.startsWith("tesselo_auto=") || !cookies.contains(value))
            return fail(4011);
        User *u = userByUid(cookies.value(value));
        if (!u)
            return fail(4011);
        // The reply has to be made first, so that its new token is already in tokens when the loop
        // below refuses all of this user's tokens. The client then sees a successful sign-in whose
        // token answers 4000. A later password sign-in issues a token that is not refused.
        const FakeReply reply = signedIn(*u);
        if (refuseRenewedTokens)
            for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
                if (it.value() == u->uid)
                    m_refusedTokens.insert(it.key());
        return reply;
    });
    route("POST", "/api/user/login/signin/qq", false, [=, this](const FakeRequest &r, User *) {
        const QString qq = field(r.form(), "qq_token");
        if (qq.isEmpty())
            return fail(4010);
        if (!qqTokens.contains(qq))
            return fail(4018);
        for (User &u : users)
            if (u.qq == qq)
                return signedIn(u);
        // The QQ token is accepted but bound to no user, which the client can tell from a token
        // that is not accepted (4018).
        return fail(4004);
    });
    route("GET", "/api/user/get/info", true, [this](const FakeRequest &, User *u) { return ok(record(*u, true)); });
    route("POST", "/api/user/login/signup", false, [=, this](const FakeRequest &r, User *) {
        const QUrlQuery f = r.form();
        const QString name = field(f, "name"), passwd = field(f, "passwd"), email = field(f, "email");
        if (name.isEmpty() || passwd.isEmpty() || email.isEmpty() || !has(f, "emailcode"))
            return fail(4010);
        if (!validName(name) || !validPasswd(passwd) || !validEmail(email))
            return fail(4011);
        if (userByName(name))
            return fail(4013);
        // The contains() test matters: value() gives an empty string for an unknown address, which
        // would equal an emailcode field sent empty.
        if (!emailCodes.contains(email) || emailCodes.value(email) != field(f, "emailcode"))
            return fail(4018);
        // A code works once, and is removed only after all checks, so a sign-up refused for a
        // taken name can be repeated with the same code.
        emailCodes.remove(email);
        User &u = addUser(m_nextUid, name, passwd, email);
        // A sign-up hands out no token; the client has to sign in afterwards.
        ordered_json data;
        data["uid"] = u.uid;
        data["name"] = u.name.toStdString();
        return ok(data);
    });
    route("POST", "/api/user/login/signup/qq", false, [=, this](const FakeRequest &r, User *) {
        const QUrlQuery f = r.form();
        const QString name = field(f, "name"), passwd = field(f, "passwd"), qq = field(f, "qq_token");
        if (name.isEmpty() || passwd.isEmpty() || qq.isEmpty())
            return fail(4010);
        if (!validName(name) || !validPasswd(passwd))
            return fail(4011);
        if (userByName(name))
            return fail(4013);
        if (!qqTokens.contains(qq))
            return fail(4018);
        User &u = addUser(m_nextUid, name, passwd);
        u.qq = qq;
        ordered_json data;
        data["uid"] = u.uid;
        data["name"] = u.name.toStdString();
        return ok(data);
    });
    // Builds the handler for both code routes: binding needs an address that no user has,
    // retrieving needs one that a user has.
    const auto codeRoute = [=, this](bool forBinding) {
        return [=, this](const FakeRequest &r, User *) {
            const QString email = field(r.query, "email");
            if (email.isEmpty())
                return fail(4010);
            if (!validEmail(email))
                return fail(4011);
            User *owner = userByEmail(email);
            if (forBinding && owner)
                return fail(4013);
            if (!forBinding && !owner)
                return fail(4004);
            // A code counts as pending until it is used, since no time is measured here. A second
            // request for the address therefore answers 4016, with the same number of seconds,
            // until a handler or the test removes the code.
            if (emailCodes.contains(email))
                return FakeReply::envelope(4016, codeWait);
            newCode(email);
            return ok(codeWait);
        };
    };
    route("GET", "/api/user/get/bind_emailcode", false, codeRoute(true));
    route("GET", "/api/user/get/retrieve_emailcode", false, codeRoute(false));
    route("POST", "/api/user/set/email", true, [=, this](const FakeRequest &r, User *u) {
        const QString email = field(r.query, "email"), code = field(r.query, "emailcode");
        if (email.isEmpty() || code.isEmpty())
            return fail(4010);
        if (!validEmail(email) || !validCode(code))
            return fail(4011);
        if (!u->email.isEmpty())
            return fail(4013);
        // An unknown address gives an empty string here, which cannot match because an empty code
        // was turned away above.
        if (emailCodes.value(email) != code)
            return fail(4018);
        emailCodes.remove(email);
        u->email = email;
        return ok(true);
    });
    route("POST", "/api/user/set/name", true, [=, this](const FakeRequest &r, User *u) {
        const QString name = field(r.query, "name");
        if (name.isEmpty())
            return fail(4010);
        if (!validName(name))
            return fail(4011);
        // The caller is among the users searched, so asking for one's current name also answers
        // 4013.
        if (userByName(name))
            return fail(4013);
        // Zero means never renamed, so the first rename passes. The LL is needed: 30 days are
        // 2,592,000,000 ms, more than a 32-bit int holds.
        if (u->renamedAt > 0 && now() - u->renamedAt < 30LL * 24 * 3600 * 1000)
            return fail(4015);
        u->name = name;
        u->renamedAt = now();
        return ok(true);
    });
    route("POST", "/api/user/set/passwd", true, [=, this](const FakeRequest &r, User *u) {
        const QUrlQuery f = r.form();
        const QString oldHash = field(f, "old_passwd"), fresh = field(f, "new_passwd");
        if (oldHash.isEmpty() || fresh.isEmpty())
            return fail(4010);
        if (!validPasswd(fresh))
            return fail(4011);
        if (oldHash != hash(u->passwd, u->salt))
            return fail(4018);
        // The salt stays the same and issued tokens remain valid; only the hash expected from the
        // client changes.
        u->passwd = fresh;
        return ok(true);
    });
    route("POST", "/api/user/set/passwd/byemail", false, [=, this](const FakeRequest &r, User *) {
        const QString email = field(r.query, "email"), code = field(r.query, "emailcode"), passwd = field(r.query, "passwd");
        if (email.isEmpty() || code.isEmpty() || passwd.isEmpty())
            return fail(4010);
        if (!validEmail(email) || !validCode(code) || !validPasswd(passwd))
            return fail(4011);
        User *owner = userByEmail(email);
        if (!owner)
            return fail(4004);
        // Reached only when the address has an owner, so an unknown address answers 4004 whatever
        // the code.
        if (emailCodes.value(email) != code)
            return fail(4018);
        emailCodes.remove(email);
        owner->passwd = passwd;
        return ok(true);
    });
    route("POST", "/api/user/set/tag/qq", true, [=, this](const FakeRequest &r, User *u) {
        const QString qq = field(r.query, "qq_token");
        if (qq.isEmpty())
            return fail(4010);
        if (!qqTokens.contains(qq))
            return fail(4018);
        // The caller's own binding is checked before the other users': a caller who already has a
        // QQ token gets 4013, and 4015 means that someone else holds this one.
        if (!u->qq.isEmpty())
            return fail(4013);
        for (const User &other : users)
            if (other.qq == qq)
                return fail(4015);
        u->qq = qq;
        return ok(true);
    });
    route("POST", "/api/user/set/info", true, [=, this](const FakeRequest &r, User *u) {
        // Only presence is required, so an empty icon or motto clears the field. A sex that is no
        // number is stored as 0.
        if (!has(r.query, "icon") || !has(r.query, "motto") || !has(r.query, "sex"))
            return fail(4010);
        u->icon = field(r.query, "icon");
        u->motto = field(r.query, "motto");
        u->sex = field(r.query, "sex").toLongLong();
        return ok(true);
    });
    route("GET", "/api/search/user", false, [this](const FakeRequest &r, User *) {
        const QString text = field(r.query, "str");
        if (text.isEmpty())
            return fail(4010);
        QList<qint64> found;
        for (const User &u : users)
            if (u.name.contains(text, Qt::CaseInsensitive))
                found << u.uid;
        // QHash iterates in no fixed order; sorting gives the same list on each run. A search
        // without matches succeeds with an empty array.
        std::sort(found.begin(), found.end());
        ordered_json uids = ordered_json::array();
        for (qint64 uid : found)
            uids.push_back(uid);
        return ok(uids);
    });
    route("GET", "/api/user/get/open_info/byuids", false, [this](const FakeRequest &r, User *) {
        const QStringList uids = r.query.allQueryItemValues(QStringLiteral("uid"));
        if (uids.isEmpty())
            return fail(4010);
        ordered_json records = ordered_json::array();
        // The records follow the order of the query and a repeated uid is repeated in the answer.
        // One unknown uid fails the whole request, with no partial list.
        for (const QString &text : uids) {
            User *u = userByUid(text.toLongLong());
            if (!u)
                return fail(4011);
            records.push_back(record(*u, false));
        }
        return ok(records);
    });
}
