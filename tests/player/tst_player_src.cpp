// Source resolution and opening over a scripted engine: local copies first (hash rows, cached
// files), kinds and their headers, music videos, cache stores, the failure path.
#include "MyAudioPlayer.h"
#include "MyMediaRelay.h"
#include "MyFakeAudioEngine.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The kind is assigned after the constructor has taken the text, so a case gets the type it names
// whatever the text looks like.
SongAudioSrc_c src(MySrcType_e type, const QString &value)
{
    SongAudioSrc_c s(value);
    s.info.type = type;
    return s;
}

// Creates the missing parent folders first, since opening a file for writing does not make them.
// The file ends up one byte long whatever it held before, so tests that depend on a size must
// record it in the source instead.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

} // namespace

// Each test sets the fixture members or replaces a hook of player->env, opens sources through
// open(), and then reads what the player handed to the fake engine (lastMedia) and what the hooks
// recorded. Engine events are sent by hand through the fake, so a test decides their order. The
// hooks read the members when they are called, so a change made after init() still counts.
class TestPlayerSrc : public QObject {
    Q_OBJECT

    MyFakeAudioEngine *fake = nullptr;
    // Owns the engine that `fake` points to: once this is reset, `fake` must not be used until
    // init() has set both again.
    std::unique_ptr<MyAudioPlayer_c> player;
    QString m_root;
    QHash<QString, QStringList> hashRows;      // md5:sha1 -> paths
    QHash<qint64, QStringList> cacheFiles;     // cache id -> files
    QStringList hashLookups, resolved;
    // The store requests the player handed over, in order. Nothing is written to disk for them.
    QList<MediaSrcLockCache_c> stored;
    int errors = 0;
    // Answers of the hooks for music videos and network caching. init() restores them, so a test
    // that changes one does not affect the next.
    bool mv = false, cacheNetwork = true;
    qint64 limitMs = 1800000;

    QString path(const QString &name) const { return m_root + u'/' + name; }
    // Opens under the id "song", which is also what the currentSongId hook answers, so a failure
    // here counts as one of the current song and raises `errors`. Waiting runs an event loop, so
    // timers and queued calls are served until the open has finished.
    bool open(const QList<SongAudioSrc_c> &sources)
    {
        return QCoro::waitFor(player->resetSource(QStringLiteral("song"), sources));
    }

private slots:
    // Qt Test runs this before every data row as well as every plain test, so no row sees the
    // player, files or records of another.
    void init()
    {
        m_root = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/src");
        // Rows reuse names such as cache/z/audio_hq, and local copies are found by whether the
        // file exists, so a leftover could change which source is opened.
        QDir(m_root).removeRecursively();
        QDir().mkpath(m_root);
        auto engine = std::make_unique<MyFakeAudioEngine>();
        // The raw pointer has to be taken before the move below, which leaves `engine` empty.
        fake = engine.get();
        player = std::make_unique<MyAudioPlayer_c>(std::move(engine));
        hashRows.clear();
        cacheFiles.clear();
        hashLookups.clear();
        resolved.clear();
        stored.clear();
        errors = 0;
        mv = false;
        cacheNetwork = true;
        limitMs = 1800000;
        // A reference, not a copy: the hooks must land in the player's own environment to have any
        // effect.
        MyAudioPlayerEnv_c &env = player->env;
        env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        // Failures are reported through onPlayError when the song that failed is this one; see
        // failureOfAnEarlierSongIsNotReported().
        env.currentSongId = [] { return QStringLiteral("song"); };
        env.mvEnabled = [this] { return mv; };
        // Keeps the low 24 bits of the hash, so an id is between 0 and 16777215 and cannot turn
        // negative in the qint64. Tests ask the player for the id of a source instead of computing
        // it.
        env.cacheIdOfKey = [](const QString &key) { return qint64(qHash(key) & 0xffffff); };
        // The lookup is recorded before the answer, so a miss counts too; an unknown pair gives an
        // empty list. The arguments are taken by value because a coroutine keeps its parameters in
        // its own frame, where a reference could outlive the caller's string.
        env.findPathsByHash = [this](QString md5, QString sha1) -> QCoro::Task<QStringList> {
            hashLookups << md5 + u':' + sha1;
            co_return hashRows.value(md5 + u':' + sha1);
        };
        // An id without an entry gives nullopt, which is distinct from an entry with an empty
        // list.
        env.getCacheFilelist = [this](qint64 id) -> QCoro::Task<std::optional<QStringList>> {
            if (!cacheFiles.contains(id))
                co_return std::nullopt;
            co_return cacheFiles.value(id);
        };
        // Records the request and answers that no file was made, so a test can check what would be
        // stored without any download.
        env.putSrcToDirFile = [this](MediaSrcLockCache_c lock, std::function<void(qint64, qint64)>) -> QCoro::Task<std::optional<QString>> {
            stored << lock;
            co_return std::nullopt;
        };
        // The slash after "cache" belongs to the prefix: it keeps a sibling folder such as
        // "cache2" from counting as the cache.
        env.isCacheFile = [this](const QString &p) { return p.startsWith(m_root + QStringLiteral("/cache/")); };
        env.doCacheNetworkMusic = [this] { return cacheNetwork; };
        env.allowCacheSongDurationLimitMs = [this] { return limitMs; };
        // By default no address is found for any source. Tests that need one replace this hook
        // after init().
        env.mediaSrcToUrl = [this](SongAudioSrc_c s) -> QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>> {
            resolved << s.toString();
            co_return std::pair<std::optional<SongSrcCacheValue_c>, bool>{std::nullopt, true};
        };
        // A marker value, so that a test can tell that the headers the engine got came from this
        // hook.
        env.biliSrcHeaders = [](const QString &) { return QHash<QString, QString>{{QStringLiteral("Referer"), QStringLiteral("bili")}}; };
        player->onPlayError = [this] { ++errors; };
    }
    // Also runs after a failed check, so the player and its engine are gone before init() deletes
    // the folder for the next row.
    void cleanup() { player.reset(); }

