/*
 * Keeps lyrics and each user's list of created ids in memory and answers the lyric routes from
 * them. The constructor registers one handler per route through route(), which puts the shared
 * steps around it: the observer call, a one-time refusal, the failure mode, the token check, then
 * the handler and its delay. Handlers read and change the public hashes `lyrics` and `created`, so
 * a test can prepare the state directly, by addLyric() or by requests. Deleting only marks a
 * lyric, so `lyrics` keeps it while `created` drops its id.
 */
#include "FakeLyricService.h"

#include <QDateTime>

#include <algorithm>

using ordered_json = nlohmann::ordered_json;

namespace {

FakeReply ok(const ordered_json &data) { return FakeReply::envelope(2000, data); }
FakeReply fail(qint64 code) { return FakeReply::envelope(code, ordered_json(), QString()); }

// The flag tells a real 0 from text that is no number: "0" gives 0, while "", "12a" or a value
// beyond 64 bits gives nullopt.
std::optional<qint64> intOf(const QString &text)
{
    bool good = false;
    const qint64 v = text.toLongLong(&good);
    return good ? std::optional<qint64>(v) : std::nullopt;
}

// A missing key reads as an empty string, so the callers' isEmpty() checks treat absent and empty
// alike. FullyDecoded turns percent escapes back into characters before names are stored or
// compared.
QString queryText(const FakeRequest &r, const char *key)
{
    return r.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

QString formText(const FakeRequest &r, const char *key)
{
    return r.form().queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// A body that is a lyric text record: an object whose "lrc" is a list.
bool isLyricText(const ordered_json &j)
{
    // An object without "lrc" passes too: {} is accepted, {"lrc": "x"} is not. The is_object()
    // test must come first, because contains() is false for a list as well and would let it
    // through.
    return j.is_object() && (!j.contains("lrc") || j["lrc"].is_array());
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

ordered_json idList(const QList<qint64> &ids)
{
    // Starting from array() makes an empty result go out as [] and not as null.
    ordered_json out = ordered_json::array();
    for (qint64 id : ids)
        out.push_back(id);
    return out;
}

} // namespace

FakeLyricService::FakeLyricService(FakeService *service, std::function<qint64(const QString &)> uidOfToken, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_uidOfToken(std::move(uidOfToken))
{
    route("GET", "/api/lyric/get/src", false, [this](const FakeRequest &r, qint64 uid) {
        const auto id = intOf(queryText(r, "lrcid"));
        if (!id)
            return fail(4010);
        if (!lyrics.contains(*id))
            return fail(4011);
        const Lyric &l = lyrics[*id];
        // The order decides the code: shown() is false for a deleted lyric too, so asking it first
        // would answer 4001 instead of 4012. A locked lyric is refused even to its owner.
        if (l.deleted)
            return fail(4012);
        if (l.locked)
            return fail(4014);
        if (!shown(l, uid))
            return fail(4001);
        return ok(l.src.dump());
    });
    route("GET", "/api/lyric/get/info/bylrcids", false, [this](const FakeRequest &r, qint64 uid) {
        QList<qint64> ids;
        // Unreadable, unknown, hidden and repeated ids are skipped silently. With 1 and 3 shown, a
        // request for 3, 1, 3, 99 collects 3, 1 and answers the records of 1, 3. contains() has to
        // precede lyrics[...], which would insert a missing id.
        for (const QString &text : r.query.allQueryItemValues(QStringLiteral("lrcid")))
            if (const auto id = intOf(text); id && lyrics.contains(*id) && shown(lyrics[*id], uid) && !ids.contains(*id))
                ids << *id;
        // Only a request without any lrcid is refused; one whose ids were all skipped succeeds
        // with an empty list.
        if (r.query.allQueryItemValues(QStringLiteral("lrcid")).isEmpty())
            return fail(4010);
        std::sort(ids.begin(), ids.end());
        ordered_json out = ordered_json::array();
        for (qint64 id : ids)
            out.push_back(record(lyrics[id]));
        return ok(out);
    });
    route("POST", "/api/lyric/get/recommend", false, [this](const FakeRequest &r, qint64 uid) {
        const QString info = formText(r, "info");
        if (info.isEmpty())
            return fail(4010);
        QList<qint64> ids;
        // The name is looked for inside the info, case-sensitively: "Band - Blue Sky" recommends a
        // lyric named "Blue Sky". Empty names are left out because every string contains the empty
        // one.
        for (const Lyric &l : std::as_const(lyrics))
            if (shown(l, uid) && !l.name.isEmpty() && info.contains(l.name))
                ids << l.lrcid;
        std::sort(ids.begin(), ids.end());
        return ok(idList(ids));
    });
    route("GET", "/api/search/lyric", false, [this](const FakeRequest &r, qint64 uid) {
        const QString text = queryText(r, "str");
        if (text.isEmpty())
            return fail(4010);
        QList<qint64> ids;
        for (const Lyric &l : std::as_const(lyrics))
            if (shown(l, uid) && (l.name.contains(text, Qt::CaseInsensitive) || l.artist.contains(text, Qt::CaseInsensitive)))
                ids << l.lrcid;
        // QHash iterates in no defined order, so sorting is what makes the answer repeatable.
        std::sort(ids.begin(), ids.end());
        return ok(idList(ids));
    });
    route("POST", "/api/lyric/add/create", true, [this](const FakeRequest &r, qint64 uid) {
        const QString name = queryText(r, "name");
        if (name.isEmpty())
            return fail(4010);
        const ordered_json body = r.json();
        if (!isLyricText(body))
            return fail(4011);
        Lyric l;
        l.lrcid = m_nextId++;
        l.uid = uid;
        l.name = name;
        l.artist = queryText(r, "artist");
        l.depict = queryText(r, "depict");
        // A missing or non-numeric value falls back to the same number the Lyric struct starts
        // with.
        l.copyright = intOf(queryText(r, "copyright")).value_or(10);
        l.access = intOf(queryText(r, "access")).value_or(200);
        l.src = body;
        l.createdTime = l.lastedTime = now();
        lyrics.insert(l.lrcid, l);
        created[uid] << l.lrcid;
        return ok(l.lrcid);
    });
    route("POST", "/api/lyric/add/use", false, [this](const FakeRequest &r, qint64) {
        uses << r.form();
        // The id is what follows the last '}': "{x}12" gives 12, and so does plain "12", while
        // text ending in '}' gives no id. The report is kept in `uses` even when no lyric matches.
        if (const auto id = intOf(formText(r, "lyric_src").section(u'}', -1)); id && lyrics.contains(*id))
            ++lyrics[*id].used;
        return ok(true);
    });
    route("POST", "/api/lyric/set/create/info", true, [this](const FakeRequest &r, qint64 uid) {
        const auto [l, refusal] = ownLyric(formText(r, "lrcid"), uid);
        if (!l)
            return fail(refusal);
        // The three texts are overwritten even by an absent field, which reads as empty, so a
        // request has to carry them all. The two numbers keep their old value when absent or
        // unreadable.
        l->name = formText(r, "name");
        l->artist = formText(r, "artist");
        l->depict = formText(r, "depict");
        l->copyright = intOf(formText(r, "copyright")).value_or(l->copyright);
        l->access = intOf(formText(r, "access")).value_or(l->access);
        l->lastedTime = now();
        return ok(true);
    });
    route("POST", "/api/lyric/set/create/src", true, [this](const FakeRequest &r, qint64 uid) {
        const auto [l, refusal] = ownLyric(queryText(r, "lrcid"), uid);
        if (!l)
            return fail(refusal);
        const ordered_json body = r.json();
        if (!isLyricText(body))
            return fail(4011);
        l->src = body;
        l->lastedTime = now();
        return ok(true);
    });
    route("POST", "/api/lyric/remove/create", true, [this](const FakeRequest &r, qint64 uid) {
        const auto [l, refusal] = ownLyric(queryText(r, "lrcid"), uid);
        if (!l)
            return fail(refusal);
        // The entry stays in `lyrics` so that a later get/src can answer 4012. Its id must leave
        // `created`, because order/create compares against that list.
        l->deleted = true;
        created[uid].removeAll(l->lrcid);
        return ok(true);
    });
    route("POST", "/api/lyric/order/create", true, [this](const FakeRequest &r, qint64 uid) {
        const ordered_json body = r.json();
        if (!body.is_array())
            return fail(4010);
        QList<qint64> order;
        for (const ordered_json &item : body) {
            if (!item.is_number_integer())
                return fail(4010);
            order << item.get<qint64>();
        }
        // Sorted copies are compared, so the same ids must occur equally often. For created 3, 5,
        // 8 the order 8, 3, 5 is taken; 3, 5 or 3, 5, 5 answers 4011 and changes nothing.
        QList<qint64> a = order, b = created[uid];
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b)
            return fail(4011);
        created[uid] = order;
        return ok(true);
    });
    route("GET", "/api/lyric/get/create", true, [this](const FakeRequest &, qint64 uid) { return ok(idList(created[uid])); });
    route("GET", "/api/lyric/get/create/info", true, [this](const FakeRequest &, qint64 uid) {
        ordered_json out = ordered_json::array();
        for (qint64 id : std::as_const(created[uid]))
            out.push_back(record(lyrics[id]));
        return ok(out);
    });
}

// A line {1.5, "la"} becomes {"time": 1.5, "content": "la"} in "lrc"; the four tags are present
// but empty.
ordered_json FakeLyricService::textOf(const QList<std::pair<double, QString>> &lines)
{
    ordered_json lrc = ordered_json::array();
    for (const auto &[time, content] : lines)
        lrc.push_back(ordered_json{{"time", time}, {"content", content.toStdString()}});
    return ordered_json{{"ti", ""}, {"ar", ""}, {"al", ""}, {"by", ""}, {"lrc", lrc}};
}

qint64 FakeLyricService::addLyric(qint64 ownerUid, const QString &name, const QString &artist,
                                  const QList<std::pair<double, QString>> &lines)
{
    Lyric l;
    l.lrcid = m_nextId++;
    l.uid = ownerUid;
    l.name = name;
    l.artist = artist;
    l.src = textOf(lines);
    l.createdTime = l.lastedTime = now();
    lyrics.insert(l.lrcid, l);
    created[ownerUid] << l.lrcid;
    return l.lrcid;
}

void FakeLyricService::setMode(Mode mode, const QString &route)
{
    // Unreachable is carried out by the FakeService, so m_mode goes back to Normal. A call without
    // a route also drops the modes of single routes, and with any other mode makes the service
    // reachable again.
    if (mode == Mode::Unreachable || route.isEmpty()) {
        m_mode = mode == Mode::Unreachable ? Mode::Normal : mode;
        m_routeModes.clear();
        m_service->setReachable(mode != Mode::Unreachable);
        return;
    }
    m_routeModes.insert(route, mode);
}

void FakeLyricService::route(const QByteArray &method, const QString &path, bool needsUser, Handler handler)
{
    m_service->on(method, path, [this, path, needsUser, handler](const FakeRequest &r) {
        if (onRequest)
            onRequest(r);
        // take() removes the entry, which makes the refusal happen once, and gives 0 when there is
        // none. It comes before the mode and the token check, so it wins over both.
        if (const qint64 code = refuseNext.take(path))
            return fail(code);
        // A route's own mode wins over the general one, even when it is Normal, so one route can
        // work while the others fail. These failure answers return here and are not delayed.
        switch (m_routeModes.value(path, m_mode)) {
        case Mode::Error5000: return fail(5000);
        case Mode::Unreadable: return FakeReply::text("<html>busy</html>", "application/json");
        case Mode::WrongShape: return ok(42);
        case Mode::Normal:
        case Mode::Unreachable: break;
        }
        const qint64 uid = m_uidOfToken ? m_uidOfToken(QString::fromUtf8(r.header("JwtUser"))) : -1;
        if (needsUser && uid < 0)
            return fail(4000);
        // The handler runs at once and only its answer waits, so a delayed reply shows the state
        // at the time of the request.
        return handler(r, uid).after(m_routeDelays.value(path));
    });
}

bool FakeLyricService::shown(const Lyric &lyric, qint64 callerUid) const
{
    // Access 0 is the one value that hides a lyric from others; a deleted lyric is hidden from its
    // owner too.
    return !lyric.deleted && (lyric.access != 0 || lyric.uid == callerUid);
}

std::pair<FakeLyricService::Lyric *, qint64> FakeLyricService::ownLyric(const QString &id, qint64 callerUid)
{
    const auto lrcid = intOf(id);
    if (!lrcid)
        return {nullptr, 4010};
    if (!lyrics.contains(*lrcid) || lyrics[*lrcid].deleted)
        return {nullptr, 4011};
    if (lyrics[*lrcid].uid != callerUid)
        return {nullptr, 4001};
    // The pointer leads into the hash, so use it before anything is inserted into `lyrics`. It is
    // null exactly when the code is not 0.
    return {&lyrics[*lrcid], 0};
}

ordered_json FakeLyricService::record(const Lyric &l) const
{
    ordered_json j;
    j["lrcid"] = l.lrcid;
    j["uid"] = l.uid;
    j["copyright"] = l.copyright;
    j["state"] = l.state;
    j["access"] = l.access;
    j["type"] = l.type;
    j["name"] = l.name.toStdString();
    j["artist"] = l.artist.toStdString();
    j["depict"] = l.depict.toStdString();
    j["love"] = l.love;
    j["used"] = l.used;
    if (!l.srcInfo.isEmpty())
        j["src_info"] = l.srcInfo.toStdString();
    if (l.srcHash.isEmpty())
        j["src_hash"] = nullptr;
    else
        j["src_hash"] = l.srcHash.toStdString();
    j["created_time"] = l.createdTime;
    j["lasted_time"] = l.lastedTime;
    return j;
}
