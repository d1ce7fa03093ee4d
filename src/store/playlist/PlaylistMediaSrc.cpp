// Play addresses of network sources: a Bilibili video (BV or AV id, the part in its first addInfos
// item), a Bilibili audio song (AU id) or a music-cloud file becomes short-lived playable
// addresses, cached in songSrcCache under "{'proxyBili':false}" + the source's text until 60 s
// before their deadline.
//
//   Bilibili audio   GET www "/audio/music-service-c/web/url" ?sid  → "cdns", deadline now + "timeout"
//   Bilibili video   GET api "/x/player/pagelist" ?bvid             → the part's "cid"
//                    GET api "/x/player/playurl" ?bvid&cid&fnval=80 → DASH audio (last item first,
//                    quality by bandwidth) and video, or (libmpv only) single files ("durl");
//                    deadline = the first address's "deadline" parameter
//   music cloud      PluginsStore::cloud_netGetFileUrl              → deadline = its "t" + 10800
//
// The Bilibili requests go through MyNet_c::bili_get with the main-site header set, neither signed
// nor with cookies; an answer counts when its status is 200 and its "data" is not null. A DASH
// stream's size is its bandwidth × length ÷ 8 bytes (-1 without both).
//
// Only http(s) addresses with a host become sources: any other address in an answer (file:, edl:,
// which the engine would open) fails the resolution like an unreadable answer. Such failures are
// logged ("mediaSrcToUrl error", the error and the source) without a toast; an answer that does not
// count shows "歌曲加载失败". A failure leaves the cache as it was.
#include "PlaylistStore.h"

#include "AudioStore.h"
#include "BiliEntity.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyBiliUrl_e.h"
#include "MyGlobalUtil_c.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "PluginsStore.h"

#include <QUrlQuery>

#include <cmath>

using Resolution = std::pair<std::optional<SongSrcCacheValue_c>, bool>;
using namespace bilijson;

namespace {

// An address of an answer as a source value: an http(s) address with a host, else a failure.
QString playableAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw MyException(QStringLiteral("not an http(s) address: ") + MyAudioPlayer_c::maskForLog(text));
    return text;
}

// The integer query parameter of an address; 0 when absent or not a number.
qint64 queryInt(const QString &address, const QString &name)
{
    bool ok = false;
    const qint64 v = QUrlQuery(QUrl(address)).queryItemValue(name).toLongLong(&ok);
    return ok ? v : 0;
}

qint64 nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000; }

SongAudioSrc_c audioSource(MySrcType_e type, const QString &address, qint64 size, qint64 durationMs,
                           MyAudioQuality_e quality)
{
    SongAudioSrc_c s(address);
    s.info.type = type;
    s.info.size = size;
    s.info.duration = durationMs;
    s.info.quality = quality;
    return s;
}

