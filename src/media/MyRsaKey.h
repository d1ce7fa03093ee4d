#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A private RSA key read from PEM text (PKCS#1 "BEGIN RSA PRIVATE KEY" or PKCS#8), which
// deciphers single blocks enciphered with PKCS#1 v1.5 padding. Safe on any thread.
class MyRsaKey_c {
public:
    ~MyRsaKey_c();
    MyRsaKey_c(const MyRsaKey_c &) = delete;
    MyRsaKey_c &operator=(const MyRsaKey_c &) = delete;

    // Nothing, with the reason in error, when the text holds no private RSA key.
    static std::shared_ptr<MyRsaKey_c> fromPem(const QByteArray &pem, QString *error = nullptr);
    // The key's size in bytes (256 for a 2048-bit key): the longest block it deciphers.
    int blockSize() const;
    // The plain bytes of one block; nothing, with the reason in error, when the block is longer
    // than the key or its padding is wrong. A damaged block is refused, never turned into
    // random bytes (OpenSSL 3.2's implicit rejection is switched off).
    std::optional<QByteArray> decrypt(const QByteArray &block, QString *error = nullptr) const;

private:
    explicit MyRsaKey_c(void *key) : m_key(key) {}
    void *m_key;   // EVP_PKEY
};
