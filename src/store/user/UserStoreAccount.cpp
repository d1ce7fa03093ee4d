// The account operations of UserStore beside signing in and out: sign-up, e-mail codes, e-mail
// and QQ binding, renaming, password changes, the profile, user search and public records.
#include "UserStore.h"

#include "MyEntityJson.h"
#include "MyNet_c.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyViewStr.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// A form POST; the envelope of its reply.
QCoro::Task<MyResponse_c> post(QString path, ordered_json body, QHash<qint64, QString> texts)
{
    // Arguments are taken by value because the coroutine outlives the caller's statement: its
    // frame has to own them while the request is under way. `texts` maps reply codes to the
    // messages for this one request.
    MyNetPostOpt opt{.data = std::move(body), .errTipObj = UserStore::tips(texts)};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(std::move(path), std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

// A POST whose values go as query parameters.
QCoro::Task<MyResponse_c> postQuery(QString path, MyQuery query, QHash<qint64, QString> texts)
{
    // Differs from post only in where the values travel: no body is set, and the reply is
    // unwrapped in the same way.
    MyNetPostOpt opt{.errTipObj = UserStore::tips(texts), .queryParameters = std::move(query)};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(std::move(path), std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

// The GET counterpart of postQuery. All three helpers end in a MyResponse_c, so the operations
// below deal with a code and data and not with the network reply.
QCoro::Task<MyResponse_c> get(QString path, MyQuery query, QHash<qint64, QString> texts)
{
    MyNetGetOpt opt{.errTipObj = UserStore::tips(texts), .queryParameters = std::move(query)};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(std::move(path), true, std::move(opt));
    co_return MyResponse_c::fromResp(resp);
}

// The test for operations that go by the code alone. Sign-up uses MyResponse_c::isSuccess instead,
// because it can also ask for data that is not empty.
bool isSuccessCode(qint64 code) { return code == 2000 || code == 2777; }

// No data at all: null, "", [] or {}.
bool isEmptyData(const ordered_json &data)
{
    // The type test has to come before get_ref, which throws on a value that is not a string.
    // Numbers and booleans count as data, 0 and false included.
    return data.is_null() || (data.is_string() && data.get_ref<const std::string &>().empty())
           || ((data.is_array() || data.is_object()) && data.empty());
}

// The "name" of a sign-up reply, when it has one.
std::optional<QString> replyName(const ordered_json &data)
{
    if (!data.is_object())
        return std::nullopt;
    // A missing name and one that is not a string, such as a number, both give nullopt, so the
    // caller has a single case to handle.
    const auto name = data.find("name");
    if (name == data.end() || !name->is_string())
        return std::nullopt;
    return fromStd(name->get<std::string>());
}

// The seconds a code request answers: an integer, or a text that holds one.
std::optional<qint64> secondsOf(const ordered_json &data)
{
    // 60 and "60" both give 60. A number with a fraction part such as 60.5 is not an integer for
    // the JSON library and gives nullopt.
    if (data.is_number_integer())
        return data.get<qint64>();
    if (data.is_string())
        return MyParse_c::tryParseInt(fromStd(data.get<std::string>()));
    return std::nullopt;
}

// The common part of both code requests, which differ in path and messages. The result is the
// waiting time in seconds, or nullopt when the request failed or named no time.
QCoro::Task<std::optional<qint64>> loadEmailCode(QString path, QString email, QHash<qint64, QString> texts)
{
    // A QCoro::Task starts running when it is called, so the request is already on its way here
    // and the next line only waits for it.
    QCoro::Task<MyResponse_c> request = get(std::move(path), {{u"email"_s, email}}, std::move(texts));
    const MyResponse_c env = co_await std::move(request);
    // 4016 (asked too often) also says how long to wait.
    if (!env.isSuccess() && env.code != 4016)
        co_return std::nullopt;
    // A 4016 reply with the data "45" therefore returns 45, just as a success does: the caller
    // learns how long to wait, but not whether a new code was sent.
    const std::optional<qint64> seconds = secondsOf(env.data);
    // The code was acceptable but the data holds no number. That is a malformed reply, so it is
    // logged before nullopt is returned.
    if (!seconds)
        UserStore::mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QStringLiteral("no seconds in the code reply")}));
    co_return seconds;
}

} // namespace

// Looks up the experience for a level and clamps levels outside the table to its ends: 0 and below
// give 77, 1 gives 777, 6 gives 77777, and so does 9.
qint64 UserStore::getLeveNeedExp(qint64 level)
{
    static constexpr qint64 table[] = {77, 777, 1777, 7777, 17777, 37777, 77777};
    if (level < 1)
        return table[0];
    // std::size is unsigned; the cast keeps the comparison between signed values.
    if (level >= qint64(std::size(table)))
        return table[std::size(table) - 1];
    return table[level];
}

