// Source resolution and opening of the player facade: a song's audio sources are tried in order,
// each replaced by a local copy where one exists, resolved into playable addresses, and opened
// with the HTTP headers its kind needs; the playing network media is later kept in the cache.
#include "MyAudioPlayer.h"

#include "MyLogger.h"
#include "MyMediaRelay.h"
#include "MyWebdavMultistatus.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "SongEntity.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// WebDAV failures are logged on the WebDAV store's logger.
const MyLogger &webdavLog()
{
    static const MyLogger logger(QStringLiteral("WebdavStore"));
    return logger;
}

QString listText(const QList<SongAudioSrc_c> &list)
{
    QStringList parts;
    for (const SongAudioSrc_c &s : list)
        parts << s.toString();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

SongAudioSrc_c localSource(MySrcType_e type, const QString &path, qint64 size = -1)
{
    SongAudioSrc_c s(path);
    s.info.type = type;
    s.info.size = size;
    return s;
}

// The parent folder of a path on a share ("/a/b.mp3" -> "/a/").
QString folderOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(u'/');
    return at < 0 ? QString() : path.left(at + 1);
}

} // namespace

std::optional<QUrl> MyAudioPlayer_c::tryParseFullUri(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

QString MyAudioPlayer_c::maskForLog(const QString &text)
{
    // An address ends at white space or a double quote (the JSON of a source); the user info
    // cannot hold a "/", so an "@" further on belongs to the path or the query.
    static const QRegularExpression address(
        QStringLiteral("((?:https?|davs?)://)(?:[^\\s/?#@\"]*@)?([^\\s?#\"]*)(\\?[^\\s#\"]*)?"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += m.captured(1);
        if (m.capturedLength(0) > m.capturedLength(1) + m.capturedLength(2) + m.capturedLength(3))
            out += QStringLiteral("***@");
        out += m.captured(2);
        if (m.capturedLength(3) > 0)
            out += QStringLiteral("?***");
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return MyMediaRelay::maskTokens(out);
}

qint64 MyAudioPlayer_c::cacheIdOf(const SongAudioSrc_c &source) const
{
    return env.cacheIdOfKey ? env.cacheIdOfKey(SongEntity_c::audioSrcToKey(source)) : -1;
}

QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>> MyAudioPlayer_c::resolve(SongAudioSrc_c source)
{
    if (env.mediaSrcToUrl)
        co_return co_await env.mediaSrcToUrl(source);
    // Without the play queue's resolver, Bilibili items and music-cloud ids cannot be resolved.
    const bool needsResolver = source.info.type == MySrcType_e::Bili
                               || (source.info.type == MySrcType_e::MyId && source.src.size() == 73);
    if (needsResolver) {
        mylog().severe(MyLogItem(QStringLiteral("mediaSrcToUrl error"),
                                 QStringList{QStringLiteral("歌曲加载失败"), maskForLog(source.toString())}));
        co_return std::pair<std::optional<SongSrcCacheValue_c>, bool>{std::nullopt, false};
    }
    co_return std::pair<std::optional<SongSrcCacheValue_c>, bool>{std::nullopt, true};
}

QCoro::Task<bool> MyAudioPlayer_c::resetSource(QString songId, QList<SongAudioSrc_c> sources, OnResolved onResolved,
                                               QString artist, QString cover, QString name,
                                               MyAudioQuality_e preferredQuality, bool startWhenOpened)
{
    // Artist, cover and name would feed a system media session; there is none on this desktop.
    Q_UNUSED(artist);
    Q_UNUSED(cover);
    Q_UNUSED(name);
    const quint64 serial = ++m_resetSerial;
    QPointer<MyAudioPlayer_c> self(this);
    // Another song (or the same anew): the media given up reads nothing more ahead of the engine.
    if (!m_relayAddress.isEmpty())
        MyMediaRelay::instance().dropEarly(std::exchange(m_relayAddress, QString()));
    co_await stopForNewSource();
    if (!self || serial != m_resetSerial)
        co_return false;
    audioList = sources;
    m_startWhenOpened = startWhenOpened;
    setIsLoading(true);
    const bool mv = env.mvEnabled && env.mvEnabled();
    for (int i = 0; i < sources.size(); ++i) {
        audioIndex = i;
        const bool opened = co_await _resetAudioSource(sources[i], onResolved, preferredQuality, mv, serial);
        if (!self || serial != m_resetSerial)
            co_return false;   // another song took over; its own resetSource reports
        if (opened) {
            if (onResetSourceSucc)
                onResetSourceSucc();
            co_return true;
        }
    }
    setIsLoading(false);
    _onPlayError(songId);
    co_return false;
}

QCoro::Task<bool> MyAudioPlayer_c::_resetAudioSource(SongAudioSrc_c source, OnResolved onResolved,
                                                     MyAudioQuality_e quality, bool mvEnabled, quint64 serial)
{
    const bool basic = audioUseLib == MyAudioBaseLib_e::BasicEngine;
    if (basic) {
        setDurationMs(0);
        setQuality(MyAudioQuality_e::Undefined);
        setAvType(AVType::OnlyAudio);
        if (m_bitrate) {
            m_bitrate.reset();
            emit bitrateChanged();
        }
        audioSrc.reset();
        videoSrc.reset();
    }
    QPointer<MyAudioPlayer_c> self(this);
    const auto current = [&] { return self && serial == m_resetSerial; };

    const qint64 key = cacheIdOf(source);
    const MyCacheSrcLookup_c local = co_await tryGetCacheSrc(source, mvEnabled, key);
    if (!current())
        co_return false;
    const SongAudioSrc_c resolvable = local.audio ? *local.audio : source;
    auto [value, ok] = co_await resolve(resolvable);
    if (!current() || !ok)
        co_return false;
    if (!value)
        value = SongSrcCacheValue_c{0, {resolvable}, {}};
    std::optional<SongVideoSrc_c> video = local.video;
    if (mvEnabled && !video && !value->video.isEmpty())
        video = MyVideoQuality_c::switchQuality(value->video);
    const std::optional<SongAudioSrc_c> playable = MyAudioQuality_c::switchQuality(quality, value->audio);
    if (!playable)
        co_return false;
    if (!basic) {
        if (audioSrc != playable)
            setAvType(AVType::OnlyAudio);
        audioSrc.reset();
        videoSrc.reset();
        if (m_fps != 0) {
            m_fps = 0;
            emit fpsChanged();
        }
    }
    audioSrc = playable;
    setQuality(playable->info.quality);
    // A local copy found by the lookup that has vanished since: try the next source.
    const MySrcType_e kind = playable->info.type;
    if (local.lookedUp && (kind == MySrcType_e::Local || kind == MySrcType_e::LocalCache) && !QFile::exists(playable->src))
        co_return false;
    if (onResolved) {
        co_await onResolved(source, *playable);
        if (!current())
            co_return false;
    }
    try {
        const bool opened = basic ? co_await openWithBasicEngine(*playable, quality, key, serial)
                                  : co_await openWithMpv(source, *playable, video, quality, mvEnabled, key, serial);
        co_return opened;
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        QStringList parts;
        if (!basic)
            parts << QStringLiteral("MyAudioPlayer._resetAudioSource - err - 1");
        parts << maskForLog(info.text) << maskForLog(source.toString());
        mylog().severe(MyLogItem(QStringLiteral("音乐播放失败"), parts));
        co_return false;
    }
}

QCoro::Task<MyCacheSrcLookup_c> MyAudioPlayer_c::tryGetCacheSrc(SongAudioSrc_c source, bool mvEnabled,
                                                                std::optional<qint64> audioSrcKey)
{
    MyCacheSrcLookup_c out;
    const qint64 key = audioSrcKey ? *audioSrcKey : cacheIdOf(source);
    switch (source.info.type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: out.lookedUp = !QFile::exists(source.src); break;
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset: out.lookedUp = false; break;
    default: out.lookedUp = true; break;
    }
    out.audio = source;
    if (!out.lookedUp)
        co_return out;

    QString md5 = source.info.hash_md5.value_or(QString());
    QString sha1 = source.info.hash_sha1.value_or(QString());
    if (md5.isEmpty() && source.info.type == MySrcType_e::MyId) {
        const QStringList parts = source.src.split(u'_');
        if (parts.size() == 4) {
            md5 = parts[0];
            sha1 = parts[1];
        }
    }
    QPointer<MyAudioPlayer_c> self(this);
    if (!md5.isEmpty() && !sha1.isEmpty() && env.findPathsByHash) {
        const QStringList paths = co_await env.findPathsByHash(md5, sha1);
        if (!self)
            co_return out;
        std::optional<SongAudioSrc_c> candidate;
        for (const QString &path : paths) {
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            SongAudioSrc_c s = localSource(MySrcType_e::Local, path, QFileInfo(path).size());
            s.info.hash_md5 = md5;
            s.info.hash_sha1 = sha1;
            candidate = s;   // the last row with an existing file wins
        }
        if (candidate) {
            out.audio = candidate;
            co_return out;
        }
    }
    if (!env.getCacheFilelist || key < 0)
        co_return out;
    const std::optional<QStringList> files = co_await env.getCacheFilelist(key);
    if (!self || !files || files->isEmpty())
        co_return out;
    const bool wantVideo = mvEnabled && source.info.type == MySrcType_e::Bili;
    QString audioFile, videoFile;
    for (const QString &f : *files) {
        const QString name = QFileInfo(f).fileName();
        if (name.startsWith(QLatin1String("audio")))
            audioFile = f;
        else if (wantVideo && name.startsWith(QLatin1String("video")))
            videoFile = f;
    }
    out.audio.reset();
    if (!audioFile.isEmpty())
        out.audio = localSource(MySrcType_e::LocalCache, audioFile, QFileInfo(audioFile).size());
    if (!videoFile.isEmpty()) {
        SongVideoSrc_c v(videoFile);
        v.info.type = MySrcType_e::LocalCache;
        out.video = v;
    }
    co_return out;
}

QCoro::Task<bool> MyAudioPlayer_c::openWithMpv(SongAudioSrc_c source, SongAudioSrc_c playable,
                                               std::optional<SongVideoSrc_c> video, MyAudioQuality_e quality,
                                               bool mvEnabled, qint64 key, quint64 serial)
{
    QPointer<MyAudioPlayer_c> self(this);
    audioLock.reset();
    videoLock.reset();
    if (mvEnabled && source.info.type == MySrcType_e::Bili && !video) {
        const auto [value, ok] = co_await resolve(source);
        if (!self || serial != m_resetSerial)
            co_return false;
        if (ok && value && !value->video.isEmpty())
            video = MyVideoQuality_c::switchQuality(value->video);
    }

    MyEngineMedia_c media;
    bool cacheable = true;
    const QString value = playable.src;
    const auto network = [&](std::function<QHash<QString, QString>(const QString &)> headers) {
        if (!tryParseFullUri(value))
            return false;
        media.address = value;
        if (headers)
            media.headers = headers(value);
        return true;
    };
    bool built = false;
    switch (playable.info.type) {
    case MySrcType_e::Bili: built = network(env.biliSrcHeaders); break;
    case MySrcType_e::UrlLink:
    case MySrcType_e::Undefined: built = network({}); break;
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId: built = network(env.mySrcHeaders); break;
    case MySrcType_e::MyCos: built = network(env.myCosHeaders); break;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
        media.address = QUrl::fromLocalFile(value).toString();
        media.isLocal = true;
        cacheable = false;
        built = true;
        break;
    case MySrcType_e::Asset: {
        const std::optional<QByteArray> bytes = env.readAsset ? env.readAsset(value) : std::nullopt;
        if (bytes) {
            media.address = QStringLiteral("data:application/octet-stream;base64,") + QString::fromLatin1(bytes->toBase64());
            cacheable = false;
            built = true;
        }
        break;
    }
    case MySrcType_e::Webdav: {
        const std::optional<MyEngineMedia_c> m = co_await webdavMedia(playable, quality, key, &cacheable);
        if (!self || serial != m_resetSerial)
            co_return false;
        if (m) {
            media = *m;
            built = true;
        }
        break;
    }
    }
    if (!built)
        co_return false;

    if (video) {
        setAvType(AVType::Video);
        videoSrc = video;
        media.externalAudio = media.address;
        if (mySrcTypeIsLocal(video->info.type)) {
            media.address = QUrl::fromLocalFile(video->src).toString();
            media.headers.clear();
        } else {
            media.address = video->src;
            media.headers = env.biliSrcHeaders ? env.biliSrcHeaders(video->src) : QHash<QString, QString>();
            media.isLocal = false;
        }
    }
    if (env.doCacheNetworkMusic && env.doCacheNetworkMusic() && cacheable && key >= 0) {
        const QString qualityName = MyAudioQuality_c::qualityToName(quality);
        audioLock = MediaSrcLockCache_c{key, playable, std::nullopt, MediaSrcLockCache_c::getAudioName(qualityName)};
        if (video && !mySrcTypeIsLocal(video->info.type))
            videoLock = MediaSrcLockCache_c{key, std::nullopt, video,
                                            MediaSrcLockCache_c::getVideoName(MyVideoQuality_c::qualityToName())};
    }
    m_mediaIsLocal = media.isLocal && (!video || mySrcTypeIsLocal(video->info.type));
    const bool opened = co_await openMedia(media);
    co_return opened;
}

QCoro::Task<std::optional<MyEngineMedia_c>> MyAudioPlayer_c::webdavMedia(SongAudioSrc_c playable,
                                                                         MyAudioQuality_e quality, qint64 key,
                                                                         bool *cacheable)
{
    const WebdavSrc_c inner = WebdavSrc_c::fromString(playable.src);
    if (!env.webdavClient)
        co_return std::nullopt;
    const std::optional<MyPlayerWebdavClient_c> client = co_await env.webdavClient(inner);
    if (!client)
        co_return std::nullopt;
    std::optional<MyEngineMedia_c> media;
    bool cacheableOut = true;
    QString relayed;   // the relay's address of the media, once given out
    try {
        // The server is asked whether it answers while the media's address is made: the relay
        // asks for the media as soon as it gives the address out, so both requests are under way
        // at once. Nothing plays before the server has answered, and the answer is awaited on
        // every path (the ping lives in the client this frame holds).
        std::optional<QCoro::Task<bool>> answering;
        if (client->ping)
            answering.emplace(client->ping());
        bool isId = false;
        const qint64 id = inner.src.toLongLong(&isId);
        const QString path = inner.info.path;
        QString failure;
        MyEngineMedia_c m;
        const bool fetchedWhole = env.doPlayAfterLoadComplete && env.doPlayAfterLoadComplete();
        // Each segment of a share's path is encoded ("100%", "#1.mp3" are names, not escapes).
        const QString address = MyWebdavPath::url(QUrl(client->baseUrl), path).toString(QUrl::FullyEncoded);
        if (const std::optional<QUrl> url = tryParseFullUri(address); !url) {
            failure = QStringLiteral("not an address: ") + maskForLog(address);
        } else {
            m.address = url->toString(QUrl::FullyEncoded);   // file names on shares hold spaces
            // Credentials and the certificate rule go through the relay: libmpv would follow a
            // redirect with every header it was given and knows no per-connection certificate.
            // The relay's authoriser answers for the connection's own origin only.
            // A file fetched whole before it plays is read by the cache, not through the relay.
            const bool credentials = client->auth && client->auth->hasCredentials();
            if (!fetchedWhole && (credentials || !client->trustedCertPem.trimmed().isEmpty())) {
                m.address = MyMediaRelay::instance().add({QUrl(m.address), client->auth, client->trustedCertPem});
                if (m.address.isEmpty())
                    failure = QStringLiteral("the loopback relay for the credentials is not listening");
                relayed = m.address;
                m_relayAddress = m.address;
            }
        }
        if (answering && !co_await std::move(*answering))
            throw MyException(QStringLiteral("WebDAV server did not answer"));
        if (!failure.isEmpty())
            throw MyException(failure);
        if (isId && env.shouldLoadFilelistWhenFirstPlay && env.shouldLoadFilelistWhenFirstPlay(id)
            && env.tryLoadFilelistWhenFirstPlay)
            co_await env.tryLoadFilelistWhenFirstPlay(id, *client, folderOf(path));
        media = m;
        if (fetchedWhole) {
            if (!env.putSrcToDirFile)
                throw MyException(QStringLiteral("no audio cache to fetch the file into"));
            const MediaSrcLockCache_c lock{key, playable, std::nullopt,
                                           MediaSrcLockCache_c::getAudioName(MyAudioQuality_c::qualityToName(quality))};
            const std::optional<QString> file = co_await env.putSrcToDirFile(lock, {});
            if (!file)
                co_return std::nullopt;
            MyEngineMedia_c localCopy;
            localCopy.address = QUrl::fromLocalFile(*file).toString();
            localCopy.isLocal = true;
            media = localCopy;
            cacheableOut = false;
        }
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        webdavLog().severe(MyLogItem(QStringLiteral("webdav加载失败"), QStringList{info.text, maskForLog(playable.toString())}));
        cacheableOut = false;
        // The server did not answer (or the file cannot be opened): nobody will ask the relay.
        if (!relayed.isEmpty())
            MyMediaRelay::instance().dropEarly(relayed);
    }
    *cacheable = cacheableOut;
    co_return media;
}

QCoro::Task<bool> MyAudioPlayer_c::openWithBasicEngine(SongAudioSrc_c playable, MyAudioQuality_e quality, qint64 key,
                                                       quint64 serial)
{
    QPointer<MyAudioPlayer_c> self(this);
    MyEngineMedia_c media;
    const MySrcType_e kind = playable.info.type;
    if (kind == MySrcType_e::Undefined)
        co_return false;
    if (kind == MySrcType_e::Asset) {
        media.address = playable.src.startsWith(u':') ? QStringLiteral("qrc") + playable.src
                                                       : QUrl::fromLocalFile(playable.src).toString();
        media.isLocal = true;
    } else if (mySrcTypeIsLocal(kind)) {
        media.address = QUrl::fromLocalFile(playable.src).toString();
        media.isLocal = true;
    } else {
        // Network media are fetched whole into the cache first.
        if (!env.putSrcToDirFile || key < 0)
            co_return false;
        const MediaSrcLockCache_c lock{key, playable, std::nullopt,
                                       MediaSrcLockCache_c::getAudioName(MyAudioQuality_c::qualityToName(quality))};
        const auto progress = [self, serial](qint64 received, qint64 total) {
            if (self && serial == self->m_resetSerial)
                self->setCacheLength(total > 0 && received >= 0 ? double(received) / double(total) : 1);
        };
        const std::optional<QString> file = co_await env.putSrcToDirFile(lock, progress);
        if (!self)
            co_return false;
        if (serial != m_resetSerial)
            co_return true;   // another song is current: report success, open nothing
        if (!file)
            co_return false;
        audioSrc = localSource(MySrcType_e::LocalCache, *file, QFileInfo(*file).size());
        media.address = QUrl::fromLocalFile(*file).toString();
        media.isLocal = true;
    }
    const bool opened = co_await openMedia(media);
    if (!self)
        co_return false;
    setCacheLength(1);
    setIsLoading(false);
    co_return opened;
}

void MyAudioPlayer_c::_onPlayError(const QString &songId)
{
    mylog().severe(MyLogItem(QStringLiteral("音乐播放失败"), QStringList{maskForLog(listText(audioList))}));
    if (env.currentSongId && songId != env.currentSongId())
        return;
    m_mediaFailed = true;
    // Only files the cache itself made are dropped; a user's own file is never deleted.
    const auto dropCached = [this](const QString &path, const QString &done, const QString &failed) {
        if (!env.isCacheFile || !env.isCacheFile(path))
            return;
        QFile file(path);
        if (file.remove())
            mylog().warning(MyLogItem(done, QStringList{path}));
        else
            mylog().severe(MyLogItem(failed, QStringList{file.errorString(), path}));
    };
    if (audioSrc && audioSrc->info.type == MySrcType_e::LocalCache)
        dropCached(audioSrc->src, QStringLiteral("删除音乐缓存"), QStringLiteral("音乐缓存删除失败"));
    if (videoSrc && videoSrc->info.type == MySrcType_e::LocalCache)
        dropCached(videoSrc->src, QStringLiteral("删除视频缓存"), QStringLiteral("视频缓存删除失败"));
    removeTimerDoPlay();
    // Nothing plays after a failure; the Play a song change keeps would otherwise outlast it
    // (see the state machine in the header).
    if (m_state == MyAudioState_e::Play)
        setState(MyAudioState_e::Stop);
    // A media that failed after it opened at the fade's first step leaves the volume as the user
    // set it.
    if (std::exchange(m_fadeStepAtOpen, false)) {
        cancelFade();
        myDetach(setVolume(m_volumeUserLast, false), QStringLiteral("volume after a failed start"), mylog());
    }
    if (onPlayError)
        onPlayError();
    emit playErrorHandled();
}

void MyAudioPlayer_c::startCacheStore()
{
    if (!audioLock && !videoLock)
        return;
    // The length limit needs the length: until libmpv reports it, the source's recorded
    // duration stands in; with neither, the check waits for the duration event.
    qint64 durationMs = m_durationMs;
    if (durationMs <= 0 && audioSrc && audioSrc->info.duration > 0)
        durationMs = audioSrc->info.duration;
    if (durationMs <= 0 || !env.putSrcToDirFile)
        return;
    const qint64 limitMs = env.allowCacheSongDurationLimitMs ? env.allowCacheSongDurationLimitMs() : 0;
    if (durationMs > limitMs)
        return;   // the locks stay for the next start of playback
    const qint64 extraMs = durationMs / 1000 / 20 * 1000;
    const auto store = [this, extraMs](MediaSrcLockCache_c lock, bool isVideo) {
        const size_t hash = isVideo ? (videoSrc ? videoSrc->hashCode() : 0) : (audioSrc ? audioSrc->hashCode() : 0);
        myDetach([](MyAudioPlayer_c *self, MediaSrcLockCache_c l, bool video, size_t h, qint64 extra) -> QCoro::Task<> {
            QPointer<MyAudioPlayer_c> guard(self);
            const auto same = [&] {
                if (!guard)
                    return false;
                const size_t now = video ? (self->videoSrc ? self->videoSrc->hashCode() : 0)
                                         : (self->audioSrc ? self->audioSrc->hashCode() : 0);
                return now == h;
            };
            co_await sleepMs(5000);
            if (!same())
                co_return;
            co_await sleepMs(extra);
            if (!guard)
                co_return;
            co_await self->env.putSrcToDirFile(l, {});
        }(this, lock, isVideo, hash, extraMs), QStringLiteral("cache store"), mylog());
    };
    if (audioLock) {
        store(*audioLock, false);
        audioLock.reset();
    }
    if (videoLock) {
        store(*videoLock, true);
        videoLock.reset();
    }
}
