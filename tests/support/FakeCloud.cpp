/*
 * Plays a cloud drive over HTTP for tests, with each user's folder, held files and quota kept in
 * memory and the file bytes left to m_storage. Every route passes through one gate that applies
 * the switched faults and finds the caller from the JwtUser header before its handler runs. An
 * upload takes two steps: the address request parks an entry in m_pending, and the storage's
 * onStored callback moves it into the user's held files. What a user holds and the folder's
 * listing text are separate records: uploads and removals change only the first, and dir/set only
 * the second.
 */
#include "FakeCloud.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace {

// Lower-case digits only: an MD5 or SHA-1 written in capitals is refused, and so is an empty text.
bool isHex(const QString &s, int length)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]+$"));
    return s.size() == length && re.match(s).hasMatch();
}

nlohmann::ordered_json heldJson(const FakeCloud::Held &h)
{
    return {{"name", h.name.toStdString()}, {"size", h.size}, {"icon", h.icon.toStdString()},
            {"info", h.info.toStdString()}, {"lrcid", h.lrcid}};
}

} // namespace

FakeCloud::FakeCloud(FakeService *service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    // The storage shares this clock, so a test that sets clock moves both together.
    m_storage.now = [this] { return now(); };
    m_storage.onStored = [this](const QString &name, qint64 size) {
        // Walks the whole map because several users may wait for the same content: one stored file
        // fulfils every entry of that name and size. An upload of another size leaves the entry
        // waiting.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it.value().second.name == name && it.value().second.size == size) {
                if (User *u = userByUid(it.value().first))
                    u->held.insert(name, it.value().second);
                // erase already gives the next entry, so only the other branch steps forward.
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    };

    route("GET", QStringLiteral("/api/cloud/rootDir/get"), [](const FakeRequest &, User &u) {
        const Folder &f = u.root;
        return FakeReply::envelope(2000, {{"id", f.id}, {"uid", f.uid}, {"name", f.name.toStdString()}, {"size", f.size},
                                          {"files", f.files.toStdString()}, {"dirs", f.dirs.toStdString()}, {"state", 200},
                                          {"type", 1}, {"created_time", f.createdTime}, {"lasted_time", f.lastedTime}});
    });
    route("POST", QStringLiteral("/api/cloud/dir/set"), [this](const FakeRequest &r, User &u) {
        const QUrlQuery form = r.form();
        // All five fields must be present, though they may be empty; a missing one gives 4010
        // before anything in the folder changes.
        for (const char *key : {"id", "name", "size", "files", "dirs"})
            if (!form.hasQueryItem(QString::fromLatin1(key)))
                return FakeReply::envelope(4010, "");
        if (form.queryItemValue(QStringLiteral("id")).toLongLong() != u.root.id)
            return FakeReply::envelope(4001, "");
        u.root.name = form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        u.root.size = form.queryItemValue(QStringLiteral("size")).toLongLong();
        // Kept as the text that came, without parsing it, so readers of it must cope with broken
        // JSON. Full decoding matters here, since the default form may leave some percent escapes
        // in the text.
        u.root.files = form.queryItemValue(QStringLiteral("files"), QUrl::FullyDecoded);
        u.root.dirs = form.queryItemValue(QStringLiteral("dirs"), QUrl::FullyDecoded);
        // now() counts seconds while the folder's times are in milliseconds.
        u.root.lastedTime = now() * 1000;
        return FakeReply::envelope(2000, "");
    });
    route("POST", QStringLiteral("/api/cloud/file/remove"), [this](const FakeRequest &r, User &u) {
        const QStringList names = r.query.allQueryItemValues(QStringLiteral("hash"));
        if (names.isEmpty())
            return FakeReply::envelope(4010, "");
        for (const QString &name : names) {
            // Removed from the caller first, so that the search below, which also covers the
            // caller, finds only other holders. The bytes go when nobody holds the name any more.
            u.held.remove(name);
            bool anyone = false;
            for (const User &other : std::as_const(m_users))
                anyone = anyone || other.held.contains(name);
            if (!anyone)
                m_storage.remove(name);
        }
        return FakeReply::envelope(2000, "");
    });
    route("GET", QStringLiteral("/api/proxy/cloud/hasfile"), [](const FakeRequest &r, User &u) {
        const QString md5 = r.query.queryItemValue(QStringLiteral("hash_md5"));
        const QString sha1 = r.query.queryItemValue(QStringLiteral("hash_sha1"));
        if (!isHex(md5, 32) || !isHex(sha1, 40))
            return FakeReply::envelope(4010, "");
        const auto it = u.held.constFind(md5 + u'_' + sha1);
        if (it == u.held.constEnd())
            return FakeReply::envelope(4004, "");
        return FakeReply::envelope(2000, heldJson(*it));
    });
    route("POST", QStringLiteral("/api/proxy/cloud/upload/geturl"), [this](const FakeRequest &r, User &u) {
        const QString md5 = r.query.queryItemValue(QStringLiteral("hash_md5"));
        const QString sha1 = r.query.queryItemValue(QStringLiteral("hash_sha1"));
        bool sizeOk = false;
        const qint64 size = r.query.queryItemValue(QStringLiteral("size")).toLongLong(&sizeOk);
        if (!isHex(md5, 32) || !isHex(sha1, 40) || !sizeOk || size <= 0 || !r.json().is_object())
            return FakeReply::envelope(4010, "");
        const QString name = md5 + u'_' + sha1;
        if (u.held.contains(name))
            return FakeReply::envelope(4013, name.toStdString());
        // Only held files count against the quota, not pending ones. With a quota of 100 and 60
        // held, a size of 40 passes and 41 gives 4015.
        qint64 used = 0;
        for (const Held &h : std::as_const(u.held))
            used += h.size;
        if (used + size > u.quota)
            return FakeReply::envelope(4015, "");
        // Counted only after the checks above, so a request refused by them uses up nothing. With
        // a limit of 3, the fourth counted request gets 4017.
        if (++u.addressRequests > maxAddressRequests)
            return FakeReply::envelope(4017, "");
        Held h{name, size, r.query.queryItemValue(QStringLiteral("icon"), QUrl::FullyDecoded), QString::fromUtf8(r.body),
               r.query.hasQueryItem(QStringLiteral("lrcid")) ? r.query.queryItemValue(QStringLiteral("lrcid")).toLongLong() : -1};
        // The uid in the key keeps two users' uploads of the same file apart; a repeated request
        // by one user replaces the earlier entry.
        m_pending.insert(QString::number(u.uid) + u'/' + name, {u.uid, h});
        return FakeReply::envelope(2000, {{"name", name.toStdString()}, {"url", m_storage.uploadUrl(name, size, now()).toStdString()}});
    });
    route("GET", QStringLiteral("/api/proxy/cloud/download/geturl"), [this](const FakeRequest &r, User &u) {
        const QString name = r.query.queryItemValue(QStringLiteral("name"));
        if (name.isEmpty())
            return FakeReply::envelope(4010, "");
        // Both are needed: the caller's own claim to the name and the bytes in the storage.
        // Another user's file therefore answers 4011 too.
        if (!u.held.contains(name) || !m_storage.has(name))
            return FakeReply::envelope(4011, "");
        return FakeReply::envelope(2000, m_storage.downloadUrl(name, now()).toStdString());
    });
}