QVariantMap UserStore::userRow(const UserDataEntity_c &user)
{
    // The row holds plain values under string keys, which is why the icon is turned into text
    // here.
    return {{QStringLiteral("uid"), user.uid}, {QStringLiteral("name"), user.name}, {QStringLiteral("icon"), user.icon.toString()}};
}

// Registers an account and signs in to it straight away. Without a name or a password it returns
// false and sends nothing; the e-mail address and its code are left to the server to judge.
QCoro::Task<bool> UserStore::signUp(QString email, QString emailcode, QString passwd, QString name)
{
    // Turns null if the store is destroyed while a request is pending. It has to be tested after
    // the wait, before the object is used again.
    QPointer<UserStore> self(this);
    // The log gets the length of the password, not its text.
    mylog().info(MyLogItem(QStringLiteral("注册 SignUp"), QStringList{name, email, QStringLiteral("passwd_len: %1").arg(passwd.size())}));
    if (name.isEmpty() || passwd.isEmpty())
        co_return false;
    ordered_json body = ordered_json::object();
    body["name"] = toStd(name);
    body["passwd"] = toStd(passwd);
    body["email"] = toStd(email);
    body["emailcode"] = toStd(emailcode);
    QCoro::Task<MyResponse_c> request = post(u"/api/user/login/signup"_s, std::move(body),
                                           {{4010, u"缺少输入值"_s},
                                            {4011, u"输入值的格式错误"_s},
                                            {4013, u"该用户名已存在"_s},
                                            {4018, u"邮箱验证码错误"_s}});
    const MyResponse_c env = co_await std::move(request);
    // `self` is tested first, so a store that is gone ends the coroutine here without a toast or a
    // sign-in.
    if (!self || !env.isSuccess({.checkDataNotEmpty = true}))
        co_return false;
    // Shown before the name is looked at, because the account has been created whatever else the
    // reply holds.
    MyPopup::showSWinToast(MyViewStr_e::tip_signUp_succ());
    const std::optional<QString> created = replyName(env.data);
    if (!created)
        co_return false;   // the account exists; the user signs in by hand
    SignInOpt opt;
    // Signs in under the name the server returned, not the one typed in.
    opt.name = *created;
    // The result is that of the sign-in, so false does not prove that no account was made:
    // repeating the sign-up could then meet 4013, the name being taken.
    co_return co_await signIn(passwd, std::move(opt));
}

// The same course as signUp with a QQ token in place of the e-mail address and its code. The token
// is needed twice, for the registration and for the sign-in after it, so it is copied into the
// body and not moved.
QCoro::Task<bool> UserStore::signUp_byqq(QString passwd, QString qqToken, QString name)
{
    QPointer<UserStore> self(this);
    mylog().info(MyLogItem(QStringLiteral("注册 SignUp"), QStringList{name, QStringLiteral("token len: %1").arg(qqToken.size()),
                                                                    QStringLiteral("passwd len: %1").arg(passwd.size())}));
    if (name.isEmpty() || passwd.isEmpty() || qqToken.isEmpty())
        co_return false;
    ordered_json body = ordered_json::object();
    body["qq_token"] = toStd(qqToken);
    body["name"] = toStd(name);
    body["passwd"] = toStd(passwd);
    QCoro::Task<MyResponse_c> request = post(u"/api/user/login/signup/qq"_s, std::move(body),
                                           {{4010, u"缺少输入值"_s},
                                            {4011, u"输入值的格式错误"_s},
                                            {4013, u"该用户名已存在"_s},
                                            {4018, u"QQ验证失败"_s}});
    const MyResponse_c env = co_await std::move(request);
    if (!self || !env.isSuccess({.checkDataNotEmpty = true}))
        co_return false;
    MyPopup::showSWinToast(MyViewStr_e::tip_signUp_succ());
    // The name is only checked for being there: the sign-in goes by the token and does not need
    // it.
    if (!replyName(env.data))
        co_return false;
    co_return co_await signIn_byqq(qqToken);
}

// Not a coroutine itself: it hands on the task of loadEmailCode. That task owns its arguments and
// uses no member of the store, so it needs no QPointer.
QCoro::Task<std::optional<qint64>> UserStore::load_bindEmailCode(QString email)
{
    return loadEmailCode(QStringLiteral("/api/user/get/bind_emailcode"), std::move(email),
                         {{4016, QStringLiteral("请求太频繁")},
                          {4010, QStringLiteral("未输入邮箱")},
                          {4011, QStringLiteral("邮箱格式错误")},
                          {5000, QStringLiteral("服务器异常")},
                          {4013, QStringLiteral("该邮箱已被其他账号绑定")}});
}

