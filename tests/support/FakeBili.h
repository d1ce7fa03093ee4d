#pragma once

// The fake Bilibili of the tests: four hosts on 127.0.0.1, each a FakeService at a port the
// system picks — api (the web API), www (the main site), space (the space site) and media (the
// streams and covers). It answers every route the program asks:
//
//   www   GET /                                       the home page: two Set-Cookie lines
//                                                     (buvid3 with Expires, b_nut with Max-Age)
//   www   GET /audio/music-service-c/web/song/info    ?sid   an audio song
//   www   GET /audio/music-service-c/web/url          ?sid   its "cdns" on the media host
//   api   GET /x/web-interface/nav, /nav              the WBI key addresses
//   api   GET /x/web-interface/view                   ?bvid  a video with its parts (and season)
//   api   GET /x/web-interface/search/type            signed, cookies: the videos as results
//   api   GET /x/player/pagelist                      ?bvid  the parts' cids
//   api   GET /x/player/playurl                       ?bvid&cid&fnval  DASH audio of the part
//   api   GET /x/space/wbi/acc/info                   signed: an uploader
//   api   GET /x/polymer/space/seasons_series_list    an uploader's seasons and series
//   api   GET /x/polymer/space/seasons_archives_list  signed: a season's videos
//   api   GET /x/series/archives                      signed: a series' videos
//   api   GET /x/space/wbi/arc/search                 signed: an uploader's uploads
//   api   GET /x/v3/fav/folder/created/list-all, /x/v3/fav/folder/info, /x/v3/fav/resource/list
//   media GET /media/<file>                           the files, with ranges
//
// Checks, as the site does: every route wants its header set (main site: Referer "<www>/",
// Origin "<www>", a browser User-Agent; the uploader routes the space site's) and answers 403
// otherwise; a signed route wants its names in order, "wts" within 5 minutes of now and "w_rid"
// the MD5 of the rest of the query and the mixin key of the keys it served, else code -352 with
// "data" null; the search wants the cookies of "/", else code -412; media wants the main-site
// Referer and a browser User-Agent (403 otherwise) and serves "Range" requests with 206.
//
// Each part's audio is a tone of its own made by ffmpeg at test time (makeMedia). Faults switch
// per route (setFault); a whole host can go dead (FakeService::setReachable). Every request
// stays in its FakeService; `onRequest` sees each one with its host's name.

#include "FakeService.h"

#include <QHash>
#include <chrono>
#include <QSet>

#include <functional>

struct FakeBiliPart {
    qint64 cid = 0;
    QString title;
    int hz = 440;        // the tone of the part's audio
    int seconds = 30;
};

struct FakeBiliVideo {
    QString bvid;
    qint64 aid = 0;
    QString title;
    QString author;
    qint64 play = 0;
    qint64 pubdate = 1700000000;   // seconds
    QList<FakeBiliPart> parts;
    int seasonEpisodes = 0;        // > 0: the view names a season of that many episodes
    bool seasonHoldsItself = false;   // its first episode is this video
};

enum class FakeBiliFault {
    None,
    Html,          // 200 with an HTML page
    DataNull,      // code 0, "data" null
    Code352,       // code -352, "data" null (a refused signature)
    Code412,       // code -412, "data" null (refused without cookies)
    WrongTypes,    // the usual answer with its numbers written as texts
    Status500,
    FileAddress,   // addresses in the answer are file: addresses
};

class FakeBili : public QObject {
    Q_OBJECT
public:
    explicit FakeBili(QObject *parent = nullptr);

    FakeService &api() { return m_api; }
    FakeService &www() { return m_www; }
    FakeService &space() { return m_space; }
    FakeService &media() { return m_media; }

    // The values of TESSELO_BILI_API_URL, _WWW_URL and _SPACE_URL for this fake.
    QString apiBase() const { return m_api.base(); }
    QString wwwBase() const { return m_www.base(); }
    QString spaceBase() const { return m_space.base(); }
    // Sets the three variables in this process's environment.
    void exportEnvironment() const;

    // The videos it knows; by default one of three parts (P1 440 Hz, P2 660 Hz, P3 880 Hz), one
    // of a single part (550 Hz) and one of two parts.
    QList<FakeBiliVideo> videos;
    // The audio songs by AU number: a tone each.
    QHash<qint64, int> audioSongs{{123, 990}};
    // The uploaders' data: seasons/series counts and the sizes the paged routes report.
    int upSeasons = 2;
    int upSeries = 1;
    int seasonTotal = 5;              // the total a season's pages report
    int seasonServed = 5;             // the videos its pages really hold (fewer: an endless total)
    int uploads = 45;
    int favMediaCount = 41;
    int favServed = -1;               // the entries its pages really hold (fewer: a count never met); -1: all
    QSet<int> favFailingPages;        // pages of the favourite folder that answer 500
    QSet<int> favInvalid;             // entries of the favourite folder (from 0) in state 9 (gone)
    int favRepeatAfter = 0;           // > 0: every page past this one answers as this one ("pn" ignored)
    int favOverlap = 0;               // every page past the first starts this many entries early

    // Makes each part's and song's audio (AAC in .m4a, a tone of its own) and a cover picture in
    // `folder`, and serves them; false when ffmpeg failed.
    bool makeMedia(const QString &folder);
    // The media address of a part.
    QString partAddress(const FakeBiliVideo &video, int partIndex) const;

    void setFault(const QString &route, FakeBiliFault fault) { m_faults.insert(route, fault); }
    void clearFaults() { m_faults.clear(); }

    // The WBI keys it serves (32 characters each) and the mixin key they make.
    QString imgKey = QStringLiteral("7cd084941338484aae1ad9425b84077c");
    QString subKey = QStringLiteral("4932caff0ff746eab6f01bf08b70ac45");
    QString mixinKey() const;
    // The cookies "/" sets.
    QString cookieBuvid = QStringLiteral("fake-buvid3-value");
    QString cookieNut = QStringLiteral("1700000000");

    // How each checked request went, for the runner's log and the tests.
    struct Seen {
        QString host;         // "api", "www", "space", "media"
        FakeRequest request;
        QString sig;          // "ok", "bad", "" (not signed)
        bool cookie = false;  // a Cookie header came
        bool headersOk = true;
    };
    QList<Seen> seen;
    std::function<void(const Seen &)> onRequest;
    // How much later each answer goes out (none: at once), e.g. per video for answers out of order.
    std::function<std::chrono::milliseconds(const FakeRequest &)> delayOf;

    // Signature check of a raw query against a mixin key: "" ok, else why not.
    static QString checkSignature(const QString &rawQuery, const QString &mixinKey, qint64 nowSeconds);

private:
    enum class Site { WWW, Space, Media, None };
    using Handler = std::function<FakeReply(const FakeRequest &)>;
    void route(FakeService &host, const QString &hostName, const QString &path, Site headers, bool signedRoute, Handler handler);
    FakeReply faulted(const QString &route, const nlohmann::ordered_json &data, qint64 code = 0) const;
    FakeReply mediaReply(const FakeRequest &r, const QString &file) const;
    const FakeBiliVideo *video(const QString &bvid) const;
    nlohmann::ordered_json viewData(const FakeBiliVideo &v) const;
    QString coverAddress() const;

    FakeService m_api, m_www, m_space, m_media;
    QHash<QString, FakeBiliFault> m_faults;
    QString m_mediaFolder;
};
