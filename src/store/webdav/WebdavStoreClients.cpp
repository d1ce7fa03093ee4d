// WebdavStore, second half: one client per connection, the share files and the first-play
// listing, and the hooks through which the player, the download queue and the other readers of
// WebDAV files get their client.
#include "WebdavStore.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyAudioPlayer.h"
#include "MyNet_c.h"
#include "MySrcFileOps_c.h"
#include "MySrcTransfer_c.h"
#include "MyTask.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

QString errorText(std::exception_ptr e) { return myErrorInfo(e).text; }

// Recovers the concrete type by rethrowing. Any exception other than MyWebdavError_c gives
// nullopt, which compares unequal to every status, so a caller can test for 404 directly.
std::optional<int> statusOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const MyWebdavError_c &error) {
        return error.status();
    } catch (...) {
    }
    return std::nullopt;
}

// Null when no AudioStore is registered, so onInit and onClose test the result before touching the
// player's hooks.
MyAudioPlayer_c *player()
{
    return MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->player() : nullptr;
}

} // namespace

// Reading and writing both take the path from here, so they cannot drift apart. For a folder that
// asFolder gives as "/music/", the result is "/music/.lorimel/info.json".
QString WebdavStore::songsInfoPath(const QString &folder)
{
    return MyWebdavPath::asFolder(folder) + QStringLiteral(".lorimel/info.json");
}

// Looks in m_clientMap first, then loads the connection by id and builds a client that is cached
// for the next call. A negative id, an unknown id or a store destroyed during the lookup gives a
// null client, so callers must test the result.
QCoro::Task<MyWebdavClientPtr> WebdavStore::getClient(qint64 id, bool doCheck)
{
    if (id < 0)
        co_return MyWebdavClientPtr();
    // A cached client is returned without a ping even when doCheck is true; the check applies to a
    // client that is being built.
    if (const auto it = m_clientMap.constFind(id); it != m_clientMap.cend())
        co_return *it;
    // The store may be destroyed while the lookup is awaited, so self is tested before a member is
    // used again.
    QPointer<WebdavStore> self(this);
    const std::optional<WebdavEntity_c> w = co_await get_webdavItem(id);
    if (!w || !self)
        co_return MyWebdavClientPtr();
    co_return co_await getClientByInfo(*w, true, doCheck);
}

// Builds a new client on each call and does not look in m_clientMap. With doCheck a failed ping
// gives null and nothing is cached; without it the client is returned, and cached if asked, before
// the server has been contacted.
QCoro::Task<MyWebdavClientPtr> WebdavStore::getClientByInfo(WebdavEntity_c w, bool appendToCache, bool doCheck)
{
    MyWebdavClient_c::Config config;
    config.link = w.link;
    config.user = w.username;
    config.password = w.passwd;
    config.trustedCertPem = w.selfSignedCertPEM;
    // The plain client's time-outs, and up to 5 redirects.
    config.options = MyNet_c::plainOptions;
    config.options.maxRedirects = 5;
    auto client = std::make_shared<MyWebdavClient_c>(config);
    if (doCheck) {
        QPointer<WebdavStore> self(this);
        std::exception_ptr failure;
        try {
            co_await client->ping();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            mylog().severe(MyLogItem(QStringLiteral("Ping Client 失败"), QStringList{errorText(failure), QString::number(w.id)}));
            co_return MyWebdavClientPtr();
        }
        // The store went away during the ping. The client does not depend on it and is still
        // returned, but the cache can no longer be touched.
        if (!self)
            co_return client;
    }
    // Replaces a client already cached under this id, so later getClient calls use the newest
    // connection data.
    if (appendToCache)
        m_clientMap.insert(w.id, client);
    co_return client;
}