// The opposite condition to load_bindEmailCode: here an address without an account is the error
// (4004), there one that already belongs to another account (4013).
QCoro::Task<std::optional<qint64>> UserStore::load_retrieveEmailCode(QString email)
{
    return loadEmailCode(QStringLiteral("/api/user/get/retrieve_emailcode"), std::move(email),
                         {{4004, QStringLiteral("该邮箱还没有注册")},
                          {4016, QStringLiteral("请求太频繁")},
                          {4010, QStringLiteral("没有输入邮箱")},
                          {4011, QStringLiteral("输入的邮箱格式错误")},
                          {5000, QStringLiteral("服务器异常")}});
}

// Reports only whether the server accepted the binding. m_userInfo is not changed here, so a
// caller that shows the address has to see to its refresh.
QCoro::Task<bool> UserStore::post_bindEmail(QString email, QString emailcode)
{
    QCoro::Task<MyResponse_c> request = postQuery(u"/api/user/set/email"_s,
                                                {{u"email"_s, email}, {u"emailcode"_s, emailcode}},
                                                {{4010, u"没有输入邮箱或验证码"_s},
                                                 {4011, u"输入的邮箱或验证码格式错误"_s},
                                                 {4018, u"邮箱验证码错误"_s},
                                                 {4013, u"该账号已经绑定了邮箱"_s},
                                                 {5000, u"服务器异常"_s}});
    const MyResponse_c env = co_await std::move(request);
    // Only the local reply is read after the wait, which is why there is no QPointer here or in
    // the similar operations below.
    co_return isSuccessCode(env.code);
}

// A refusal may concern the name (4011, 4013) or the time since the last change (4015). The caller
// gets false for each of them; the difference is only in the message.
QCoro::Task<bool> UserStore::post_setUserName(QString name)
{
    QCoro::Task<MyResponse_c> request = postQuery(u"/api/user/set/name"_s, {{u"name"_s, name}},
                                                {{4010, u"缺少输入用户名"_s},
                                                 {4011, u"输入的用户名格式错误"_s},
                                                 {4013, u"该用户名已经被注册"_s},
                                                 {4015, u"距离上次更名的间隔时间不足"_s},
                                                 {5000, u"服务器异常"_s}});
    const MyResponse_c env = co_await std::move(request);
    co_return isSuccessCode(env.code);
}

QCoro::Task<bool> UserStore::post_reset_passwd(QString newPasswd, QString oldPasswd)
{
    QPointer<UserStore> self(this);
    // The old password is sent as a hash made with the account's salt, so the salt has to be
    // fetched first. Without it nothing is posted and the result is false.
    const std::optional<QString> salt = co_await getPasswdSolt(m_userInfo.email, m_userInfo.name, m_userInfo.uid);
    if (!self || !salt)
        co_return false;
    ordered_json body = ordered_json::object();
    body["old_passwd"] = toStd(passwdHash(oldPasswd, *salt));
    body["new_passwd"] = toStd(newPasswd);
    QCoro::Task<MyResponse_c> request = post(u"/api/user/set/passwd"_s, std::move(body),
                                           {{4010, u"没有输入旧密码或新密码"_s},
                                            {4011, u"输入旧密码或新密码的格式错误"_s},
                                            {4018, u"旧密码不正确"_s},
                                            {5000, u"服务器异常"_s}});
    const MyResponse_c env = co_await std::move(request);
    co_return isSuccessCode(env.code);
}

// The way back in for someone who no longer knows the password: it takes neither the old password
// nor anything from m_userInfo, only the address and the code sent to it.
QCoro::Task<bool> UserStore::post_retrieve_passwd_byEmail(QString email, QString emailcode, QString newPasswd)
{
    QCoro::Task<MyResponse_c> request = postQuery(u"/api/user/set/passwd/byemail"_s,
                                                {{u"email"_s, email},
                                                 {u"emailcode"_s, emailcode},
                                                 {u"passwd"_s, newPasswd}},
                                                {{4010, u"没有输入邮箱或验证码"_s},
                                                 {4011, u"输入的邮箱或验证码格式错误"_s},
                                                 {4018, u"邮箱验证码错误"_s},
                                                 {4004, u"该邮箱还没有账号绑定"_s},
                                                 {5000, u"服务器异常"_s}});
    const MyResponse_c env = co_await std::move(request);
    co_return isSuccessCode(env.code);
}

