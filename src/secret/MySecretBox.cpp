/*
 * Seals texts with AES-256-GCM under a key fetched from a key store, and opens them again. prepare
 * moves the state from Unasked to Asking and starts askKey, which reads the key or makes and
 * stores a new one, and ends in Ready or None; waitKey sleeps on the state's signal meanwhile.
 * seal and open work at once with the key at hand, while sealValue and openValue wait for it
 * first. reset raises m_generation, so an askKey still under way finds its answer out of date and
 * drops it.
 */
#include "MySecretBox.h"

#include "MyLogger.h"
#include "MyTask.h"

#include <QCoroSignal>
#include <QPointer>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MySecretBox"));
    return logger;
}

constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;

struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

// Returns nonce, cipher text and tag in one array, or nothing when a step fails. GCM keeps the
// length of the text: 5 plain bytes give 12 + 5 + 16 = 33.
std::optional<QByteArray> encrypt(const QByteArray &key, const QByteArray &plain, const QByteArray &aad)
{
    QByteArray nonce(nonceBytes, '\0');
    // A new nonce for each call: GCM loses its protection when a nonce repeats under the same key.
    if (RAND_bytes(bytes(nonce), nonceBytes) != 1)
        return std::nullopt;
    CipherCtx c;
    QByteArray out(plain.size(), '\0');
    QByteArray tag(tagBytes, '\0');
    int len = 0;
    int total = 0;
    // A null output buffer tells OpenSSL that the bytes are associated data, which are
    // authenticated but not encrypted.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || (!aad.isEmpty() && EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(aad), int(aad.size())) != 1)
        || (!plain.isEmpty() && EVP_EncryptUpdate(c.ctx, bytes(out), &len, bytes(plain), int(plain.size())) != 1))
        return std::nullopt;
    // With an empty text len still holds the length of the associated data, which must not be
    // counted as output.
    total = plain.isEmpty() ? 0 : len;
    if (EVP_EncryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagBytes, tag.data()) != 1)
        return std::nullopt;
    out.truncate(total + len);
    return nonce + out + tag;
}

std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &box, const QByteArray &aad)
{
    // 28 bytes are the nonce and tag around an empty text; anything shorter cannot be split below.
    if (box.size() < nonceBytes + tagBytes)
        return std::nullopt;
    const QByteArray nonce = box.left(nonceBytes);
    const QByteArray cipher = box.mid(nonceBytes, box.size() - nonceBytes - tagBytes);
    QByteArray tag = box.right(tagBytes);
    CipherCtx c;
    QByteArray out(cipher.size(), '\0');
    int len = 0;
    int total = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || (!aad.isEmpty() && EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(aad), int(aad.size())) != 1)
        || (!cipher.isEmpty() && EVP_DecryptUpdate(c.ctx, bytes(out), &len, bytes(cipher), int(cipher.size())) != 1))
        return std::nullopt;
    total = cipher.isEmpty() ? 0 : len;
    // The tag must be set before the final step, which checks it. Until that succeeds, out holds
    // unverified bytes and is not handed out.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1)
        return std::nullopt;   // a wrong key, another purpose or a damaged value
    out.truncate(total + len);
    return out;
}

} // namespace

QString MySecretKeyStore::statusName(Status status)
{
    switch (status) {
    case Status::Ok: return QStringLiteral("ok");
    case Status::NotFound: return QStringLiteral("not found");
    case Status::Unavailable: return QStringLiteral("no Secret Service");
    case Status::Refused: return QStringLiteral("refused");
    case Status::Failed: return QStringLiteral("failed");
    }
    return QString();
}

MySecretBox::MySecretBox(QObject *parent)
    : QObject(parent)
{
}

MySecretBox *MySecretBox::to()
{
    static MySecretBox *box = new MySecretBox();
    return box;
}

void MySecretBox::setKeyStore(std::shared_ptr<MySecretKeyStore> store)
{
    m_store = std::move(store);
    reset();
}

void MySecretBox::reset()
{
    ++m_generation;
    m_key.fill('\0');
    m_key.clear();
    m_noKeyReason = MySecretKeyStore::Status::Unavailable;
    // Leaving Asking also ends the wait of a pending waitKey, which then returns false unless a
    // new ask has begun by the time it resumes.
    setState(KeyState::Unasked);
}

void MySecretBox::setState(KeyState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit keyStateChanged();
}

void MySecretBox::prepare()
{
    if (m_state != KeyState::Unasked)
        return;
    if (!m_store) {
        m_noKeyReason = MySecretKeyStore::Status::Unavailable;
        mylog().info(MyLogItem(QStringLiteral("no key"), QStringList{QStringLiteral("no key store: secrets are kept for this run only")}));
        setState(KeyState::None);
        return;
    }
    // Set before the task starts: askKey may run to its end at once, and its Ready or None would
    // otherwise be overwritten with Asking.
    setState(KeyState::Asking);
    myDetach(askKey(m_store, m_generation), QStringLiteral("askKey"), mylog());
}

