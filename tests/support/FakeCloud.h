#pragma once

// The maker's music cloud as a stateful fake over FakeService, one cloud per user (known by the
// sign-in token "JwtUser"), with its object storage (FakeCloudStorage) on a port of its own:
//
//   GET  /api/cloud/rootDir/get             the caller's root folder object (made on first use):
//                                            "id", "uid", "name", "size", "files", "dirs",
//                                            "state", "type", "created_time", "lasted_time"
//   POST /api/cloud/dir/set                 form id, name, size, files, dirs: kept as given
//                                            4010 a field missing, 4001 not the caller's folder
//   POST /api/cloud/file/remove             ?hash=<name>&hash=…  the caller's files let go (the
//                                            storage drops an object nobody holds); 4010 none
//   GET  /api/proxy/cloud/hasfile           ?hash_md5&hash_sha1  2000 {name, size, icon, info,
//                                            lrcid} when the caller holds it, else 4004 "";
//                                            4010 a malformed digest
//   POST /api/proxy/cloud/upload/geturl     ?hash_md5&hash_sha1&size&icon[&lrcid], the song info
//                                            as JSON body: 2000 {name, url} with a signed PUT
//                                            address; 4013 the stored name when the caller holds
//                                            it; 4015 past the caller's quota; 4017 more address
//                                            requests than allowed; 4010 malformed
//   GET  /api/proxy/cloud/download/geturl   ?name  2000 "<storage>/cloud/<name>?t=…&sign=…" for
//                                            the caller's own files; 4011 otherwise, 4010 no name
//
// A file is held by a user once the storage has taken its PUT (the address request left what
// the file record needs). Routes answer 4000 without a known token. `failWith` makes one route
// (or every route) answer a code, `unreadable` an answer that is no JSON; the service itself
// can be made unreachable through FakeService::setReachable.
#include "FakeCloudStorage.h"
#include "FakeService.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <optional>

class FakeCloud : public QObject {
    Q_OBJECT
public:
    struct Held {
        QString name;
        qint64 size = 0;
        QString icon;
        QString info;   // the song info's JSON text
        qint64 lrcid = -1;
    };
    struct Folder {
        qint64 id = -1;
        qint64 uid = -1;
        QString name = QStringLiteral("root");
        qint64 size = 0;
        QString files = QStringLiteral("[]");
        QString dirs = QStringLiteral("[]");
        qint64 createdTime = 0;
        qint64 lastedTime = 0;
    };
    struct User {
        qint64 uid = -1;
        Folder root;
        QMap<QString, Held> held;   // by name
        qint64 quota = qint64(10) * 1024 * 1024 * 1024;
        int addressRequests = 0;
    };

    explicit FakeCloud(FakeService *service, QObject *parent = nullptr);

    FakeService *service() const { return m_service; }
    FakeCloudStorage &storage() { return m_storage; }

    // A user with that token and an empty cloud.
    User &addUser(const QString &token, qint64 uid);
    User *userByToken(const QString &token);
    User *userByUid(qint64 uid);
    // Where tokens are looked up besides addUser's (the playlist fake's users, in the runner):
    // the uid of a token, or -1.
    std::function<qint64(const QString &token)> tokenUid;

    // A file as if the user had uploaded it and saved their folder: stored, held, and first in
    // the folder's list. Its name, or "" when the file cannot be read.
    QString seedFile(qint64 uid, const QString &path, const QString &songName, const QString &artist);
    // The names of the user's folder's file list, in order.
    QStringList folderNames(qint64 uid) const;

    // ---- misbehaviour
    // Every route (empty route) or one route answers this code with empty data; none: normal.
    void failWith(std::optional<qint64> code, const QString &route = QString());
    // Every route (empty route) or one answers a body that is no JSON.
    void setUnreadable(bool on, const QString &route = QString());
    int maxAddressRequests = 1000;   // beyond this 4017
    qint64 now() const;              // Unix seconds; the storage's clock
    std::function<qint64()> clock;   // replaces the system clock (service and storage)

    // Called with every request that reaches the service routes (the runner prints them).
    std::function<void(const FakeRequest &)> onRequest;

private:
    using Handler = std::function<FakeReply(const FakeRequest &, User &caller)>;
    void route(const QByteArray &method, const QString &path, Handler handler);
    User *caller(const FakeRequest &r);
    void ensureFolder(User &u);

    FakeService *m_service;
    FakeCloudStorage m_storage;
    QHash<qint64, User> m_users;
    QHash<QString, qint64> m_tokens;
    QHash<QString, std::pair<qint64, Held>> m_pending;   // name -> (uid, record) awaiting its PUT
    QHash<QString, qint64> m_failCodes;                  // route ("" for all) -> code
    QSet<QString> m_unreadable;
};
