#pragma once

// The maker's lyric service as a stateful fake over FakeService: lyrics with their records and
// texts, each user's created lyrics in their order, the recommendation and the search, and the
// reports of which lyric a song uses. It answers every lyric route of the client:
//
//   GET  /api/lyric/get/src             ?lrcid  the text as JSON text; 4010 no id, 4011 none,
//                                       4012 deleted, 4014 locked, 4001 another's private lyric
//   GET  /api/lyric/get/info/bylrcids   ?lrcid=…&load_all  records of the shown lyrics named, in
//                                       ascending id order (not the order asked)
//   POST /api/lyric/get/recommend       form info, audioSrc, hash1, hash2  ids of the shown
//                                       lyrics whose name the info holds; 4010 without info
//   GET  /api/search/lyric              ?str  ids of the shown lyrics whose name or artist holds
//                                       it; 4010 without str
//   POST /api/lyric/add/create          ?name&artist&copyright&access&depict, JSON text  the new
//                                       id; 4010 no name, 4011 a body that is no lyric text
//   POST /api/lyric/add/use             form info, audio_src, lyric_src (kept in `uses`)
//   POST /api/lyric/set/create/info     form lrcid, name, artist, copyright, access, depict;
//                                       4010, 4011 none, 4001 not the owner
//   POST /api/lyric/set/create/src      ?lrcid, JSON text; 4010, 4011, 4001
//   POST /api/lyric/remove/create       ?lrcid; 4010, 4011, 4001
//   POST /api/lyric/order/create        JSON list of the caller's ids in their new order; 4010,
//                                       4011 not the same ids
//   GET  /api/lyric/get/create          the caller's ids
//   GET  /api/lyric/get/create/info     the caller's records
//
// The routes that change lyrics or read a user's own answer 4000 without a known token. A
// failure mode (5000, an unreadable body, a success of the wrong shape, unreachable) applies to
// every route or to one; a delay to one route. The requests stay in the underlying FakeService.

#include "FakeService.h"

#include <QHash>

#include <chrono>
#include <functional>

class FakeLyricService : public QObject {
    Q_OBJECT
public:
    struct Lyric {
        qint64 lrcid = -1;
        qint64 uid = -1;
        qint64 copyright = 10;
        qint64 state = 200;
        qint64 access = 200;
        qint64 type = 200;
        QString name;
        QString artist;
        QString depict;
        qint64 love = 0;
        qint64 used = 0;
        nlohmann::ordered_json src = nlohmann::ordered_json::object();   // the text record
        QString srcInfo;   // sent as "src_info" when not empty (a service must not name files)
        QString srcHash;   // sent as "src_hash" when not empty (null otherwise)
        bool deleted = false;
        bool locked = false;
        qint64 createdTime = 0;
        qint64 lastedTime = 0;
    };
    // WrongShape: success with a payload of no expected shape (a number).
    enum class Mode { Normal, Error5000, Unreadable, WrongShape, Unreachable };

    // uidOfToken: the user a "JwtUser" token signs in (-1 for none), e.g. the playlist fake's.
    FakeLyricService(FakeService *service, std::function<qint64(const QString &token)> uidOfToken,
                     QObject *parent = nullptr);

    FakeService *service() const { return m_service; }

    // A lyric of the owner (added to their created lyrics) with a text of the given lines
    // ({time, content} pairs); its id.
    qint64 addLyric(qint64 ownerUid, const QString &name, const QString &artist,
                    const QList<std::pair<double, QString>> &lines);
    static nlohmann::ordered_json textOf(const QList<std::pair<double, QString>> &lines);

    QHash<qint64, Lyric> lyrics;
    QHash<qint64, QList<qint64>> created;   // uid -> lrcids in order
    QList<QUrlQuery> uses;                  // the bodies of /api/lyric/add/use
    QHash<QString, qint64> refuseNext;      // route -> the code its next request answers (once)

    void setMode(Mode mode, const QString &route = QString());
    void setDelay(const QString &route, std::chrono::milliseconds delay) { m_routeDelays.insert(route, delay); }
    int count(const QString &route) const { return int(m_service->requestsTo(route).size()); }

    std::function<void(const FakeRequest &)> onRequest;

private:
    using Handler = std::function<FakeReply(const FakeRequest &, qint64 callerUid)>;
    void route(const QByteArray &method, const QString &path, bool needsUser, Handler handler);
    nlohmann::ordered_json record(const Lyric &lyric) const;
    bool shown(const Lyric &lyric, qint64 callerUid) const;
    // The caller's own live lyric named by `id`, or the refusal's code.
    std::pair<Lyric *, qint64> ownLyric(const QString &id, qint64 callerUid);

    FakeService *m_service;
    std::function<qint64(const QString &)> m_uidOfToken;
    Mode m_mode = Mode::Normal;
    QHash<QString, Mode> m_routeModes;
    QHash<QString, std::chrono::milliseconds> m_routeDelays;
    qint64 m_nextId = 1;
};