qint64 FakeCloud::now() const
{
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void FakeCloud::ensureFolder(User &u)
{
    // An id of 0 or more marks a folder already made, so repeated calls keep its content and
    // times. User 7 gets folder 107.
    if (u.root.id >= 0)
        return;
    u.root.id = 100 + u.uid;
    u.root.uid = u.uid;
    u.root.createdTime = u.root.lastedTime = now() * 1000;
}

FakeCloud::User &FakeCloud::addUser(const QString &token, qint64 uid)
{
    m_tokens.insert(token, uid);
    User &u = m_users[uid];
    u.uid = uid;
    ensureFolder(u);
    return u;
}

FakeCloud::User *FakeCloud::userByUid(qint64 uid)
{
    const auto it = m_users.find(uid);
    return it == m_users.end() ? nullptr : &*it;
}

FakeCloud::User *FakeCloud::userByToken(const QString &token)
{
    qint64 uid = m_tokens.value(token, -1);
    // Tokens given through addUser win; tokenUid is asked only about unknown, non-empty ones. Its
    // answer is not stored, so it is asked again on each request, and a negative uid means no such
    // user.
    if (uid < 0 && tokenUid && !token.isEmpty())
        uid = tokenUid(token);
    if (uid < 0)
        return nullptr;
    // The first request with a valid token creates the user and the folder, so a test need not
    // call addUser beforehand.
    User &u = m_users[uid];
    u.uid = uid;
    ensureFolder(u);
    return &u;
}

FakeCloud::User *FakeCloud::caller(const FakeRequest &r)
{
    return userByToken(QString::fromUtf8(r.header("JwtUser")));
}

void FakeCloud::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The order counts: onRequest sees even requests that are then refused, an unreadable answer
    // beats a failure code, and both come before the login check. A handler can take its user by
    // reference because a missing one was answered with 4000.
    m_service->on(method, path, [this, path, handler](const FakeRequest &r) {
        if (onRequest)
            onRequest(r);
        if (m_unreadable.contains(path) || m_unreadable.contains(QString()))
            return FakeReply::text("<html>busy</html>", "text/html");
        // A route's own code beats the one under the empty name, which covers all routes. So with
        // 4000 for all and 0 for one path, that path works normally.
        const qint64 code = m_failCodes.value(path, m_failCodes.value(QString(), 0));
        if (code != 0)
            return FakeReply::envelope(code, "");
        User *u = caller(r);
        if (!u)
            return FakeReply::envelope(4000, "");
        return handler(r, *u);
    });
}

