/*
 * Answers WebDAV-connection requests from an in-memory table, so tests can run a client against
 * predictable data. Construction makes the RSA key, writes its private half to disk, then
 * registers the routes; each one resolves the caller's token first and works on `connections`,
 * which tests may also change directly. Entries made through the add route and by tests both go
 * through add(), which gives out the ids. Replies that carry connections pass through toJson(),
 * which uses encipher() for the credentials. The handlers hold `this`, so no request may reach
 * them once this object is gone.
 */
#include "FakeWebdavService.h"

#include <QDateTime>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

std::string std8(const QString &s) { return s.toStdString(); }

} // namespace

FakeWebdavService::FakeWebdavService(FakeService *service, std::function<std::optional<qint64>(const QString &)> userOf,
                                     QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_userOf(std::move(userOf))
{
    // m_key owns the key from here until the destructor; encipher() and publicKeyPem() only borrow
    // it.
    EVP_PKEY *key = EVP_RSA_gen(2048);
    m_key = key;
    BIO *bio = BIO_new(BIO_s_mem());
    // The traditional form is PKCS#1 ("BEGIN RSA PRIVATE KEY"); with no cipher given, the key is
    // written unencrypted.
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    // `data` points into the BIO's own buffer, so the file must be written before BIO_free.
    const long length = BIO_get_mem_data(bio, &data);
    QFile file(keyFile());
    if (file.open(QIODevice::WriteOnly))
        file.write(data, length);
    BIO_free(bio);

    auto caller = [this](const FakeRequest &r) { return m_userOf(QString::fromUtf8(r.header("JwtUser"))); };
    // onRequest is looked up at each request, so a test may set it after construction. It runs
    // before the handler and so also sees requests that are then refused.
    auto route = [this](const QByteArray &method, const QString &path, FakeService::Handler handler) {
        m_service->on(method, path, [this, handler](const FakeRequest &r) {
            if (onRequest)
                onRequest(r);
            return handler(r);
        });
    };
    const auto signedOut = FakeReply::envelope(4000, nullptr, QStringLiteral("请先登录"));

    route("GET", QStringLiteral("/api/webdav/get/create/webdav"), [=, this](const FakeRequest &r) {
        const std::optional<qint64> uid = caller(r);
        if (!uid)
            return signedOut;
        QList<Connection> mine;
        // Locked connections stay in this list; the lock shows only when one is fetched by id.
        for (const Connection &c : std::as_const(connections))
            if (c.uid == *uid && !c.deleted)
                mine << c;
        // QHash has no order of its own. Ids from add() rise, so sorting by id gives creation
        // order.
        std::sort(mine.begin(), mine.end(), [](const Connection &a, const Connection &b) { return a.id < b.id; });
        // Made explicitly as an array so that a caller without connections gets [] and not null.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Connection &c : mine)
            list.push_back(toJson(c, true));
        return FakeReply::envelope(2000, list);
    });
    route("GET", QStringLiteral("/api/webdav/get/webdav"), [=, this](const FakeRequest &r) {
        const std::optional<qint64> uid = caller(r);
        if (!uid)
            return signedOut;
        if (!r.query.hasQueryItem(QStringLiteral("id")))
            return FakeReply::envelope(4010, nullptr);
        // Text that is no number becomes 0, an id add() never gives out, so it normally ends as
        // 4011.
        const auto it = connections.constFind(r.query.queryItemValue(QStringLiteral("id")).toLongLong());
        if (it == connections.cend())
            return FakeReply::envelope(4011, nullptr);
        // The order decides the answer: deleted and locked are tested before ownership, so another
        // user's deleted private connection gives 4012, not 4011. Access 200 opens a connection to
        // other signed-in users.
        if (it->deleted)
            return FakeReply::envelope(4012, nullptr);
        if (it->locked)
            return FakeReply::envelope(4014, nullptr);
        if (it->uid != *uid && it->access != 200)
            return FakeReply::envelope(4011, nullptr);
        return FakeReply::envelope(2000, toJson(*it, true));
    });
    route("POST", QStringLiteral("/api/webdav/add/create/webdav"), [=, this](const FakeRequest &r) {
        const std::optional<qint64> uid = caller(r);
        if (!uid)
            return signedOut;
        const QUrlQuery &q = r.query;
        if (q.queryItemValue(QStringLiteral("name")).isEmpty())
            return FakeReply::envelope(4010, nullptr);
        Connection c;
        c.uid = *uid;
        c.access = q.queryItemValue(QStringLiteral("access")).toLongLong();
        // FullyDecoded is needed for text holding a percent sign: "50%25" arrives as "50%", while
        // the default decoding would leave "50%25".
        c.name = q.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        c.depict = q.queryItemValue(QStringLiteral("depict"), QUrl::FullyDecoded);
        c.link = q.queryItemValue(QStringLiteral("link"), QUrl::FullyDecoded);
        c.username = q.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        c.passwd = q.queryItemValue(QStringLiteral("passwd"), QUrl::FullyDecoded);
        c.pem = q.queryItemValue(QStringLiteral("pem"), QUrl::FullyDecoded);
        c.appinfo = q.queryItemValue(QStringLiteral("appinfo"), QUrl::FullyDecoded);
        return FakeReply::envelope(2000, add(c));
    });
    route("POST", QStringLiteral("/api/webdav/set/webdav"), [=, this](const FakeRequest &r) {
        const std::optional<qint64> uid = caller(r);
        if (!uid)
            return signedOut;
        const QUrlQuery form = r.form();
        if (form.queryItemValue(QStringLiteral("id")).isEmpty())
            return FakeReply::envelope(4010, nullptr);
        const auto it = connections.find(form.queryItemValue(QStringLiteral("id")).toLongLong());
        if (it == connections.end() || it->uid != *uid || it->deleted)
            return FakeReply::envelope(4001, nullptr);
        auto value = [&](const char *name) { return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
        // Every editable field is overwritten: one left out of the form becomes empty, or 0 for
        // access. The id, owner, state and creation time stay.
        it->access = value("access").toLongLong();
        it->name = value("name");
        it->depict = value("depict");
        it->link = value("link");
        it->username = value("username");
        it->passwd = value("passwd");
        it->pem = value("pem");
        it->appinfo = value("appinfo");
        it->lastedTime = QDateTime::currentMSecsSinceEpoch();
        return FakeReply::envelope(2000, nullptr);
    });
    route("POST", QStringLiteral("/api/webdav/remove/create/webdav"), [=, this](const FakeRequest &r) {
        const std::optional<qint64> uid = caller(r);
        if (!uid)
            return signedOut;
        if (!r.query.hasQueryItem(QStringLiteral("id")))
            return FakeReply::envelope(4010, nullptr);
        const auto it = connections.find(r.query.queryItemValue(QStringLiteral("id")).toLongLong());
        if (it == connections.end() || it->uid != *uid || it->deleted)
            return FakeReply::envelope(4001, nullptr);
        // The entry is only marked, so a later fetch can answer 4012 and a second removal 4001.
        it->deleted = true;
        return FakeReply::envelope(2000, nullptr);
    });
}

FakeWebdavService::~FakeWebdavService() { EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key)); }

