#pragma once

// The maker's playlist service as a stateful fake over FakeService: users known by their sign-in
// token ("JwtUser"), their created, starred and favourite playlists, songs, listen counts and the
// playlist search, answering every playlist route of the client:
//
//   GET  /api/playlist/get/create/list      the caller's created pids
//   GET  /api/playlist/get/create/listInfo  their records
//   GET  /api/playlist/get/star/list        the caller's starred pids
//   GET  /api/playlist/get/list/bypids      ?limit_state=&pid=…  records in the pids' order
//                                           (limit_state=true leaves out lists whose state is not 200)
//   GET  /api/playlist/get/favory/pid       the caller's favourites pid
//   GET  /api/playlist/get/list/songs       ?pid=&passwd=  the songs as JSON text; 4012 deleted,
//                                           4014 locked, 4011 missing / not shown / wrong passwd
//   POST /api/playlist/add/create/list      ?name&access&icon&passwd&depict  the new pid
//   POST /api/playlist/set/list             ?pid&name&icon&access&depict&passwd  4001 not the owner
//   POST /api/playlist/remove/create/list   ?pid  4001 not the owner
//   POST /api/playlist/remove/star/list     ?pid  4011 not starred
//   POST /api/playlist/order/create/list    JSON list of the created pids in their new order
//   POST /api/playlist/order/star/list      JSON list of the starred pids in their new order
//   POST /api/playlist/add/star/list        ?pid  4013 starred already, 4011 own or missing
//   POST /api/playlist/set/list/songs       ?pid, JSON list of songs  4001 not the owner
//   POST /api/playlist/add/listen/list      ?pid, the played source as body  listen + 1 (any pid)
//   GET  /api/search/list                   ?str  pids of live lists whose name holds it (private
//                                           ones too)
//   GET  /api/user/get/info                 the caller's uid and name (a user record)
//
// The routes that need a user answer 4000 without a known token. A failure mode (5000, an
// unreadable body, unreachable) applies to every route or to one. The requests, with their
// queries and bodies, stay in the underlying FakeService.

#include "FakeService.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>

class FakePlaylistService : public QObject {
    Q_OBJECT
public:
    struct List {
        qint64 pid = -1;
        qint64 uid = -1;
        QString name;
        QString icon;
        QString depict;
        QString passwd;
        qint64 state = 200;
        qint64 access = 200;
        qint64 type = 1;
        qint64 listen = 0;
        qint64 createdTime = 0;
        qint64 lastedTime = 0;
        bool deleted = false;
        bool locked = false;
        nlohmann::ordered_json songs = nlohmann::ordered_json::array();   // song records
    };
    struct User {
        qint64 uid = -1;
        QString name;
        QList<qint64> created;
        QList<qint64> starred;
        qint64 favory = -1;
    };
    enum class Mode { Normal, Error5000, Unreadable, Unreachable };

    explicit FakePlaylistService(FakeService *service, QObject *parent = nullptr);

    FakeService *service() const { return m_service; }

    // A user with that token and an empty favourites playlist.
    User &addUser(const QString &token, qint64 uid, const QString &name);
    // A playlist of the owner (created by them unless it is their favourites); its pid.
    qint64 addList(qint64 ownerUid, const QString &name, const nlohmann::ordered_json &songs = nlohmann::ordered_json::array());
    User *userByUid(qint64 uid);
    User *userByToken(const QString &token);

    QHash<qint64, List> lists;
    QHash<QString, qint64> tokens;   // token -> uid
    QHash<qint64, User> users;       // uid -> user

    // Every route, or only `route` (e.g. "/api/playlist/set/list/songs"). Unreachable always
    // applies to the whole service.
    void setMode(Mode mode, const QString &route = QString());
    // The answers of one route are sent this much later (each as the request found the service).
    void setDelay(const QString &route, std::chrono::milliseconds delay) { m_routeDelays.insert(route, delay); }
    // The routes asked, in order, and the count of one.
    QStringList routes() const;
    int count(const QString &route) const { return int(m_service->requestsTo(route).size()); }
    void clearRequests() { m_service->clearRequests(); }

    // Called with every request that reaches the service (the runner prints them).
    std::function<void(const FakeRequest &)> onRequest;

private:
    using Handler = std::function<FakeReply(const FakeRequest &, User *caller)>;
    void route(const QByteArray &method, const QString &path, bool needsUser, Handler handler);
    nlohmann::ordered_json record(const List &list, const User *caller) const;
    bool shown(const List &list, const User *caller) const;
    // The caller's own live playlist named by the request's pid, or the refusal's code: 4010 no
    // pid or an incomplete request, 4011 no such playlist, 4001 another user's.
    std::pair<List *, qint64> ownList(const FakeRequest &r, const User *caller, bool complete);

    FakeService *m_service;
    Mode m_mode = Mode::Normal;
    QHash<QString, Mode> m_routeModes;
    QHash<QString, std::chrono::milliseconds> m_routeDelays;
    qint64 m_nextPid = 1000001;
};