// Finds the client for a file from its source: inner.src holds the connection's id as decimal
// text, and only the MyId type is accepted. Every failure comes back as a null client, never as an
// exception.
QCoro::Task<MyWebdavClientPtr> WebdavStore::getClientBySrc(WebdavSrc_c inner, bool doCheck)
{
    if (inner.info.type != MySrcType_e::MyId || !MyStoreRegistry::has<WebdavStore>())
        co_return MyWebdavClientPtr();
    // toLongLong alone is laxer than this pattern: it would also take "+12" or " 12". A number too
    // long for 64 bits passes the pattern but leaves ok false. "-1" passes both tests and is then
    // refused by getClient.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    bool ok = false;
    const qint64 id = inner.src.toLongLong(&ok);
    if (!ok || !decimal.match(inner.src).hasMatch())
        co_return MyWebdavClientPtr();
    // A failed ping has already been turned into null by getClientByInfo; this catches whatever
    // else is thrown on the way, such as by the lookup of the connection.
    try {
        co_return co_await to()->getClient(id, doCheck);
    } catch (...) {
        mylog().severe(MyLogItem(QStringLiteral("Ping Client 失败"), QStringList{errorText(std::current_exception()), inner.src}));
    }
    co_return MyWebdavClientPtr();
}

// Keeps "not there" apart from "could not be read", so that a caller does not take a network
// failure for a folder without a song list. out.songs is filled only in state Read.
QCoro::Task<WebdavStore::SongsInfo> WebdavStore::readSongsInfo(WebdavEntity_c w, QString folder)
{
    SongsInfo out;
    const MyWebdavClientPtr client = co_await getClientByInfo(w);
    if (!client) {
        // The connection check failed ("Ping Client 失败" logged): that says nothing of the file,
        // which may well be there.
        out.state = SongsInfo::State::Unreadable;
        co_return out;
    }
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await client->read(songsInfoPath(folder));
    } catch (...) {
        failure = std::current_exception();
    }
    QString error;
    // The branches run in order: request failed, bytes are not text, text is not a song list,
    // success. text stays in scope for the later branches, which are reached only when it holds a
    // value.
    if (failure) {
        error = errorText(failure);
        // Only an answer that the file is not there counts as missing.
        out.state = statusOf(failure) == 404 ? SongsInfo::State::Missing : SongsInfo::State::Unreadable;
    } else if (const std::optional<QString> text = MySrcFileOps_c::toUtf8String(bytes); !text) {
        error = QStringLiteral("the text is in no encoding the program reads");
        out.state = SongsInfo::State::Unreadable;
    } else if (std::optional<QList<SongEntity_c>> songs = SongEntity_c::listFromJsonStr(*text); !songs) {
        error = QStringLiteral("not a JSON list of songs");
        out.state = SongsInfo::State::Unreadable;
    } else {
        out.state = SongsInfo::State::Read;
        out.songs = std::move(*songs);
        co_return out;
    }
    // Reached by the failures after a client was found, a 404 included; the success branch has
    // already returned.
    mylog().severe(MyLogItem(QStringLiteral("读取webdav 歌曲信息失败"),
                             QStringList{QStringLiteral("WebdavStore.tryReadSongsInfo"), error, folder}));
    co_return out;
}

// Folds Missing and Unreadable into nullopt; a caller that must tell them apart needs
// readSongsInfo. A list that was read but is empty still comes back as a value.
QCoro::Task<std::optional<QList<SongEntity_c>>> WebdavStore::tryReadSongsInfo(WebdavEntity_c w, QString folder)
{
    SongsInfo info = co_await readSongsInfo(std::move(w), std::move(folder));
    if (info.state != SongsInfo::State::Read)
        co_return std::nullopt;
    co_return std::move(info.songs);
}