QString FakeWebdavService::keyFile() const { return m_dir.filePath(QStringLiteral("webdav-key.pem")); }

QByteArray FakeWebdavService::publicKeyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY *>(m_key));
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // Copies the bytes out before the BIO that holds them is freed.
    QByteArray out(data, length);
    BIO_free(bio);
    return out;
}

// Any id and times in `c` are replaced, while the other fields are kept, so a test can add a
// connection already locked or deleted. The first gets id 41, the next 42.
qint64 FakeWebdavService::add(Connection c)
{
    c.id = m_nextId++;
    c.createdTime = c.lastedTime = QDateTime::currentMSecsSinceEpoch();
    connections.insert(c.id, c);
    return c.id;
}

// The padding is random, so the same text gives different hex each time; compare after
// deciphering. With the 2048-bit key a block is 256 bytes, 512 hex digits, and padding takes at
// least 11 bytes, leaving room for 245. Longer input, or any other failure, gives an empty text.
QString FakeWebdavService::encipher(const QByteArray &in) const
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(static_cast<EVP_PKEY *>(m_key), nullptr);
    QByteArray out;
    size_t length = 0;
    // The first encrypt call, without an output buffer, only asks for the size needed; the second
    // fills the buffer and sets the true length.
    if (ctx && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_encrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(in.constData()), size_t(in.size())) > 0) {
        out.resize(qsizetype(length));
        if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &length,
                             reinterpret_cast<const unsigned char *>(in.constData()), size_t(in.size())) > 0)
            out.truncate(qsizetype(length));
        else
            out.clear();
    }
    EVP_PKEY_CTX_free(ctx);
    return QString::fromLatin1(out.toHex());
}

nlohmann::ordered_json FakeWebdavService::toJson(const Connection &c, bool enciphered) const
{
    // An empty credential stays empty instead of becoming a block, so the receiver can tell that
    // none is set.
    auto field = [&](const QString &text) { return std8(enciphered && !text.isEmpty() ? encipher(text) : text); };
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = c.id;
    j["uid"] = c.uid;
    j["access"] = c.access;
    j["state"] = c.state;
    j["name"] = std8(c.name);
    j["depict"] = std8(c.depict);
    j["link"] = field(c.link);
    j["username"] = field(c.username);
    j["passwd"] = field(c.passwd);
    // The certificate goes out under another key than the "pem" it is received as, and is never
    // enciphered.
    j["selfSignedCertPEM"] = std8(c.pem);
    j["appinfo"] = std8(c.appinfo);
    j["created_time"] = c.createdTime;
    j["lasted_time"] = c.lastedTime;
    return j;
}
