#pragma once

#include "MySecretKeyStore.h"

// The key in the desktop's Secret Service (GNOME Keyring, KWallet …) through QtKeychain, as the
// password of the service "Tesselo" and the account "database-key". Nothing falls back to a
// plain file: without a Secret Service there is no key.
class MyKeychainKeyStore : public MySecretKeyStore {
public:
    static inline const QString service = QStringLiteral("Tesselo");
    static inline const QString account = QStringLiteral("database-key");

    QCoro::Task<Result> readKey() override;
    QCoro::Task<Result> writeKey(QByteArray key) override;
};