// The real number of a member: a number, or a text that reads as one; throws otherwise.
double realOf(const ordered_json &obj, const char *key)
{
    const ordered_json *v = member(obj, key);
    if (!v)
        throw BiliJsonError(QStringLiteral("member \"%1\" is missing").arg(QString::fromLatin1(key)));
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = fromStd(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    throw BiliJsonError(QStringLiteral("member \"%1\" is not a number: %2").arg(QString::fromLatin1(key), dumpJson(*v)));
}

// The "data" of an answer that counts, else nothing.
std::optional<ordered_json> countedData(const MyNetResp &resp)
{
    if (!resp || resp->statusCode != 200)
        return std::nullopt;
    const ordered_json body = ordered_json::parse(resp->body.constData(), resp->body.constData() + resp->body.size(), nullptr, false);
    if (body.is_discarded())
        return std::nullopt;
    if (const ordered_json *data = member(body, "data"))
        return *data;
    return std::nullopt;
}

QCoro::Task<MyNetResp> biliGet(QString url, MyQuery query)
{
    MyNetBiliGetOpt opt{.headerType = MyBiliHeaders_e::WWW, .queryParameters = std::move(query)};
    co_return co_await MyNet_c::to()->bili_get(std::move(url), std::move(opt));
}

// Why a resolution ended without an entry; an empty toast shows nothing.
struct ResolveFailure {
    QString toast;
    QString reason;
};

// A Bilibili source's entry; nothing with the failure set (its toast and log reason).
QCoro::Task<std::optional<SongSrcCacheValue_c>> resolveBili(SongAudioSrc_c source, std::optional<ResolveFailure> *failure)
{
    const auto fail = [failure](QString toast, QString reason = QString()) {
        *failure = ResolveFailure{std::move(toast), std::move(reason)};
        return std::optional<SongSrcCacheValue_c>();
    };
    const QString loadFailed = QStringLiteral("歌曲加载失败");
    if (source.src.isEmpty())
        co_return fail(QStringLiteral("该歌曲的 AV/BV/AU 号为空"));
    const std::optional<QString> bvid = MyGlobalUtil_c::getBvidFromStr(source.src);
    if (!bvid) {
        const std::optional<qint64> au = MyGlobalUtil_c::getAuidFromStrToInt(source.src);
        if (!au)
            co_return fail(QStringLiteral("该歌曲的 AV/BV/AU 号错误"));
        MyQuery query{{QStringLiteral("sid"), QString::number(*au)}};
        const MyNetResp resp = co_await biliGet(MyBiliUrl_e::wwwUrl(QStringLiteral("/audio/music-service-c/web/url")),
                                                std::move(query));
        const std::optional<ordered_json> data = countedData(resp);
        if (!data)
            co_return fail(loadFailed, QStringLiteral("the audio address answer does not count"));
        SongSrcCacheValue_c value;
        value.deadline = nowSeconds() + integer(*data, "timeout", 0);
        const qint64 size = integer(*data, "size", 0);
        if (const ordered_json *cdns = list(*data, "cdns")) {
            for (const ordered_json &cdn : *cdns) {
                if (!cdn.is_string())
                    throw BiliJsonError(QStringLiteral("an address of \"cdns\" is not a text"));
                value.audio << audioSource(MySrcType_e::Bili, playableAddress(fromStd(cdn.get<std::string>())), size, -1,
                                           MyAudioQuality_e::Undefined);
            }
        }
        co_return value;
    }

    // The part: none given, or a page number of 1 and above.
    std::optional<qint64> page;
    if (!source.info.addInfos.isEmpty()) {
        bool ok = false;
        const qint64 n = source.info.addInfos.constFirst().trimmed().toLongLong(&ok);
        if (ok && n >= 1)
            page = n;
    }
    MyQuery pagesQuery{{QStringLiteral("bvid"), *bvid}};
    const MyNetResp pagesResp = co_await biliGet(MyBiliUrl_e::apiUrl(QStringLiteral("/x/player/pagelist")),
                                                 std::move(pagesQuery));
    const std::optional<ordered_json> pages = countedData(pagesResp);
    if (!pages)
        co_return fail(loadFailed, QStringLiteral("the part list answer does not count"));
    std::optional<qint64> cid;
    if (pages->is_array()) {
        for (const ordered_json &item : *pages) {
            if (!page || integer(item, "page", -1) == *page) {
                cid = integer(item, "cid", -1);
                break;
            }
        }
    }
    if (!cid)
        co_return fail(page ? QStringLiteral("指定的第") + QString::number(*page) + QStringLiteral("首歌曲不存在")
                            : QStringLiteral("该视频没有可播放的分P"));

    MyQuery query{{QStringLiteral("bvid"), *bvid},
                  {QStringLiteral("cid"), QString::number(*cid)},
                  {QStringLiteral("fnval"), QStringLiteral("80")}};
    const MyNetResp playResp = co_await biliGet(MyBiliUrl_e::apiUrl(QStringLiteral("/x/player/playurl")),
                                                std::move(query));
    const std::optional<ordered_json> play = countedData(playResp);
    if (!play)
        co_return fail(loadFailed, QStringLiteral("the play address answer does not count"));
    const ordered_json *dash = object(*play, "dash");
    std::optional<double> d;   // seconds
    if (member(*play, "timelength"))
        d = double(integer(*play, "timelength", 0)) / 1000.0;
    else if (dash && member(*dash, "duration"))
        d = realOf(*dash, "duration");
    const qint64 durationMs = d ? qint64(*d * 1000) : -1;
    const auto quality = [](double kbps) { return MyAudioQuality_c::fromBitrateKbps(kbps); };

    const ordered_json *dashAudio = dash ? list(*dash, "audio") : nullptr;
    if (dashAudio && !dashAudio->empty()) {
        SongSrcCacheValue_c value;
        value.deadline = queryInt(text(dashAudio->front(), "baseUrl"), QStringLiteral("deadline"));
        for (auto it = dashAudio->rbegin(); it != dashAudio->rend(); ++it) {
            const ordered_json &item = *it;
            const qint64 bandwidth = integer(item, "bandwidth", 0);
            const qint64 size = member(item, "bandwidth") && d ? qint64(double(bandwidth) * *d / 8) : -1;
            value.audio << audioSource(MySrcType_e::Bili, playableAddress(text(item, "baseUrl")), size, durationMs,
                                       quality(double(bandwidth) / 1024));
        }
        if (const ordered_json *videos = list(*dash, "video")) {
            for (const ordered_json &item : *videos) {
                const QString address = text(item, "baseUrl");
                SongVideoSrc_c v(address.isEmpty() ? address : playableAddress(address));
                v.info.type = MySrcType_e::Bili;
                if (member(item, "bandwidth")) {
                    v.info.bitrate = double(integer(item, "bandwidth", 0));
                    if (d)
                        v.info.size = qint64(*v.info.bitrate * *d / 8);
                }
                if (member(item, "height"))
                    v.info.height = realOf(item, "height");
                if (member(item, "width"))
                    v.info.width = realOf(item, "width");
                if (member(item, "frameRate"))
                    v.info.fps = realOf(item, "frameRate");
                if (!address.isEmpty())
                    value.video << v;
            }
        }
        co_return value;
    }
    if (AudioStore::audioUseLib() != MyAudioBaseLib_e::Libmpv)
        co_return fail(QString());   // single files play with libmpv only; no message
    const ordered_json *durl = list(*play, "durl");
    if (durl && !durl->empty()) {
        SongSrcCacheValue_c value;
        value.deadline = queryInt(text(durl->front(), "url"), QStringLiteral("deadline"));
        for (auto it = durl->rbegin(); it != durl->rend(); ++it) {
            const ordered_json &item = *it;
            const std::optional<qint64> size = member(item, "size") ? std::optional(integer(item, "size", 0)) : std::nullopt;
            const double kbps = size && d && *d > 0 ? double(*size) * 8 / 1024 / *d : 0;
            value.audio << audioSource(MySrcType_e::Bili, playableAddress(text(item, "url")), size.value_or(-1), durationMs,
                                       quality(kbps));
        }
        co_return value;
    }
    co_return fail(loadFailed, QStringLiteral("the play address answer holds no streams"));
}

} // namespace