void FakeCloud::failWith(std::optional<qint64> code, const QString &route)
{
    if (code)
        m_failCodes.insert(route, *code);
    else
        m_failCodes.remove(route);
}

void FakeCloud::setUnreadable(bool on, const QString &route)
{
    // The empty name stands for every route; switching a single route off does not lift it.
    if (on)
        m_unreadable.insert(route);
    else
        m_unreadable.remove(route);
}

// Puts a file in place without the upload steps, in the storage, the held files and the folder
// listing alike. The user must exist already; an unknown uid or a failed putFile gives an empty
// name and changes no user.
QString FakeCloud::seedFile(qint64 uid, const QString &path, const QString &songName, const QString &artist)
{
    User *u = userByUid(uid);
    if (!u)
        return {};
    const QString name = m_storage.putFile(path);
    if (name.isEmpty())
        return {};
    const qint64 size = m_storage.sizeOf(name);
    nlohmann::ordered_json info = {{"name", songName.toStdString()}, {"artist", artist.toStdString()}, {"album", ""},
                                   {"listen_num", 0}, {"duration", nullptr}, {"created_time", nullptr},
                                   {"lasted_time", nullptr}, {"append_time", nullptr}};
    const Held h{name, size, QString(), QString::fromStdString(info.dump()), -1};
    u->held.insert(name, h);
    // With exceptions off, a broken text parses to a discarded value, which is no array, so the
    // listing then starts afresh.
    nlohmann::ordered_json files = nlohmann::ordered_json::parse(u->root.files.toStdString(), nullptr, false);
    if (!files.is_array())
        files = nlohmann::ordered_json::array();
    // New entries go to the front. Their info is itself JSON written as a text, the same one the
    // held entry carries.
    files.insert(files.begin(), nlohmann::ordered_json{{"fileNameId", name.toStdString()}, {"size", size}, {"icon", ""},
                                                       {"info", h.info.toStdString()}, {"lrcid", -1}});
    u->root.files = QString::fromStdString(files.dump());
    u->root.size += size;
    return name;
}

// Reads the listing text, not the held files, so it shows what was last written to the folder.
// Entries without a textual fileNameId are skipped; an unknown user or unreadable listing gives an
// empty list.
QStringList FakeCloud::folderNames(qint64 uid) const
{
    QStringList out;
    const auto it = m_users.constFind(uid);
    if (it == m_users.constEnd())
        return out;
    const nlohmann::ordered_json files = nlohmann::ordered_json::parse(it->root.files.toStdString(), nullptr, false);
    if (files.is_array())
        for (const auto &f : files)
            if (f.is_object() && f.contains("fileNameId") && f["fileNameId"].is_string())
                out << QString::fromStdString(f["fileNameId"].get<std::string>());
    return out;
}