// Sends the list exactly as given, without merging it with what the share holds, so the caller
// must pass the folder's complete list. False means no client or a failed write.
QCoro::Task<bool> WebdavStore::setWebdavSongsInfo(WebdavEntity_c w, QString folder, QList<SongEntity_c> songs)
{
    const MyWebdavClientPtr client = co_await getClientByInfo(w);
    if (!client)
        co_return false;
    const std::string text = SongEntity_c::listToUtf8(songs);
    std::exception_ptr failure;
    try {
        // The explicit length copies the whole UTF-8 text and does not depend on a terminating
        // zero.
        co_await client->write(songsInfoPath(folder), QByteArray(text.data(), qsizetype(text.size())),
                               QStringLiteral("application/json"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    mylog().severe(MyLogItem(QStringLiteral("保存 webdav 歌曲信息失败"),
                             QStringList{QStringLiteral("WebdavStore.setWebdavSongsInfo"), errorText(failure), folder}));
    co_return false;
}

// On success gives a source whose text is made from the connection's id and the path. Nullopt
// carries no reason, so a caller that may cancel has to look at its own token to tell a cancel
// from a failure.
QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> WebdavStore::uploadWebdavFile(WebdavEntity_c w, QString path, MyWebdavBody body,
                                                                                MyProgressFn progress,
                                                                                std::shared_ptr<MyCancelToken_c> cancelToken,
                                                                                QString contentType)
{
    // Taken now because body is moved into the write below; the failure log needs the size
    // afterwards. A body given as a device must not be null.
    const qint64 size = std::holds_alternative<QByteArray>(body) ? std::get<QByteArray>(body).size()
                                                                 : std::get<std::shared_ptr<QIODevice>>(body)->size();
    const MyWebdavClientPtr client = co_await getClientByInfo(w);
    if (!client)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        co_await client->write(path, std::move(body), contentType, std::move(progress), std::move(cancelToken));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        mylog().severe(MyLogItem(QStringLiteral("webdav 上传文件失败"),
                                 QStringList{errorText(failure), QString(), QString::number(size), path}));
        co_return std::nullopt;
    }
    MySrcInfo_c info;
    info.type = MySrcType_e::Webdav;
    co_return MySrc_c<MySrcInfo_c>(webdavInnerSrcText(w.id, path), info);
}

// Without a value the setting is flipped. The new value counts at once in memory, while saving it
// runs detached and is not waited for.
void WebdavStore::setLoadFilelistWhenFirstPlay(std::optional<bool> on)
{
    m_loadFilelistWhenFirstPlay = on.value_or(!m_loadFilelistWhenFirstPlay);
    update();
    myDetach(GlobalStore::setSettingValue(rowLoadFilelistWhenFirstPlay,
                                          m_loadFilelistWhenFirstPlay ? QStringLiteral("true") : QStringLiteral("false")),
             QStringLiteral("setLoadFilelistWhenFirstPlay"), mylog());
}

// Gives the player the address, credentials and certificate of the connection's client together
// with a ping function, so the player does not need the client type itself.
QCoro::Task<std::optional<MyPlayerWebdavClient_c>> WebdavStore::playerClientBySrc(WebdavSrc_c inner)
{
    const MyWebdavClientPtr client = co_await getClientBySrc(inner, true);
    if (!client)
        co_return std::nullopt;
    MyPlayerWebdavClient_c out;
    out.baseUrl = client->baseUrl();
    // The captured pointer keeps the client alive as long as this function exists. The returned
    // task reads it through the closure, so the function must outlive the task. Exceptions become
    // false.
    out.ping = [client]() -> QCoro::Task<bool> {
        try {
            co_await client->ping();
        } catch (...) {
            co_return false;
        }
        co_return true;
    };
    out.auth = client->auth();
    out.trustedCertPem = client->config().trustedCertPem;
    co_return out;
}

// Passes doCheck as false, so no ping is added and the properties request shows whether the server
// answers. No client, a missing file, a folder or an oversized file all give nullopt.
QCoro::Task<std::optional<QByteArray>> WebdavStore::readSideCar(WebdavSrc_c inner)
{
    const MyWebdavClientPtr client = co_await getClientBySrc(inner, false);
    if (!client)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        // Its size first: a file far larger than any lyric is not read into memory.
        const MyWebdavEntry_c entry = co_await client->readProps(inner.info.path);
        if (entry.isDir || entry.size > sideCarLimit)
            co_return std::nullopt;
        co_return co_await client->read(inner.info.path);
    } catch (const MyWebdavError_c &e) {
        // A song without a side-car lyric is an ordinary case, so a 404 is not logged.
        if (e.status() == 404)
            co_return std::nullopt;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    mylog().severe(MyLogItem(QStringLiteral("webdav 读取歌词失败"), QStringList{errorText(failure), inner.info.path}));
    co_return std::nullopt;
}

// An id that is not in the map counts as not yet listed, so with the setting on the answer is true
// until tryLoadFilelistWhenFirstPlay marks the id.
bool WebdavStore::shouldLoadFilelistWhenFirstPlay(qint64 id) const
{
    return m_loadFilelistWhenFirstPlay && !m_firstPlayLoadedMap.value(id, false);
}

// Requests the folder's listing and drops the returned entries; a failure is logged and does not
// reach the player. The id is marked before the await, so a second play during the listing does
// not start another.
QCoro::Task<> WebdavStore::tryLoadFilelistWhenFirstPlay(qint64 id, MyWebdavClientPtr client, QString folder)
{
    m_firstPlayLoadedMap.insert(id, true);   // a failing listing is not repeated
    std::exception_ptr failure;
    try {
        // A null client is thrown so that it ends in the same log entry as a failed listing.
        if (!client)
            throw MyException(QStringLiteral("no client"));
        co_await client->readDir(folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        mylog().severe(MyLogItem(QStringLiteral("读取webdav文件列表失败"),
                                 QStringList{QStringLiteral("WebdavStore.tryLoadFilelistWhenFirstPlay"), errorText(failure),
                                             QString::number(id)}));
}

// Installs the hooks that onClose clears again. The transfer and lyric hooks need no player; the
// player's hooks are set only if the AudioStore is registered by the time this runs.
void WebdavStore::onInit()
{
    // The download queue and the audio cache copy WebDAV files through the connection's client.
    MySrcTransfer_c::setWebdavReader([](WebdavSrc_c inner, QString localPath, MyCacheProgressFn progress) -> QCoro::Task<bool> {
        // The lambda captures nothing: getClientBySrc finds the store itself and gives null once
        // it is no longer registered.
        const MyWebdavClientPtr client = co_await getClientBySrc(inner, true);
        if (!client)
            co_return false;
        std::exception_ptr failure;
        try {
            co_await client->readToFile(inner.info.path, localPath, std::move(progress));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            mylog().severe(MyLogItem(QStringLiteral("webdav 下载失败"), QStringList{errorText(failure), inner.info.path}));
        co_return !failure;
    });
    // A WebDAV song's side-car lyric is read from the share.
    LyricStore::webdavRead = &WebdavStore::readSideCar;
    MyAudioPlayer_c *p = player();
    if (!p)
        return;
    p->env.webdavClient = &WebdavStore::playerClientBySrc;
    QPointer<WebdavStore> self(this);
    // Once the store is gone this answers false, so the player does not ask for a listing.
    p->env.shouldLoadFilelistWhenFirstPlay = [self](qint64 id) { return self && self->shouldLoadFilelistWhenFirstPlay(id); };
    // The player's own client argument is ignored; the store's client is looked up by id instead,
    // usually from the cache.
    p->env.tryLoadFilelistWhenFirstPlay = [self](qint64 id, MyPlayerWebdavClient_c, QString folder) -> QCoro::Task<> {
        if (!self)
            co_return;
        // The lookup is awaited, hence the second test of self. A null client is passed on and
        // logged there.
        const MyWebdavClientPtr client = co_await self->getClient(id, false);
        if (self)
            co_await self->tryLoadFilelistWhenFirstPlay(id, client, folder);
    };
}

void WebdavStore::onClose()
{
    MySrcTransfer_c::setWebdavReader({});
    LyricStore::webdavRead = {};
    if (MyAudioPlayer_c *p = player()) {
        p->env.webdavClient = {};
        p->env.shouldLoadFilelistWhenFirstPlay = {};
        p->env.tryLoadFilelistWhenFirstPlay = {};
    }
}
