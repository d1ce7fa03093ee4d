#pragma once

// The maker's WebDAV-connection service as a stateful fake over FakeService: connections kept
// per user (known by the sign-in token, "JwtUser"), with their credentials enciphered for the
// program by a test RSA key, as the real service does:
//
//   GET  /api/webdav/get/create/webdav     the caller's connections, in creation order
//   GET  /api/webdav/get/webdav            ?id  one connection with link, username and passwd
//                                          each the hex of one RSA PKCS#1 v1.5 block; 4010 no id,
//                                          4012 deleted, 4014 locked, 4011 missing or another
//                                          user's private connection
//   POST /api/webdav/add/create/webdav     ?access&name&depict&link&username&passwd&pem&appinfo
//                                          the new id; 4010 without a name
//   POST /api/webdav/set/webdav            form id&access&name&…  4010 no id, 4001 not the owner
//   POST /api/webdav/remove/create/webdav  ?id  4010 no id, 4001 not the owner
//
// The routes answer 4000 without a known token. The key is made when the service is (2048 bits)
// and written as PKCS#1 PEM to keyFile(), the file the program is pointed at with
// TESSELO_WEBDAV_KEY_FILE. A test replaces any answer with FakeService::on (later routes win).

#include "FakeService.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class FakeWebdavService : public QObject {
    Q_OBJECT
public:
    struct Connection {
        qint64 id = -1;
        qint64 uid = -1;
        qint64 access = 0;
        qint64 state = 200;
        QString name, depict, link, username, passwd, pem, appinfo;
        qint64 createdTime = 0;
        qint64 lastedTime = 0;
        bool deleted = false;
        bool locked = false;
    };

    // userOf: the uid of a sign-in token, nothing for an unknown one.
    FakeWebdavService(FakeService *service, std::function<std::optional<qint64>(const QString &token)> userOf,
                      QObject *parent = nullptr);
    ~FakeWebdavService() override;

    FakeService *service() const { return m_service; }
    QString keyFile() const;
    QByteArray publicKeyPem() const;

    // Called with every request of these routes (the runner prints them).
    std::function<void(const FakeRequest &)> onRequest;

    // A connection of the owner; its id.
    qint64 add(Connection c);
    QHash<qint64, Connection> connections;

    // The hex of one block enciphered with the test key (the form of the credentials it sends).
    QString encipher(const QByteArray &plain) const;
    QString encipher(const QString &plain) const { return encipher(plain.toUtf8()); }
    // The JSON of a connection as the service sends it; enciphered: link, username and passwd
    // as encipher gives them.
    nlohmann::ordered_json toJson(const Connection &c, bool enciphered) const;

private:
    FakeService *m_service;
    std::function<std::optional<qint64>(const QString &)> m_userOf;
    QTemporaryDir m_dir;
    void *m_key = nullptr;   // EVP_PKEY
    qint64 m_nextId = 41;
};
