/*
 * Loads an RSA private key from PEM text and decrypts single blocks with PKCS#1 v1.5 padding
 * through OpenSSL's EVP interface. fromPem yields an object that owns the key until its destructor
 * frees it. Failures come back as a null pointer or an empty optional, with a message if the
 * caller passed an error string.
 */
#include "MyRsaKey.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

// Reports the oldest entry of the calling thread's OpenSSL error queue and drops the rest, so old
// errors do not leak into a later message.
QString opensslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown OpenSSL error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

MyRsaKey_c::~MyRsaKey_c() { EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key)); }

std::shared_ptr<MyRsaKey_c> MyRsaKey_c::fromPem(const QByteArray &pem, QString *error)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio) {
        setError(error, opensslError());
        return nullptr;
    }
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) {
        setError(error, QStringLiteral("no private key in the PEM text: ") + opensslError());
        return nullptr;
    }
    if (EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        // No object owns the key yet, so it must be freed by hand here.
        EVP_PKEY_free(key);
        setError(error, QStringLiteral("the PEM key is not an RSA key"));
        return nullptr;
    }
    return std::shared_ptr<MyRsaKey_c>(new MyRsaKey_c(key));
}

int MyRsaKey_c::blockSize() const { return EVP_PKEY_get_size(static_cast<EVP_PKEY *>(m_key)); }

std::optional<QByteArray> MyRsaKey_c::decrypt(const QByteArray &block, QString *error) const
{
    // With a 2048-bit key, sizes 1 to 256 pass and 0 or 257 are refused.
    if (block.isEmpty() || block.size() > blockSize()) {
        setError(error, QStringLiteral("a block of %1 bytes for a key of %2").arg(block.size()).arg(blockSize()));
        return std::nullopt;
    }
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(static_cast<EVP_PKEY *>(m_key), nullptr);
    std::optional<QByteArray> out;
    size_t length = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(block.constData());
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0) {
        EVP_PKEY_CTX_ctrl_str(ctx, "rsa_pkcs1_implicit_rejection", "0");   // unknown before 3.2: harmless
        // The first call, without a buffer, gives the largest possible size; the second sets the
        // real length, hence the truncate.
        if (EVP_PKEY_decrypt(ctx, nullptr, &length, in, size_t(block.size())) > 0) {
            QByteArray plain(qsizetype(length), Qt::Uninitialized);
            if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(plain.data()), &length, in, size_t(block.size())) > 0) {
                plain.truncate(qsizetype(length));
                out = plain;
            }
        }
    }
    // Must run before the queue is cleared below, or the reason would be lost.
    if (!out)
        setError(error, opensslError());
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    return out;
}
