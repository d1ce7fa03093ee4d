/*
 * Keeps users, their tokens and their playlists in memory and answers the playlist routes from
 * them. The constructor registers the handlers through route(), which applies the failure mode,
 * finds the caller by the "JwtUser" header and delays the handler's answer. Handlers share the
 * public hashes `lists` and `users`: a user holds only pids, and the playlists themselves live in
 * `lists`. Deleting marks a playlist instead of erasing it, so pids held elsewhere still lead to
 * an entry. Changes to a playlist's info, songs or existence go through ownList(), which settles
 * ownership and the refusal code.
 */
#include "FakePlaylistService.h"

#include <QDateTime>

using ordered_json = nlohmann::ordered_json;

namespace {

FakeReply ok(const ordered_json &data) { return FakeReply::envelope(2000, data); }
FakeReply fail(qint64 code) { return FakeReply::envelope(code, ordered_json(), QString()); }

std::optional<qint64> intOf(const QString &text)
{
    bool good = false;
    const qint64 v = text.toLongLong(&good);
    return good ? std::optional<qint64>(v) : std::nullopt;
}

// A missing pid and one that is no number both give nullopt, which the handlers answer with 4010.
std::optional<qint64> queryPid(const FakeRequest &r)
{
    return r.query.hasQueryItem(QStringLiteral("pid")) ? intOf(r.query.queryItemValue(QStringLiteral("pid")))
                                                        : std::nullopt;
}

QString queryText(const FakeRequest &r, const char *key)
{
    return r.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// A JSON list of pids as the order requests send it.
std::optional<QList<qint64>> pidsOfBody(const FakeRequest &r)
{
    const ordered_json j = r.json();
    if (!j.is_array())
        return std::nullopt;
    QList<qint64> pids;
    for (const ordered_json &item : j) {
        // One item that is no integer, such as "5" or 5.0, spoils the whole list, so an order is
        // never applied in part.
        if (!item.is_number_integer())
            return std::nullopt;
        pids << item.get<qint64>();
    }
    return pids;
}

// A new order of the same pids.
FakeReply reorder(const FakeRequest &r, QList<qint64> &pids)
{
    const auto order = pidsOfBody(r);
    if (!order)
        return fail(4010);
    // Sorting copies checks that both hold the same pids equally often, whatever their order. With
    // 1, 2, 3 stored, 3, 1, 2 replaces it, while 1, 2 or 1, 2, 2 answers 4011 and leaves the
    // stored order alone.
    QList<qint64> a = *order, b = pids;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return fail(4011);
    pids = *order;
    return ok(true);
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

FakePlaylistService::FakePlaylistService(FakeService *service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    // Routes registered with true reach their handler only with a known user, so these handlers
    // use `u` without a null check.
    route("GET", "/api/playlist/get/create/list", true, [this](const FakeRequest &, User *u) {
        ordered_json pids = ordered_json::array();
        for (qint64 pid : u->created)
            pids.push_back(pid);
        return ok(pids);
    });
    route("GET", "/api/playlist/get/create/listInfo", true, [this](const FakeRequest &, User *u) {
        ordered_json records = ordered_json::array();
        for (qint64 pid : u->created)
            records.push_back(record(lists[pid], u));
        return ok(records);
    });
    route("GET", "/api/playlist/get/star/list", true, [this](const FakeRequest &, User *u) {
        ordered_json pids = ordered_json::array();
        // Removing a playlist touches only its creator's list, so a starred pid stays here after
        // the playlist is deleted.
        for (qint64 pid : u->starred)
            pids.push_back(pid);
        return ok(pids);
    });
    route("GET", "/api/playlist/get/favory/pid", true, [](const FakeRequest &, User *u) { return ok(u->favory); });
    // The caller's account record, as far as this fake knows it (FakeUserService knows more).
    route("GET", "/api/user/get/info", true, [](const FakeRequest &, User *u) {
        return ok(ordered_json{{"uid", u->uid}, {"name", u->name.toStdString()}});
    });
    route("GET", "/api/playlist/get/list/bypids", false, [this](const FakeRequest &r, User *u) {
        const QStringList pids = r.query.allQueryItemValues(QStringLiteral("pid"));
        if (pids.isEmpty())
            return fail(4010);
        // Only the literal "false" lifts the limit; a missing or other value keeps it on.
        const bool limit = queryText(r, "limit_state") != QLatin1String("false");
        ordered_json records = ordered_json::array();
        for (const QString &text : pids) {
            const auto pid = intOf(text);
            // Pids that can't be answered are skipped, so the result may be shorter than the
            // request, or empty. The rest keep the request's order, repeats included. Private
            // playlists are not left out: shown() isn't asked, and record() blanks the password
            // for others.
            if (!pid || !lists.contains(*pid) || lists[*pid].deleted || (limit && lists[*pid].state != 200))
                continue;
            records.push_back(record(lists[*pid], u));
        }
        return ok(records);
    });
    route("GET", "/api/playlist/get/list/songs", false, [this](const FakeRequest &r, User *u) {
        const auto pid = queryPid(r);
        if (!pid)
            return fail(4010);
        if (!lists.contains(*pid))
            return fail(4011);
        const List &list = lists[*pid];
        // Deleted and locked are tested before ownership, so the owner gets 4012 and 4014 too.
        if (list.deleted)
            return fail(4012);
        if (list.locked)
            return fail(4014);
        const bool own = u && u->uid == list.uid;
        // The owner needs no password. For others a hidden playlist and a wrong password give the
        // same 4011; the password counts only at access 100, so at access 200 it is ignored.
        if (!own && (!shown(list, u) || (list.access == 100 && queryText(r, "passwd") != list.passwd)))
            return fail(4011);
        // dump() turns the list into text, so the data is a JSON string that the client has to
        // parse once more.
        return ok(list.songs.dump());
    });
    route("POST", "/api/playlist/add/create/list", true, [this](const FakeRequest &r, User *u) {
        const QString name = queryText(r, "name");
        if (name.isEmpty())
            return fail(4010);
        List list;
        list.pid = m_nextPid++;
        list.uid = u->uid;
        list.name = name;
        list.icon = queryText(r, "icon");
        list.depict = queryText(r, "depict");
        list.passwd = queryText(r, "passwd");
        list.access = intOf(queryText(r, "access")).value_or(200);
        list.createdTime = list.lastedTime = now();
        lists.insert(list.pid, list);
        // The new pid goes to the end of the caller's order.
        u->created << list.pid;
        return ok(list.pid);
    });
    route("POST", "/api/playlist/set/list", true, [this](const FakeRequest &r, User *u) {
        // An empty name makes the request incomplete, and ownList() then answers 4010 before it
        // looks at the playlist or its owner.
        const auto [found, refusal] = ownList(r, u, !queryText(r, "name").isEmpty());
        if (!found)
            return fail(refusal);
        List &list = *found;
        list.name = queryText(r, "name");
        // Absent texts read as empty and clear the old ones, the password included; only access
        // keeps its value when it is missing.
        list.icon = queryText(r, "icon");
        list.depict = queryText(r, "depict");
        list.passwd = queryText(r, "passwd");
        list.access = intOf(queryText(r, "access")).value_or(list.access);
        list.lastedTime = now();
        return ok(true);
    });
    route("POST", "/api/playlist/remove/create/list", true, [this](const FakeRequest &r, User *u) {
        const auto [found, refusal] = ownList(r, u, true);
        if (!found)
            return fail(refusal);
        found->deleted = true;
        // The pid has to leave `created` along with the mark, since create/listInfo doesn't check
        // `deleted` and order/create/list expects exactly the pids listed there.
        u->created.removeAll(found->pid);
        return ok(true);
    });
    route("POST", "/api/playlist/remove/star/list", true, [](const FakeRequest &r, User *u) {
        const auto pid = queryPid(r);
        if (!pid)
            return fail(4010);
        // removeAll() returns how many it removed, and 0 means the pid was not starred. `lists`
        // isn't consulted, so the star of a deleted playlist can be taken off as well.
        if (!u->starred.removeAll(*pid))
            return fail(4011);
        return ok(true);
    });
    // The handler passes the stored list by reference, so reorder() changes the caller's own order
    // in place.
    route("POST", "/api/playlist/order/create/list", true,
          [](const FakeRequest &r, User *u) { return reorder(r, u->created); });
    route("POST", "/api/playlist/order/star/list", true,
          [](const FakeRequest &r, User *u) { return reorder(r, u->starred); });
    route("POST", "/api/playlist/add/star/list", true, [this](const FakeRequest &r, User *u) {
        const auto pid = queryPid(r);
        if (!pid)
            return fail(4010);
        if (!lists.contains(*pid) || lists[*pid].deleted || lists[*pid].uid == u->uid)
            return fail(4011);
        // Refusing a second star keeps a pid from being listed twice, which would count double in
        // record()'s "star".
        if (u->starred.contains(*pid))
            return fail(4013);
        u->starred << *pid;
        return ok(true);
    });
    route("POST", "/api/playlist/set/list/songs", true, [this](const FakeRequest &r, User *u) {
        const ordered_json songs = r.json();
        // A body that is no list counts as incomplete and answers 4010 even for another user's
        // playlist. The songs themselves are stored unchecked.
        const auto [found, refusal] = ownList(r, u, songs.is_array());
        if (!found)
            return fail(refusal);
        found->songs = songs;
        found->lastedTime = now();
        return ok(true);
    });
    route("POST", "/api/playlist/add/listen/list", false, [this](const FakeRequest &r, User *) {
        const auto pid = queryPid(r);
        if (!pid)
            return fail(4010);
        // Local and temporary playlists of a client are reported too; only the service's own
        // playlists show the count.
        if (lists.contains(*pid))
            ++lists[*pid].listen;
        return ok(true);
    });
    // Private playlists are found too: opening one is what the client refuses.
    route("GET", "/api/search/list", false, [this](const FakeRequest &r, User *) {
        const QString text = queryText(r, "str");
        if (text.isEmpty())
            return fail(4010);
        QList<qint64> found;
        for (const List &list : std::as_const(lists))
            if (!list.deleted && list.state == 200 && list.name.contains(text, Qt::CaseInsensitive))
                found << list.pid;
        // The hash has no defined order; sorted pids give the same answer on each run.
        std::sort(found.begin(), found.end());
        ordered_json pids = ordered_json::array();
        for (qint64 pid : found)
            pids.push_back(pid);
        return ok(pids);
    });
}

// Calling this again for a uid renames the user and adds another token, keeping the playlists. The
// reference leads into `users`, so don't hold it while adding further users: a growing QHash may
// move its entries.
FakePlaylistService::User &FakePlaylistService::addUser(const QString &token, qint64 uid, const QString &name)
{
    User &user = users[uid];
    user.uid = uid;
    user.name = name;
    tokens.insert(token, uid);
    // A new user starts with favory -1, so the favourites are made once. They are not put in
    // `created`, so the created routes don't list them.
    if (user.favory < 0) {
        List favory;
        favory.pid = m_nextPid++;
        favory.uid = uid;
        favory.name = QStringLiteral("最喜欢的音乐");
        favory.createdTime = favory.lastedTime = now();
        lists.insert(favory.pid, favory);
        user.favory = favory.pid;
    }
    return user;
}

qint64 FakePlaylistService::addList(qint64 ownerUid, const QString &name, const ordered_json &songs)
{
    List list;
    list.pid = m_nextPid++;
    list.uid = ownerUid;
    list.name = name;
    list.songs = songs;
    list.createdTime = list.lastedTime = now();
    lists.insert(list.pid, list);
    // For an owner not added before, the playlist still exists in `lists` but appears in nobody's
    // created pids.
    if (User *owner = userByUid(ownerUid))
        owner->created << list.pid;
    return list.pid;
}

FakePlaylistService::User *FakePlaylistService::userByUid(qint64 uid)
{
    // find() is used because users[uid] would add a user for an unknown uid.
    auto it = users.find(uid);
    return it == users.end() ? nullptr : &*it;
}

FakePlaylistService::User *FakePlaylistService::userByToken(const QString &token)
{
    const auto it = tokens.constFind(token);
    return it == tokens.cend() ? nullptr : userByUid(*it);
}

void FakePlaylistService::setMode(Mode mode, const QString &route)
{
    // Unreachable concerns the whole service, so it is handed to the FakeService and m_mode is
    // stored as Normal. A call without a route forgets the single routes' modes:
    // setMode(Mode::Normal) undoes them all and restores reachability.
    if (mode == Mode::Unreachable || route.isEmpty()) {
        m_mode = mode == Mode::Unreachable ? Mode::Normal : mode;
        m_routeModes.clear();
        m_service->setReachable(mode != Mode::Unreachable);
        return;
    }
    m_routeModes.insert(route, mode);
}

QStringList FakePlaylistService::routes() const
{
    QStringList out;
    for (const FakeRequest &r : m_service->requests())
        out << r.route;
    return out;
}

void FakePlaylistService::route(const QByteArray &method, const QString &path, bool needsUser, Handler handler)
{
    m_service->on(method, path, [this, path, needsUser, handler](const FakeRequest &r) {
        if (onRequest)
            onRequest(r);
        // The mode of the route comes first, the general one is the fallback. It is applied before
        // the token is read, so a failing route answers 5000 and not 4000 to an unknown caller,
        // and without the route's delay.
        switch (m_routeModes.value(path, m_mode)) {
        case Mode::Error5000: return fail(5000);
        case Mode::Unreadable: return FakeReply::text("<html>busy</html>", "application/json");
        case Mode::Normal:
        case Mode::Unreachable: break;
        }
        // On routes that need no user the caller may be null here, and their handlers have to
        // allow for it.
        User *caller = userByToken(QString::fromUtf8(r.header("JwtUser")));
        if (needsUser && !caller)
            return fail(4000);
        // Answered as the request found the service, but later.
        return handler(r, caller).after(m_routeDelays.value(path));
    });
}

// The checks run from the request to the playlist to its owner, and the first that fails sets the
// code. `caller` is dereferenced, so use this only on routes that need a user. The pointer
// returned is good until `lists` gains an entry.
std::pair<FakePlaylistService::List *, qint64> FakePlaylistService::ownList(const FakeRequest &r, const User *caller,
                                                                          bool complete)
{
    const auto pid = queryPid(r);
    if (!pid || !complete)
        return {nullptr, 4010};
    if (!lists.contains(*pid) || lists[*pid].deleted)
        return {nullptr, 4011};
    if (lists[*pid].uid != caller->uid)
        return {nullptr, 4001};
    return {&lists[*pid], 0};
}

bool FakePlaylistService::shown(const List &list, const User *caller) const
{
    if (list.deleted)
        return false;
    // Only access 0 hides a playlist from others. One with access 100 counts as shown; its
    // password is checked by the songs route.
    return list.access != 0 || (caller && caller->uid == list.uid);
}

ordered_json FakePlaylistService::record(const List &list, const User *caller) const
{
    const bool own = caller && caller->uid == list.uid;
    qint64 stars = 0;
    // Stars are counted afresh from all users, so no counter has to follow starring and
    // unstarring: two users holding the pid give 2.
    for (const User &u : users)
        stars += u.starred.count(list.pid);
    ordered_json j;
    j["pid"] = list.pid;
    j["uid"] = list.uid;
    j["icon"] = list.icon.toStdString();
    j["name"] = list.name.toStdString();
    j["state"] = list.state;
    j["access"] = list.access;
    j["type"] = list.type;
    j["passwd"] = own ? list.passwd.toStdString() : std::string();   // only the owner sees it
    j["depict"] = list.depict.toStdString();
    j["listen"] = list.listen;
    j["love"] = 0;
    j["star"] = stars;
    j["song_num"] = qint64(list.songs.size());
    j["created_time"] = list.createdTime;
    j["lasted_time"] = list.lastedTime;
    return j;
}