// 4013 means this account already has a QQ, 4015 that the QQ belongs to another account. In
// post_setUserName 4015 means something else, so messages cannot be shared between requests.
QCoro::Task<bool> UserStore::post_bindQQ(QString qqToken)
{
    QCoro::Task<MyResponse_c> request = postQuery(u"/api/user/set/tag/qq"_s, {{u"qq_token"_s, qqToken}},
                                                {{4010, u"缺少QQ验证信息"_s},
                                                 {4011, u"QQ验证信息格式错误"_s},
                                                 {4018, u"QQ验证失败"_s},
                                                 {4013, u"该账号已经绑定了QQ"_s},
                                                 {4015, u"该QQ已经被其他账号绑定"_s},
                                                 {5000, u"服务器异常"_s}});
    const MyResponse_c env = co_await std::move(request);
    co_return isSuccessCode(env.code);
}

// All three values go out on each call, so a caller that changes one has to pass the other two as
// well.
QCoro::Task<bool> UserStore::post_setInfo(QString icon, QString motto, qint64 sex)
{
    QCoro::Task<MyResponse_c> request = postQuery(u"/api/user/set/info"_s,
                                                {{u"icon"_s, icon},
                                                 {u"motto"_s, motto},
                                                 {u"sex"_s, QString::number(sex)}},
                                                {{4010, u"缺少修改值"_s}, {4011, u"修改失败"_s}});
    const MyResponse_c env = co_await std::move(request);
    co_return isSuccessCode(env.code);
}

// Searches in two steps: the server answers with uids, and load_user_byuids fetches the users for
// them. nullopt means that a step failed, an empty list that nobody matched.
QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_search_users(QString keyword)
{
    QPointer<UserStore> self(this);
    QCoro::Task<MyResponse_c> request = get(u"/api/search/user"_s, {{u"str"_s, keyword}},
                                          {{4010, u"未输入搜索内容"_s}, {4011, u"输入信息有误，搜索失败"_s}});
    const MyResponse_c env = co_await std::move(request);
    // The second step is a call on this object, so the store must still exist.
    if (!self || !isSuccessCode(env.code))
        co_return std::nullopt;
    if (!env.data.is_array()) {
        // An empty answer is an empty list too.
        if (isEmptyData(env.data))
            co_return QList<UserDataEntity_c>();
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QStringLiteral("/api/search/user"), QStringLiteral("not a list of uids")}));
        co_return std::nullopt;
    }
    const QList<qint64> uids = MyParse_c::parseListItemToInt(env.data);
    // Needed because load_user_byuids answers an empty list with nullopt, which would turn "nobody
    // found" into a failure.
    if (uids.isEmpty())
        co_return QList<UserDataEntity_c>();
    co_return co_await load_user_byuids(uids);
}

// load_search_users with its result as generic rows. The difference between nullopt and an empty
// list is kept.
QCoro::Task<std::optional<QVariantList>> UserStore::load_search(QString keyword)
{
    const std::optional<QList<UserDataEntity_c>> users = co_await load_search_users(std::move(keyword));
    if (!users)
        co_return std::nullopt;
    QVariantList rows;
    for (const UserDataEntity_c &user : *users)
        rows << userRow(user);
    co_return rows;
}

QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_user_byuids(QList<qint64> uids)
{
    // With no uids there is nothing to ask for, so no request is sent and the result is nullopt,
    // not an empty list.
    if (uids.isEmpty())
        co_return std::nullopt;
    // The uids go into the path, in order: "?uid=5&uid=7".
    QString path = QStringLiteral("/api/user/get/open_info/byuids");
    for (qsizetype i = 0; i < uids.size(); ++i)
        path += (i == 0 ? QStringLiteral("?uid=") : QStringLiteral("&uid=")) + QString::number(uids[i]);
    QCoro::Task<MyResponse_c> request = get(path, {}, {{4010, u"未输入UID"_s}, {4011, u"UID错误，获取用户信息失败"_s}});
    const MyResponse_c env = co_await std::move(request);
    if (!isSuccessCode(env.code))
        co_return std::nullopt;
    QList<UserDataEntity_c> users;
    if (isEmptyData(env.data))
        co_return users;
    try {
        if (!env.data.is_array())
            throw MyJsonTypeError("not a list of users");
        // The users come in the order of the reply, which need not be that of `uids`. A uid the
        // reply leaves out is not reported, so match the users by uid and not by position.
        for (const ordered_json &item : env.data)
            users << UserDataEntity_c::fromJson(item);
    } catch (const std::exception &e) {
        // A user of the wrong shape fails the whole answer.
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QStringLiteral("/api/user/get/open_info/byuids"),
                                                                         QString::fromUtf8(e.what())}));
        // Users read before the bad one are dropped with the local list, so the caller never gets
        // part of an answer.
        co_return std::nullopt;
    }
    co_return users;
}