    void localCopies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QStringList>("rows");       // hash-row files (created when not "missing")
        QTest::addColumn<QStringList>("cached");     // cached files under the source's id
        QTest::addColumn<QString>("expected");       // file played, or "" when nothing opens
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<bool>("looksUpHash");
        const int local = int(MySrcType_e::Local), cache = int(MySrcType_e::LocalCache);
        // The hash is given although it is not needed: the row shows that an existing file ends
        // the search before any lookup.
        QTest::addRow("existing local file is opened as is") << local << "a.mp3" << "m" << QStringList{"b.mp3"} << QStringList{} << "a.mp3" << local << false;
        QTest::addRow("missing file, hash row") << local << "gone.mp3" << "m" << QStringList{"b.mp3"} << QStringList{} << "b.mp3" << local << true;
        QTest::addRow("later hash row wins") << local << "gone.mp3" << "m" << QStringList{"b.mp3", "c.mp3"} << QStringList{} << "c.mp3" << local << true;
        // "missing" is listed in the hash row but not created, so that path is passed over and the
        // cached files are tried. Of the two, the audio is played, as music videos are off by
        // default.
        QTest::addRow("hash row without file, cached") << local << "gone.mp3" << "m" << QStringList{"missing"} << QStringList{"cache/x/audio_hq", "cache/x/video_upper"} << "cache/x/audio_hq" << cache << true;
        // Without an md5 there is nothing to look up, so the expected number of lookups is zero
        // even though the file is gone.
        QTest::addRow("missing, nothing") << local << "gone.mp3" << "" << QStringList{} << QStringList{} << "" << 0 << false;
        // The cached file changes the kind too: the source goes in as a link and comes out as
        // LocalCache.
        QTest::addRow("link, cached copy wins") << int(MySrcType_e::UrlLink) << "http://127.0.0.1:9/a.mp3" << "" << QStringList{} << QStringList{"cache/y/audio_upper"} << "cache/y/audio_upper" << cache << false;
    }
    void localCopies()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, md5);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, cached);
        QFETCH(QString, expected);
        QFETCH(int, expectedKind);
        QFETCH(bool, looksUpHash);
        // Created for all rows, so a row gets a missing file by naming gone.mp3 instead.
        touch(path(QStringLiteral("a.mp3")));
        // A link is used as it stands; the other values are names under the test folder and need
        // its path in front.
        SongAudioSrc_c s = src(MySrcType_e(kind), kind == int(MySrcType_e::UrlLink) ? value : path(value));
        // An empty md5 leaves both hashes unset and registers no row.
        if (!md5.isEmpty()) {
            s.info.hash_md5 = md5;
            s.info.hash_sha1 = QStringLiteral("s");
            QStringList files;
            for (const QString &r : rows) {
                if (r != QLatin1String("missing"))
                    touch(path(r));
                files << path(r);
            }
            // The key follows the hook's form md5:sha1, here "m" from the row and the fixed "s"
            // set above.
            hashRows.insert(QStringLiteral("m:s"), files);
        }
        QStringList files;
        for (const QString &c : cached) {
            touch(path(c));
            files << path(c);
        }
        // The id is asked for after the hashes are set, from the very source that is opened, so
        // both sides agree on it. With no cached files nothing is inserted and the hook answers
        // nullopt rather than an empty list.
        if (!files.isEmpty())
            cacheFiles.insert(player->cacheIdOf(s), files);
        const bool opened = open({s});
        QCOMPARE(opened, !expected.isEmpty());
        // The count is exact: a repeated lookup of the same pair fails the row just as a needless
        // one does.
        QCOMPARE(hashLookups.size(), looksUpHash ? 1 : 0);
        if (expected.isEmpty()) {
            QCOMPARE(errors, 1);
            return;
        }
        QCOMPARE(errors, 0);
        QCOMPARE(player->audioSrc->src, path(expected));
        QCOMPARE(int(player->audioSrc->info.type), expectedKind);
        // The engine gets a file URL, while audioSrc keeps the plain path.
        QCOMPARE(fake->lastMedia.address, QUrl::fromLocalFile(path(expected)).toString());
        QVERIFY(fake->lastMedia.isLocal);
        QVERIFY(fake->lastMedia.externalAudio.isEmpty());   // the video file only with music videos
        QVERIFY(!player->audioLock);                          // a local file is never stored again
    }

    // A MyId value of four parts joined by underscores starts with md5 and sha1: "aa_bb_cc_dd" is
    // looked up as "aa:bb". With three parts no hash is taken from it.
    void hashesFromMyId_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lookups");
        QTest::addRow("four parts") << "aa_bb_cc_dd" << QStringList{"aa:bb"};
        QTest::addRow("three parts") << "aa_bb_cc" << QStringList{};
    }
    void hashesFromMyId()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, lookups);
        // The result is ignored because no hash row is registered; the lookup made on the way is
        // what counts.
        open({src(MySrcType_e::MyId, value)});
        QCOMPARE(hashLookups, lookups);
    }

    void musicVideoFromCache_data()
    {
        QTest::addColumn<bool>("mvOn");
        QTest::addRow("mv on: both play") << true;
        QTest::addRow("mv off: audio only") << false;
    }
    // One cached source has an audio and a video file. With music videos on, the video becomes the
    // main medium and the audio goes along as externalAudio; with them off, the audio is the main
    // medium and the video is left out.
    void musicVideoFromCache()
    {
        QFETCH(bool, mvOn);
        mv = mvOn;
        const SongAudioSrc_c s = src(MySrcType_e::Bili, QStringLiteral("BV1xx411c7mD"));
        touch(path(QStringLiteral("cache/b/audio_hq")));
        touch(path(QStringLiteral("cache/b/video_upper")));
        cacheFiles.insert(player->cacheIdOf(s), {path(QStringLiteral("cache/b/audio_hq")), path(QStringLiteral("cache/b/video_upper"))});
        QVERIFY(open({s}));
        const QString audioUri = QUrl::fromLocalFile(path(QStringLiteral("cache/b/audio_hq"))).toString();
        if (mvOn) {
            QCOMPARE(fake->lastMedia.address, QUrl::fromLocalFile(path(QStringLiteral("cache/b/video_upper"))).toString());
            QCOMPARE(fake->lastMedia.externalAudio, audioUri);
            QCOMPARE(player->avType(), MyAVSrcType_e::Video);
        } else {
            QCOMPARE(fake->lastMedia.address, audioUri);
            QVERIFY(fake->lastMedia.externalAudio.isEmpty());
        }
    }

    void resolvedBiliAddresses()
    {
        // A resolved address that does not parse fails the attempt; the next source plays with
        // its headers.
        player->env.mediaSrcToUrl = [](SongAudioSrc_c s) -> QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>> {
            SongSrcCacheValue_c v;
            // BV1 gets a text with a space and no scheme, which is refused as an address; any
            // other source gets a usable one. The hook itself succeeds both times, so the fallback
            // is caused by the address alone.
            v.audio << src(MySrcType_e::Bili, s.src == QLatin1String("BV1") ? QStringLiteral("no uri") : QStringLiteral("https://cdn.example/a.m4s?sig=secret"));
            co_return std::pair<std::optional<SongSrcCacheValue_c>, bool>{v, true};
        };
        QVERIFY(open({src(MySrcType_e::Bili, QStringLiteral("BV1")), src(MySrcType_e::Bili, QStringLiteral("BV2"))}));
        // Index 1 is the second source of the list, so the first was tried and given up.
        QCOMPARE(player->audioIndex, 1);
        // The query has to reach the engine whole, as it carries the signature; it is masked for
        // log texts, not here.
        QCOMPARE(fake->lastMedia.address, QStringLiteral("https://cdn.example/a.m4s?sig=secret"));
        QCOMPARE(fake->lastMedia.headers.value(QStringLiteral("Referer")), QStringLiteral("bili"));
        QVERIFY(!fake->lastMedia.isLocal);
        // A network source leaves a store request behind, unlike the local files of localCopies().
        // cacheStore() shows what becomes of it.
        QVERIFY(player->audioLock);
    }

    // Calling an empty std::function throws, so the player has to check the hook first. The
    // failure must also end the loading state, or the song would appear to load forever.
    void biliWithoutResolverFails()
    {
        player->env.mediaSrcToUrl = nullptr;
        QVERIFY(!open({src(MySrcType_e::Bili, QStringLiteral("BV1"))}));
        QCOMPARE(errors, 1);
        QVERIFY(!player->isLoading());
    }

    // Credentials never reach the engine: it opens a loopback relay that fetches with them.
    void webdavAuthorization_data()
    {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");   // of the media
        QTest::addColumn<bool>("relayed");
        QTest::addColumn<QString>("header");    // sent to the media's host once Basic is settled
        // Basic encodes the bytes of user:password in base64; "ä" is there to show that the
        // password goes in as UTF-8, two bytes for that letter.
        const QString basic = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("user:pässword").toBase64());
        QTest::addRow("basic") << "/music/a b.mp3" << "user" << "http://127.0.0.1:1/dav/music/a%20b.mp3" << true << basic;
        // Each name is encoded on its own and the slashes between them stay: "100%" becomes 100%25
        // and "#1" becomes %231. A literal "%2F" inside a name becomes %252F, so the server
        // decodes it back to the name and not to a folder separator.
        QTest::addRow("names are encoded per segment")
            << "/我的 音乐 100%/#1 a%2Fb.mp3" << "user"
            << "http://127.0.0.1:1/dav/%E6%88%91%E7%9A%84%20%E9%9F%B3%E4%B9%90%20100%25/%231%20a%252Fb.mp3" << true << basic;
        QTest::addRow("no credentials: direct, no header")
            << "/music/a.mp3" << "" << "http://127.0.0.1:1/dav/music/a.mp3" << false << "";
        QTest::addRow("other host: relayed without credentials")
            << "http://localhost:1/a.mp3" << "user" << "http://localhost:1/a.mp3" << true << "";
    }
    void webdavAuthorization()
    {
        QFETCH(QString, filePath);
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(bool, relayed);
        QFETCH(QString, header);
        QString folderListed;
        const QString base = QStringLiteral("http://127.0.0.1:1/dav/");
        const auto auth = std::make_shared<MyWebdavAuth_c>(QUrl(base), user, user.isEmpty() ? QString() : QStringLiteral("pässword"));
        player->env.webdavClient = [auth, base](WebdavSrc_c ref) -> QCoro::Task<std::optional<MyPlayerWebdavClient_c>> {
            // Answers for share 7 alone, so the open succeeds when the id inside the nested source
            // has been read correctly.
            if (ref.src != QLatin1String("7"))
                co_return std::nullopt;
            MyPlayerWebdavClient_c c;
            c.baseUrl = base;
            c.ping = []() -> QCoro::Task<bool> { co_return true; };
            c.auth = auth;
            co_return c;
        };
        player->env.shouldLoadFilelistWhenFirstPlay = [](qint64 id) { return id == 7; };
        // The folder is checked right after open(), so the listing has to be set off before the
        // open returns.
        player->env.tryLoadFilelistWhenFirstPlay = [&](qint64, MyPlayerWebdavClient_c, QString folder) -> QCoro::Task<> {
            folderListed = folder;
            co_return;
        };
        // A WebDAV source nests another one: the inner holds the share's id as its text and the
        // file as its path, and its serialized form becomes the text of the outer source.
        WebdavSrc_c inner(QStringLiteral("7"));
        inner.info.type = MySrcType_e::MyId;
        inner.info.path = filePath;
        QVERIFY(open({src(MySrcType_e::Webdav, inner.toString())}));
        QVERIFY(!folderListed.isEmpty());
        if (!relayed) {
            QCOMPARE(fake->lastMedia.address, address);
            QVERIFY(!fake->lastMedia.headers.contains(QStringLiteral("authorization")));
            return;
        }
        const QUrl loopback(fake->lastMedia.address);
        QCOMPARE(loopback.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(fake->lastMedia.headers.isEmpty());
        QVERIFY(!fake->lastMedia.address.contains(QLatin1String("user")));
        // The relay's path is /token/name. Section 0 is the empty text before the first slash, so
        // section 1 is the token: "/abc/a.mp3" gives "abc".
        const std::optional<MyMediaRelay::Entry> entry = MyMediaRelay::instance().find(loopback.path().section(u'/', 1, 1));
        QVERIFY(entry);
        QCOMPARE(entry->url.toString(QUrl::FullyEncoded), address);
        // No scheme is settled before the server has asked for one, so the share's challenge is
        // played here by hand. Then the header is present for an address of the share and empty
        // for the other host.
        QVERIFY(entry->auth->answerChallenge(QUrl(base), {"Basic realm=\"dav\""}));
        QCOMPARE(entry->auth->forUrl("GET", entry->url), header);
    }

    // A server that does not answer its ping plays nothing, whether its address is relayed
    // (credentials) or given as it is.
    void webdavServerSilent_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addRow("relayed") << "user";
        QTest::addRow("direct") << "";
    }
    void webdavServerSilent()
    {
        QFETCH(QString, user);
        const QString base = QStringLiteral("http://127.0.0.1:1/dav/");
        const auto auth = std::make_shared<MyWebdavAuth_c>(QUrl(base), user, user.isEmpty() ? QString() : QStringLiteral("pw"));
        player->env.webdavClient = [auth, base](WebdavSrc_c) -> QCoro::Task<std::optional<MyPlayerWebdavClient_c>> {
            MyPlayerWebdavClient_c c;
            c.baseUrl = base;
            // The pause makes the ping answer after the open has had to suspend, so a player that
            // hands the address to the engine without waiting would be caught.
            c.ping = []() -> QCoro::Task<bool> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                co_return false;
            };
            c.auth = auth;
            co_return c;
        };
        WebdavSrc_c inner(QStringLiteral("7"));
        inner.info.type = MySrcType_e::MyId;
        inner.info.path = QStringLiteral("/music/a.mp3");
        QVERIFY(!open({src(MySrcType_e::Webdav, inner.toString())}));
        // The fake is new for each row, so an empty address means that the engine was given
        // nothing at all, not even for a moment.
        QVERIFY(fake->lastMedia.address.isEmpty());
    }

    // The cache-store length limit uses the duration once it is known.
    void cacheStore_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("expected");
        QTest::addRow("short song is stored") << true << qint64(20000) << qint64(1800000) << 1;
        // 1900 s against a limit of 1800 s. The length is unknown at the first play event, so the
        // decision cannot be made from that event alone.
        QTest::addRow("longer than the limit") << true << qint64(1900000) << qint64(1800000) << 0;
        QTest::addRow("caching off") << false << qint64(20000) << qint64(1800000) << 0;
    }
    void cacheStore()
    {
        QFETCH(bool, network);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, limit);
        QFETCH(int, expected);
        cacheNetwork = network;
        limitMs = limit;
        QVERIFY(open({src(MySrcType_e::UrlLink, QStringLiteral("https://media.test/a.mp3?t=1"))}));
        fake->emitPlaying(true);   // the first play event comes before the duration
        fake->emitDuration(durationMs);
        if (!expected) {
            // Nothing was set off: caching off makes no request; a song above the limit keeps
            // its request for the next start of playback.
            QCOMPARE(bool(player->audioLock), network);
            QVERIFY(stored.isEmpty());
            return;
        }
        QVERIFY(!player->audioLock);   // taken by the store that waits its turn
        // The store runs later from the event loop, so the list is polled instead of read at once.
        QTRY_COMPARE_WITH_TIMEOUT(stored.size(), 1, 30000);
        QCOMPARE(stored.first().fileName, QStringLiteral("audio_upper"));
        QCOMPARE(stored.first().audio->src, QStringLiteral("https://media.test/a.mp3?t=1"));
    }

    // Deleting takes both conditions: the kind is LocalCache and the file lies in the cache
    // folder. The second and third rows each break one of them, and the file must survive.
    void playErrorDropsOnlyCacheFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("deleted");
        QTest::addRow("a file the cache made") << int(MySrcType_e::LocalCache) << "cache/z/audio_hq" << true;
        QTest::addRow("a cache-kind source outside the cache") << int(MySrcType_e::LocalCache) << "music/mine.mp3" << false;
        QTest::addRow("the user's own file") << int(MySrcType_e::Local) << "cache/z/audio_hq" << false;
    }
    void playErrorDropsOnlyCacheFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(bool, deleted);
        touch(path(file));
        QVERIFY(open({src(MySrcType_e(kind), path(file))}));
        fake->emitError(QStringLiteral("decoder failed"));
        QCOMPARE(errors, 1);
        QCOMPARE(QFile::exists(path(file)), !deleted);
    }

    // resetSource() with no sources fails in both calls; the id alone differs. "earlier" is not
    // what currentSongId answers, so its failure leaves the count at 0, while "song" raises it to
    // 1.
    void failureOfAnEarlierSongIsNotReported()
    {
        // The song failed after the play queue had moved on: logged, no hook.
        QVERIFY(!QCoro::waitFor(player->resetSource(QStringLiteral("earlier"), {})));
        QCOMPARE(errors, 0);
        QVERIFY(!QCoro::waitFor(player->resetSource(QStringLiteral("song"), {})));
        QCOMPARE(errors, 1);
    }

    // A local file that records no quality is rated by size over duration when it starts
    // playing. Sizes are kilobits per second × 128 bytes × 10 s.
    void qualityEstimatedFromSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("recordedMs");
        QTest::addColumn<qint64>("engineMs");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<int>("expected");
        QTest::addColumn<double>("bitrate");   // 0: stays empty
        const int local = int(MySrcType_e::Local), undefined = int(MyAudioQuality_e::Undefined);
        // 1411 × 1280 = 1806080 bytes in 10 s are 1444864 bits per second, which is 1411 × 1024: a
        // kilobit counts 1024 bits here.
        QTest::addRow("1411 kbit/s is Hifi") << local << qint64(1411 * 1280) << qint64(-1) << qint64(10000) << undefined << int(MyAudioQuality_e::Hifi) << 1411.0 * 1024;
        // Together with the next row this fixes the border: 320 is still HQ, 321 is already SQ.
        QTest::addRow("321 kbit/s is SQ, cache file") << int(MySrcType_e::LocalCache) << qint64(321 * 1280) << qint64(-1) << qint64(10000) << undefined << int(MyAudioQuality_e::SQ) << 321.0 * 1024;
        // The engine reports 0, so the rating has to come from the duration recorded in the
        // source.
        QTest::addRow("320 kbit/s is HQ, recorded duration") << local << qint64(320 * 1280) << qint64(10000) << qint64(0) << undefined << int(MyAudioQuality_e::HQ) << 320.0 * 1024;
        QTest::addRow("128 kbit/s is Standard") << local << qint64(128 * 1280) << qint64(-1) << qint64(10000) << undefined << int(MyAudioQuality_e::Standard) << 128.0 * 1024;
        // No estimate is made at all, so the bitrate stays empty as well.
        QTest::addRow("recorded quality kept") << local << qint64(1411 * 1280) << qint64(-1) << qint64(10000) << int(MyAudioQuality_e::HQ) << int(MyAudioQuality_e::HQ) << 0.0;
        QTest::addRow("network source not rated") << int(MySrcType_e::UrlLink) << qint64(1411 * 1280) << qint64(-1) << qint64(10000) << undefined << undefined << 0.0;
        QTest::addRow("size unknown") << local << qint64(-1) << qint64(-1) << qint64(10000) << undefined << undefined << 0.0;
        QTest::addRow("duration unknown") << local << qint64(1411 * 1280) << qint64(-1) << qint64(0) << undefined << undefined << 0.0;
    }
    void qualityEstimatedFromSize()
    {
        QFETCH(int, type);
        QFETCH(qint64, size);
        QFETCH(qint64, recordedMs);
        QFETCH(qint64, engineMs);
        QFETCH(int, recorded);
        QFETCH(int, expected);
        QFETCH(double, bitrate);
        const bool isLink = type == int(MySrcType_e::UrlLink);
        SongAudioSrc_c s = src(MySrcType_e(type), isLink ? QStringLiteral("http://127.0.0.1:9/a.flac") : path(QStringLiteral("cache/z/audio")));
        if (!isLink)
            touch(s.src);
        // The file on disk is one byte long, so a correct rating shows that the recorded size is
        // used. With -1 the file is not measured in its place.
        s.info.size = size;
        s.info.duration = recordedMs;
        s.info.quality = MyAudioQuality_e(recorded);
        QVERIFY(open({s}));
        // The duration goes first because the rating is made when playing starts, and it needs the
        // length by then.
        fake->emitDuration(engineMs);
        fake->emitPlaying(true);
        QCOMPARE(int(player->quality()), expected);
        if (bitrate > 0)
            QCOMPARE(player->bitrate().value(), bitrate);
        else
            QVERIFY(!player->bitrate());
    }

    void maskForLog_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("signed address") << "https://cdn.test/a.m4s?deadline=1&sig=abc" << "https://cdn.test/a.m4s?***";
        // The mask ends at the first space, so the text after the address stays readable.
        QTest::addRow("inside a source text") << "{\"type\":\"bili\"}http://x.test/p?token=t1 and more" << "{\"type\":\"bili\"}http://x.test/p?*** and more";
        QTest::addRow("no query") << "/music/a.mp3" << "/music/a.mp3";
        QTest::addRow("user info") << "Opening http://me:pw@h.test/a.mp3 failed" << "Opening http://***@h.test/a.mp3 failed";
        QTest::addRow("webdav, both") << "davs://me:pw@h.test/d/a.flac?t=1" << "davs://***@h.test/d/a.flac?***";
        // User info can stand only before the first slash of the path, so an @ after it must be
        // left alone.
        QTest::addRow("an @ in the path is no user info") << "https://h.test/@me/a.mp3" << "https://h.test/@me/a.mp3";
        QTest::addRow("several, upper case") << "HTTP://a.test/x?k=1 -> https://b.test/y?k=2" << "HTTP://a.test/x?*** -> https://b.test/y?***";
        // The media relay's addresses serve a share's files with its credentials.
        const QString token = QStringLiteral("0123456789abcdef0123456789ABCDEF");
        // The token is 32 hex digits, and both letter cases are accepted. The file name after it
        // is kept, so a log still tells which song it was.
        QTest::addRow("the relay's address")
            << "Failed to open http://127.0.0.1:41234/" + token + "/a%20b.mp3." << "Failed to open http://127.0.0.1:41234/***/a%20b.mp3.";
        // Here the closing quote ends the token instead of a slash.
        QTest::addRow("the relay's address, quoted, no name")
            << "\"http://127.0.0.1:41234/" + token + "\"" << "\"http://127.0.0.1:41234/***\"";
        // 31 digits, one short of a token, so the path must come through unchanged.
        QTest::addRow("a loopback path without a token stays") << "http://127.0.0.1:41234/" + token.left(31) + "/a.mp3"
                                                               << "http://127.0.0.1:41234/" + token.left(31) + "/a.mp3";
    }
    void maskForLog()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(MyAudioPlayer_c::maskForLog(in), out);
    }
};

QTEST_GUILESS_MAIN(TestPlayerSrc)
#include "tst_player_src.moc"