QCoro::Task<> MySecretBox::askKey(std::shared_ptr<MySecretKeyStore> store, quint64 generation)
{
    QPointer<MySecretBox> self(this);
    MySecretKeyStore::Result read = co_await store->readKey();
    // After each co_await the box may be gone or reset. self is tested first because m_generation
    // is a member.
    if (!self || generation != m_generation)
        co_return;
    QByteArray key;
    MySecretKeyStore::Status failure = read.status;
    QString detail = read.detail;
    if (read.status == MySecretKeyStore::Status::Ok && read.key.size() == keyBytes) {
        // Refused, Unavailable and Failed match neither branch, so a key that may still exist in
        // the store is not overwritten with a new one.
        key = read.key;
    } else if (read.status == MySecretKeyStore::Status::NotFound || read.status == MySecretKeyStore::Status::Ok) {
        // No key, or not one of ours: a new one. Values sealed under a lost key stay unreadable.
        if (read.status == MySecretKeyStore::Status::Ok)
            mylog().warning(MyLogItem(QStringLiteral("key replaced"),
                                      QStringList{QStringLiteral("the stored key has %1 bytes").arg(read.key.size())}));
        QByteArray fresh(keyBytes, '\0');
        if (RAND_bytes(bytes(fresh), keyBytes) != 1) {
            failure = MySecretKeyStore::Status::Failed;
            detail = QStringLiteral("no random bytes");
        } else {
            const MySecretKeyStore::Result written = co_await store->writeKey(fresh);
            if (!self || generation != m_generation)
                co_return;
            if (written.status == MySecretKeyStore::Status::Ok)
                key = fresh;
            failure = written.status;
            detail = written.detail;
        }
    }
    if (key.isEmpty()) {
        m_noKeyReason = failure == MySecretKeyStore::Status::Ok ? MySecretKeyStore::Status::Failed : failure;
        mylog().warning(MyLogItem(QStringLiteral("no key"), QStringList{MySecretKeyStore::statusName(m_noKeyReason), detail,
                                                                      QStringLiteral("secrets are kept for this run only")}));
        setState(KeyState::None);
        co_return;
    }
    // In place before the signal goes out, since a waiter woken by it may seal at once.
    m_key = key;
    setState(KeyState::Ready);
}

QCoro::Task<bool> MySecretBox::waitKey()
{
    QPointer<MySecretBox> self(this);
    prepare();
    while (self && m_state == KeyState::Asking)
        co_await qCoro(this, &MySecretBox::keyStateChanged);
    co_return self && m_state == KeyState::Ready;
}

std::optional<QString> MySecretBox::seal(const QString &plain, QStringView purpose) const
{
    if (m_state != KeyState::Ready)
        return std::nullopt;
    // The purpose goes in as associated data. It is not part of the stored text, so the same
    // purpose must be passed again to open the value.
    const std::optional<QByteArray> box = encrypt(m_key, plain.toUtf8(), purpose.toUtf8());
    if (!box) {
        mylog().severe(MyLogItem(QStringLiteral("seal"), QStringList{QStringLiteral("the cipher failed"), purpose.toString()}));
        return std::nullopt;
    }
    return sealedPrefix.toString() + QString::fromLatin1(box->toBase64());
}

MySecretOpen_c MySecretBox::open(const QString &stored, QStringView purpose) const
{
    if (!isSealed(stored))
        return {MySecretOpen_c::Kind::Plain, stored};
    if (m_state != KeyState::Ready)
        return {};
    // The abort option rejects stray characters instead of skipping them, so a text that is not
    // Base64 ends as Unreadable here.
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(stored).mid(sealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const std::optional<QByteArray> plain = decrypt(m_key, *decoded, purpose.toUtf8());
    if (!plain)
        return {};
    return {MySecretOpen_c::Kind::Opened, QString::fromUtf8(*plain)};
}

QCoro::Task<std::optional<QString>> MySecretBox::sealValue(QString plain, QString purpose)
{
    QPointer<MySecretBox> self(this);
    if (!co_await waitKey() || !self)
        co_return std::nullopt;
    co_return seal(plain, purpose);
}

QCoro::Task<MySecretOpen_c> MySecretBox::openValue(QString stored, QString purpose)
{
    QPointer<MySecretBox> self(this);
    // For a plain value the short circuit leaves out waitKey, so the key store is not asked.
    if (isSealed(stored) && (!co_await waitKey() || !self))
        co_return MySecretOpen_c{};
    co_return open(stored, purpose);
}
