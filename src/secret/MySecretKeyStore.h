#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Where the one key of the protected values is kept, outside the database: the Secret Service
// of the desktop (MyKeychainKeyStore), or a store of the tests' own.
//
// Both operations answer once, without blocking the caller's thread; either may take long (the
// desktop may ask the user to unlock the keyring first).
class MySecretKeyStore {
public:
    enum class Status {
        Ok,            // read: the key is in `key`; write: the key is stored
        NotFound,      // read: the store works and holds no key
        Unavailable,   // no store answers (no Secret Service on the session bus)
        Refused,       // the store or the user refused access
        Failed,        // anything else
    };
    struct Result {
        Status status = Status::Failed;
        QByteArray key;   // read with Ok only
        QString detail;   // the store's own words for a failure, for the log
    };

    virtual ~MySecretKeyStore() = default;
    virtual QCoro::Task<Result> readKey() = 0;
    virtual QCoro::Task<Result> writeKey(QByteArray key) = 0;

    static QString statusName(Status status);
};