QCoro::Task<Resolution> PlaylistStore::mediaSrcToUrl(SongAudioSrc_c source)
{
    const QString key = QStringLiteral("{'proxyBili':false}") + source.toString();
    const auto cached = songSrcCache.constFind(key);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (cached != songSrcCache.cend() && double(cached->deadline) - now > 60)
        co_return Resolution{*cached, true};
    switch (source.info.type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset:
    case MySrcType_e::Undefined:
    case MySrcType_e::UrlLink:
    case MySrcType_e::Webdav:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
        co_return Resolution{std::nullopt, true};
    case MySrcType_e::MyId:
    case MySrcType_e::Bili:
        break;
    }
    if (source.info.type == MySrcType_e::MyId && source.src.size() != 73)
        co_return Resolution{std::nullopt, false};

    QPointer<PlaylistStore> self(this);
    std::optional<SongSrcCacheValue_c> entry;
    std::optional<ResolveFailure> failure;
    try {
        if (source.info.type == MySrcType_e::MyId) {
            // Built step by step: the compiler mishandles braced lists and co_await inside a
            // conditional in coroutines.
            std::optional<QString> address;
            if (MyStoreRegistry::has<PluginsStore>())
                address = co_await GlobalStore::plugin_s()->cloud_netGetFileUrl(source.src);
            if (!address)
                co_return Resolution{std::nullopt, false};   // the cloud client showed its text
            const QString value = playableAddress(*address);
            SongSrcCacheValue_c cloud;
            cloud.deadline = queryInt(value, QStringLiteral("t")) + 10800;
            cloud.audio.append(audioSource(MySrcType_e::MyId, value, -1, -1, MyAudioQuality_e::Undefined));
            entry = std::move(cloud);
        } else {
            entry = co_await resolveBili(source, &failure);
        }
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("mediaSrcToUrl error"),
                                 QStringList{QString::fromUtf8(e.what()), MyAudioPlayer_c::maskForLog(source.toString())}));
        co_return Resolution{std::nullopt, false};
    }
    if (!entry) {
        if (failure) {
            MyPopup::showSWinToast(failure->toast);
            if (!failure->reason.isEmpty())
                mylog().severe(MyLogItem(QStringLiteral("mediaSrcToUrl error"),
                                         QStringList{failure->reason, MyAudioPlayer_c::maskForLog(source.toString())}));
        }
        co_return Resolution{std::nullopt, false};
    }
    if (self)
        self->songSrcCache.insert(key, *entry);
    co_return Resolution{*entry, true};
}

