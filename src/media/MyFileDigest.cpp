/*
 * Computes MD5 and SHA-1 side by side with OpenSSL, for a file or for bytes in memory. Both entry
 * points make their own DigestPair, feed it through add and end with finish, so calls share no
 * state. A failing step throws MyException, so a caller never gets half a result.
 */
#include "MyFileDigest.h"

#include "MyStackTrace.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Both digests over one stream of blocks.
class DigestPair {
public:
    DigestPair()
    {
        // The null tests come first: EVP_MD_CTX_new gives null when it cannot allocate, and ||
        // then stops before the init calls touch that context.
        if (!m_md5 || !m_sha1 || EVP_DigestInit_ex(m_md5.get(), EVP_md5(), nullptr) != 1
            || EVP_DigestInit_ex(m_sha1.get(), EVP_sha1(), nullptr) != 1)
            throw MyException(QStringLiteral("digest setup failed"));
    }
    void add(const char *data, size_t size)
    {
        if (EVP_DigestUpdate(m_md5.get(), data, size) != 1 || EVP_DigestUpdate(m_sha1.get(), data, size) != 1)
            throw MyException(QStringLiteral("digest update failed"));
    }
    // Finalising ends both contexts, so this comes once, after the last add.
    MyFileDigest_c finish()
    {
        return MyFileDigest_c{hexOf(m_md5.get()), hexOf(m_sha1.get())};
    }

private:
    static QString hexOf(EVP_MD_CTX *ctx)
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(ctx, out, &size) != 1)
            throw MyException(QStringLiteral("digest final failed"));
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), qsizetype(size)).toHex());
    }

    MdContext m_md5{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    MdContext m_sha1{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

} // namespace

MyFileDigest_c MyFileDigest_c::ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MyException(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    DigestPair digests;
    // 256 KiB: large enough that the system calls cost nothing beside the digests.
    constexpr qint64 blockSize = 256 * 1024;
    const std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        const qint64 n = file.read(block.get(), blockSize);
        if (n < 0)
            throw MyException(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        // Zero is the end of the file; an empty file thus gets the digests of empty input.
        if (n == 0)
            break;
        // Only the n bytes just read count: a 600 KiB file may come as 256, 256 and 88 KiB, and
        // the rest of the block is stale.
        digests.add(block.get(), size_t(n));
    }
    return digests.finish();
}

MyFileDigest_c MyFileDigest_c::ofBytes(const QByteArray &bytes)
{
    DigestPair digests;
    digests.add(bytes.constData(), size_t(bytes.size()));
    return digests.finish();
}
