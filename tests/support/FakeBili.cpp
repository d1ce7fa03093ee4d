#include "FakeBili.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

using json = nlohmann::ordered_json;

namespace {

// The published WBI table, written out here on its own so that the fake checks the client's
// signatures independently of the client's code.
const int mixinOrder[64] = {46, 47, 18, 2,  53, 8,  23, 32, 15, 50, 10, 31, 58, 3,  45, 35, 27, 43, 5,  49, 33, 9,
                            42, 19, 29, 28, 14, 39, 12, 38, 41, 13, 37, 48, 7,  16, 24, 55, 40, 61, 26, 17, 0,  1,
                            60, 51, 30, 4,  22, 25, 54, 21, 56, 59, 6,  63, 57, 62, 11, 36, 20, 34, 44, 52};

// The json library keeps text as UTF-8 std::string, so every QString goes through here on its way
// into an answer.
std::string s(const QString &t) { return t.toStdString(); }

// The outer object of the API's answers. Passing json() as data gives "data": null, which is how
// the error answers are built.
json envelope(qint64 code, const json &data)
{
    json j;
    j["code"] = code;
    j["message"] = code == 0 ? "0" : "error";
    j["ttl"] = 1;
    j["data"] = data;
    return j;
}

// Numbers written as texts, all the way down: what a reader must refuse.
json numbersAsTexts(const json &j)
{
    // dump() returns a std::string, which becomes a JSON string: {"duration": 30, "title": "a"}
    // turns into {"duration": "30", "title": "a"}.
    if (j.is_number())
        return j.dump();
    if (j.is_object()) {
        json out = json::object();
        for (auto it = j.begin(); it != j.end(); ++it)
            out[it.key()] = numbersAsTexts(it.value());
        return out;
    }
    if (j.is_array()) {
        json out = json::array();
        for (const json &v : j)
            out.push_back(numbersAsTexts(v));
        return out;
    }
    // Texts, booleans and null pass through unchanged.
    return j;
}

bool browserAgent(const FakeRequest &r) { return r.header("User-Agent").startsWith("Mozilla/5.0"); }

} // namespace

// Most handlers name their path twice, once for route() and once for faulted(). The second is the
// key into m_faults, so the two have to match or a fault set for the path has no effect.
FakeBili::FakeBili(QObject *parent)
    : QObject(parent)
{
    // Each part lasts 30 seconds. The tone frequencies all differ, so the sound alone tells which
    // part was fetched.
    const auto parts = [](std::initializer_list<std::tuple<qint64, const char16_t *, int>> list) {
        QList<FakeBiliPart> out;
        for (const auto &[cid, title, hz] : list)
            out << FakeBiliPart{cid, QString::fromUtf16(title), hz, 30};
        return out;
    };
    // The videos have three, one and two parts, which covers a single song as well as a list. The
    // part numbers (cid) are unique across videos, so a cid belongs to one video only.
    videos = {
        {QStringLiteral("BV1tH4y1a7Q3"), 1001, QStringLiteral("三段的歌曲合集"), QStringLiteral("测试UP主"), 12345, 1700000000,
         parts({{5001, u"第一段 低音", 440}, {5002, u"第二段 中音", 660}, {5003, u"第三段 高音", 880}})},
        {QStringLiteral("BV1sJ411a7Xy"), 1002, QStringLiteral("一段的歌曲"), QStringLiteral("另一位UP主"), 99, 1690000000,
         parts({{5101, u"唯一的一段", 550}})},
        {QStringLiteral("BV1dB4y1k7Zq"), 1003, QStringLiteral("两段的歌曲"), QStringLiteral("测试UP主"), 7, 1680000000,
         parts({{5201, u"上", 330}, {5202, u"下", 770}})},
    };

    // ---- www
    route(m_www, QStringLiteral("www"), QStringLiteral("/"), Site::None, false, [this](const FakeRequest &) {
        // This page does not go through faulted(), so Status500 is the only fault that works on
        // it.
        if (m_faults.value(QStringLiteral("/")) == FakeBiliFault::Status500)
            return FakeReply::text("busy", "text/plain", 500);
        FakeReply r = FakeReply::text("<html><body>bilibili</body></html>");
        // The C locale keeps day and month names English, as an HTTP date needs, whatever the
        // machine's language. The date contains a comma, so a client that splits joined Set-Cookie
        // headers at commas would cut this cookie in two.
        const QByteArray expires = QLocale::c()
                                       .toString(QDateTime::currentDateTimeUtc().addDays(30), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                       .toLatin1();
        // The two cookies travel in separate headers and state their lifetime differently, one by
        // a date and one by Max-Age. The search route below demands both, so a client has to visit
        // this page first and keep them.
        r.headers.append({"Set-Cookie", "buvid3=" + cookieBuvid.toUtf8() + "; path=/; expires=" + expires + "; domain=127.0.0.1"});
        r.headers.append({"Set-Cookie", "b_nut=" + cookieNut.toUtf8() + "; path=/; Max-Age=31536000"});
        return r;
    });
    route(m_www, QStringLiteral("www"), QStringLiteral("/audio/music-service-c/web/song/info"), Site::WWW, false,
          [this](const FakeRequest &r) {
              const qint64 sid = r.query.queryItemValue(QStringLiteral("sid")).toLongLong();
              // A missing or unreadable sid becomes 0 and ends here too, unless audioSongs has a
              // key 0. The null data with a non-zero code passes through faulted() with its code
              // kept.
              if (!audioSongs.contains(sid))
                  return faulted(QStringLiteral("/audio/music-service-c/web/song/info"), json(), 72000000);
              json d;
              d["id"] = sid;
              d["uname"] = "音频UP主";
              d["title"] = "音频歌曲";
              d["cover"] = s(coverAddress());
              d["duration"] = 30;
              d["passtime"] = 1700000000;
              return faulted(QStringLiteral("/audio/music-service-c/web/song/info"), d);
          });
    route(m_www, QStringLiteral("www"), QStringLiteral("/audio/music-service-c/web/url"), Site::WWW, false,
          [this](const FakeRequest &r) {
              const qint64 sid = r.query.queryItemValue(QStringLiteral("sid")).toLongLong();
              if (!audioSongs.contains(sid))
                  return faulted(QStringLiteral("/audio/music-service-c/web/url"), json(), 72000000);
              json d;
              d["sid"] = sid;
              d["timeout"] = 3600;
              // Taken from the file on disk, so it agrees with what the media host sends; it is 0
              // as long as makeMedia() has not written the file.
              d["size"] = QFileInfo(m_mediaFolder + QStringLiteral("/au%1.m4a").arg(sid)).size();
              // The deadline lies one hour ahead, in step with the timeout of 3600 above.
              // mediaReply() does not look at it.
              d["cdns"] = json::array({s(m_media.url(QStringLiteral("/media/au%1.m4a?deadline=%2").arg(sid).arg(QDateTime::currentSecsSinceEpoch() + 3600)))});
              return faulted(QStringLiteral("/audio/music-service-c/web/url"), d);
          });
    route(m_space, QStringLiteral("space"), QStringLiteral("/"), Site::None, false,
          [](const FakeRequest &) { return FakeReply::text("<html><body>space</body></html>"); });

    // ---- api: keys
    const auto nav = [this](const QString &path) {
        // The path is captured as the fault key, so the two nav routes can be made to fail
        // separately.
        return [this, path](const FakeRequest &) {
            json d;
            d["isLogin"] = false;
            // The keys are not given as fields of their own: they are the file names in these two
            // addresses, without folder and extension. mixinKey() reads the same two fields, so
            // changing them changes both what nav hands out and what signatures are checked
            // against.
            d["wbi_img"]["img_url"] = s(QStringLiteral("https://i0.hdslb.com/bfs/wbi/") + imgKey + QStringLiteral(".png"));
            d["wbi_img"]["sub_url"] = s(QStringLiteral("https://i0.hdslb.com/bfs/wbi/") + subKey + QStringLiteral(".png"));
            // The site answers nav with -101 (not signed in) and the keys all the same.
            return faulted(path, d, -101);
        };
    };
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/web-interface/nav"), Site::WWW, false, nav(QStringLiteral("/x/web-interface/nav")));
    route(m_api, QStringLiteral("api"), QStringLiteral("/nav"), Site::WWW, false, nav(QStringLiteral("/nav")));

    // ---- api: videos
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/web-interface/view"), Site::WWW, false, [this](const FakeRequest &r) {
        const FakeBiliVideo *v = video(r.query.queryItemValue(QStringLiteral("bvid")));
        // An unknown bvid gets -404. That includes the made-up ones in the season, upload and
        // favourites lists, unless a test adds them to videos.
        if (!v)
            return faulted(QStringLiteral("/x/web-interface/view"), json(), -404);
        return faulted(QStringLiteral("/x/web-interface/view"), viewData(*v));
    });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/web-interface/search/type"), Site::WWW, true,
          [this](const FakeRequest &r) {
              const QString cookie = QString::fromUtf8(r.header("Cookie"));
              // Both cookies must carry the values the www page set. This comes before faulted(),
              // so a request without them gets -412 even when another fault is set for the route.
              if (!cookie.contains(QStringLiteral("buvid3=") + cookieBuvid) || !cookie.contains(QStringLiteral("b_nut=") + cookieNut))
                  return FakeReply::json(envelope(-412, json()));
              // The keyword and the page asked for are not read: each search finds all the videos
              // and calls it page 1.
              json result = json::array();
              for (const FakeBiliVideo &v : std::as_const(videos)) {
                  json item;
                  item["type"] = "video";
                  item["aid"] = v.aid;
                  item["bvid"] = s(v.bvid);
                  // The first two characters are wrapped as the search hit, so the client has to
                  // strip markup to get the title back: "一段的歌曲" is sent as "<em
                  // class="keyword">一段</em>的歌曲".
                  item["title"] = s(QStringLiteral("<em class=\"keyword\">") + v.title.left(2) + QStringLiteral("</em>") + v.title.mid(2));
                  item["author"] = s(v.author);
                  item["pic"] = s(coverAddress().mid(coverAddress().indexOf(u':') + 1));   // "//host/…"
                  item["play"] = v.play;
                  int total = 0;
                  for (const FakeBiliPart &p : v.parts)
                      total += p.seconds;
                  // Search gives the length as text, unlike the other routes, which give seconds
                  // as a number. Three parts of 30 seconds make 90, sent as "1:30"; minutes are
                  // neither padded nor turned into hours, so 3700 would be "61:40".
                  item["duration"] = s(QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0')));
                  item["pubdate"] = v.pubdate;
                  result.push_back(item);
              }
              json d;
              d["page"] = 1;
              d["numResults"] = result.size();
              d["result"] = result;
              return faulted(QStringLiteral("/x/web-interface/search/type"), d);
          });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/player/pagelist"), Site::WWW, false, [this](const FakeRequest &r) {
        const FakeBiliVideo *v = video(r.query.queryItemValue(QStringLiteral("bvid")));
        if (!v)
            return faulted(QStringLiteral("/x/player/pagelist"), json(), -404);
        // Here data is the array itself, not an object around it. Pages count from 1.
        json list = json::array();
        int page = 1;
        for (const FakeBiliPart &p : v->parts) {
            json item;
            item["cid"] = p.cid;
            item["page"] = page++;
            item["part"] = s(p.title);
            item["duration"] = p.seconds;
            list.push_back(item);
        }
        return faulted(QStringLiteral("/x/player/pagelist"), list);
    });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/player/playurl"), Site::WWW, false, [this](const FakeRequest &r) {
        const FakeBiliVideo *v = video(r.query.queryItemValue(QStringLiteral("bvid")));
        const qint64 cid = r.query.queryItemValue(QStringLiteral("cid")).toLongLong();
        // Stays -1 for an unknown video, since the loop then never runs, and for a cid of some
        // other video; both get the same -404. For the first video, cid 5002 gives index 1 and so
        // the file ending in -p2.m4a.
        int index = -1;
        for (int i = 0; v && i < v->parts.size(); ++i)
            if (v->parts[i].cid == cid)
                index = i;
        if (index < 0)
            return faulted(QStringLiteral("/x/player/playurl"), json(), -404);
        const FakeBiliPart &part = v->parts[index];
        const qint64 deadline = QDateTime::currentSecsSinceEpoch() + 7200;
        QString address = partAddress(*v, index) + QStringLiteral("?deadline=%1").arg(deadline);
        // FileAddress is handled here because faulted() lets it through: the answer is well formed
        // in every other way, but its address points into the local disk instead of at the media
        // host.
        if (m_faults.value(QStringLiteral("/x/player/playurl")) == FakeBiliFault::FileAddress)
            address = QStringLiteral("file://") + m_mediaFolder + QStringLiteral("/secret.m4a");
        json audio;
        audio["id"] = 30280;
        // The address is given under both spellings, so a reader of either one finds it.
        audio["baseUrl"] = s(address);
        audio["base_url"] = s(address);
        audio["bandwidth"] = 132000;
        audio["mimeType"] = "audio/mp4";
        audio["codecs"] = "mp4a.40.2";
        json d;
        // Milliseconds here, seconds in the dash object: a part of 30 seconds gives 30000 and 30.
        d["timelength"] = part.seconds * 1000;
        d["dash"]["duration"] = part.seconds;
        d["dash"]["audio"] = json::array({audio});
        // The video list is there but empty, so the sound is all there is to pick.
        d["dash"]["video"] = json::array();
        return faulted(QStringLiteral("/x/player/playurl"), d);
    });

    // ---- api: uploaders (signed routes and the space header set)
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/space/wbi/acc/info"), Site::Space, true, [this](const FakeRequest &r) {
        json d;
        // The number asked for is echoed, while the name is the same for every uploader.
        d["mid"] = r.query.queryItemValue(QStringLiteral("mid")).toLongLong();
        d["name"] = "测试UP主";
        return faulted(QStringLiteral("/x/space/wbi/acc/info"), d);
    });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/polymer/space/seasons_series_list"), Site::Space, false,
          [this](const FakeRequest &r) {
              const int page = r.query.queryItemValue(QStringLiteral("page_num")).toInt();
              const int size = r.query.queryItemValue(QStringLiteral("page_size")).toInt();
              const qint64 mid = r.query.queryItemValue(QStringLiteral("mid")).toLongLong();
              json seasons = json::array(), series = json::array();
              const int total = upSeasons + upSeries;
              // One numbering runs over both kinds, series first, with pages counted from 1. With
              // 3 series and 4 seasons in pages of 5, page 1 holds the series and two seasons, and
              // page 2 holds items 5 and 6, both seasons.
              for (int i = (page - 1) * size; i < std::min(total, page * size); ++i) {
                  json meta;
                  meta["mid"] = mid;
                  meta["total"] = 5;
                  meta["name"] = s(QStringLiteral("合集 %1").arg(i + 1));
                  json item;
                  // The key tells the kinds apart: series_id or season_id. The number follows the
                  // shared position, so with 2 series the first season is 802, not 800.
                  if (i < upSeries) {
                      meta["series_id"] = 700 + i;
                      item["meta"] = meta;
                      series.push_back(item);
                  } else {
                      meta["season_id"] = 800 + i;
                      item["meta"] = meta;
                      seasons.push_back(item);
                  }
              }
              json d;
              d["items_lists"]["page"]["page_num"] = page;
              d["items_lists"]["page"]["page_size"] = size;
              // Counts both kinds together, so a reader paging by it has to add up the lengths of
              // both lists.
              d["items_lists"]["page"]["total"] = total;
              d["items_lists"]["seasons_list"] = seasons;
              d["items_lists"]["series_list"] = series;
              return faulted(QStringLiteral("/x/polymer/space/seasons_series_list"), d);
          });
    // Both archive routes share this body and differ only in the names of their paging parameters.
    // The names are captured as bare pointers, which holds because the callers pass string
    // literals.
    const auto archives = [this](const QString &path, const char *pageKey, const char *sizeKey) {
        return [this, path, pageKey, sizeKey](const FakeRequest &r) {
            const int page = r.query.queryItemValue(QString::fromLatin1(pageKey)).toInt();
            const int size = r.query.queryItemValue(QString::fromLatin1(sizeKey)).toInt();
            json list = json::array();
            // seasonServed limits what is sent while seasonTotal is what is announced, so the two
            // can be set to disagree. With 40 served in pages of 30, page 2 has ten items and page
            // 3 is empty, whatever the total says.
            for (int i = (page - 1) * size; i < std::min(seasonServed, page * size); ++i) {
                json item;
                item["aid"] = 3000 + i;
                // Padded to five digits, so item 7 is BV1fake00007, twelve characters like the ids
                // in videos.
                item["bvid"] = s(QStringLiteral("BV1fake%1").arg(i, 5, 10, QLatin1Char('0')));
                item["title"] = s(QStringLiteral("合集视频 %1").arg(i + 1));
                item["pic"] = s(coverAddress());
                item["duration"] = 30;
                item["ctime"] = 1700000000 + i;
                item["state"] = 0;
                list.push_back(item);
            }
            json d;
            d["page"]["page_num"] = page;
            d["page"]["page_size"] = size;
            d["page"]["total"] = seasonTotal;
            d["archives"] = list;
            return faulted(path, d);
        };
    };
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/polymer/space/seasons_archives_list"), Site::Space, true,
          archives(QStringLiteral("/x/polymer/space/seasons_archives_list"), "page_num", "page_size"));
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/series/archives"), Site::Space, true,
          archives(QStringLiteral("/x/series/archives"), "pn", "ps"));
    // Although it lists an uploader's videos, this route checks the www Referer and Origin, not
    // those of the space host.
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/space/wbi/arc/search"), Site::WWW, true, [this](const FakeRequest &r) {
        const int page = r.query.queryItemValue(QStringLiteral("pn")).toInt();
        const int size = r.query.queryItemValue(QStringLiteral("ps")).toInt();
        json vlist = json::array();
        // A page past the end gives an empty list, still with the full count.
        for (int i = (page - 1) * size; i < std::min(uploads, page * size); ++i) {
            json item;
            item["aid"] = 4000 + i;
            item["bvid"] = s(QStringLiteral("BV1upld%1").arg(i, 5, 10, QLatin1Char('0')));
            item["title"] = s(QStringLiteral("投稿 %1").arg(i + 1));
            item["author"] = "测试UP主";
            item["pic"] = s(coverAddress());
            item["created"] = 1700000000 + i;
            item["attribute"] = 0;
            vlist.push_back(item);
        }
        json d;
        d["list"]["vlist"] = vlist;
        d["page"]["pn"] = page;
        d["page"]["ps"] = size;
        d["page"]["count"] = uploads;
        return faulted(QStringLiteral("/x/space/wbi/arc/search"), d);
    });

    // ---- api: favourites
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/v3/fav/folder/created/list-all"), Site::Space, false,
          [this](const FakeRequest &) {
              json list = json::array();
              for (int i = 0; i < 2; ++i) {
                  json f;
                  f["id"] = 900 + i;
                  // Both folders announce the same favMediaCount that the info and list routes
                  // use, so the three agree.
                  f["media_count"] = favMediaCount;
                  f["title"] = s(QStringLiteral("收藏夹 %1").arg(i + 1));
                  list.push_back(f);
              }
              json d;
              d["count"] = 2;
              d["list"] = list;
              return faulted(QStringLiteral("/x/v3/fav/folder/created/list-all"), d);
          });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/v3/fav/folder/info"), Site::WWW, false, [this](const FakeRequest &r) {
        json d;
        d["id"] = r.query.queryItemValue(QStringLiteral("media_id")).toLongLong();
        d["media_count"] = favMediaCount;
        d["title"] = "收藏夹";
        d["intro"] = "简介";
        return faulted(QStringLiteral("/x/v3/fav/folder/info"), d);
    });
    route(m_api, QStringLiteral("api"), QStringLiteral("/x/v3/fav/resource/list"), Site::WWW, false, [this](const FakeRequest &r) {
        const int page = r.query.queryItemValue(QStringLiteral("pn")).toInt();
        // Fails single pages, where m_faults would fail the whole route, so a fetch can break off
        // after some pages have arrived.
        if (favFailingPages.contains(page))
            return FakeReply::text("busy", "text/plain", 500);
        json medias = json::array();
        // A negative favServed means everything announced is sent. Otherwise fewer can be sent
        // than media_count claims, but never more.
        const int served = favServed < 0 ? favMediaCount : std::min(favServed, favMediaCount);
        // With favRepeatAfter at 2, page 5 is answered with the content of page 2, like a server
        // that goes on repeating its last page. Zero or less turns this off.
        const int answered = favRepeatAfter > 0 ? std::min(page, favRepeatAfter) : page;
        // Pages hold 20 items; a page size in the request is not read. The overlap moves every
        // page after the first back: with favOverlap at 3, page 2 starts at 17, so items 17 to 19
        // come twice, and page 3 starts at 37. The lower bound of 0 matters when the overlap is
        // over 20.
        const int first = std::max((answered - 1) * 20 - (answered > 1 ? favOverlap : 0), 0);
        for (int i = first; i < std::min(served, first + 20); ++i) {
            json m;
            m["bvid"] = s(QStringLiteral("BV1favo%1").arg(i, 5, 10, QLatin1Char('0')));
            m["title"] = s(QStringLiteral("收藏 %1").arg(i + 1));
            m["cover"] = s(coverAddress());
            m["duration"] = 30;
            m["page"] = 1;
            // favInvalid holds positions counted from 0, so 0 marks the item titled "收藏 1".
            m["attr"] = favInvalid.contains(i) ? 9 : 0;
            m["upper"]["name"] = "收藏UP主";
            medias.push_back(m);
        }
        json d;
        d["medias"] = medias;
        // Reckoned from the page asked for and the announced count, not from what was sent. With
        // 45 announced, page 2 says true and page 3 false, even if favServed left page 2 empty or
        // a page was repeated.
        d["has_more"] = page * 20 < favMediaCount;
        return faulted(QStringLiteral("/x/v3/fav/resource/list"), d);
    });
}

// The variables hold for the whole process and for programs it starts later, so this has to run
// before the client reads them. The media host is left out because its addresses arrive inside the
// answers.
void FakeBili::exportEnvironment() const
{
    qputenv("TESSELO_BILI_API_URL", apiBase().toUtf8());
    qputenv("TESSELO_BILI_WWW_URL", wwwBase().toUtf8());
    qputenv("TESSELO_BILI_SPACE_URL", spaceBase().toUtf8());
}

// Picks characters from the two keys joined, in table order, and keeps the first 32. The table's
// indexes reach 63, so the keys need 64 characters together. With keys of 32 each, the first
// character is number 46 of the joined text, which is number 14 of subKey.
QString FakeBili::mixinKey() const
{
    const QString joined = imgKey + subKey;
    QString out;
    for (int p : mixinOrder)
        out += joined.at(p);
    return out.left(32);
}

// Returns an empty text for a valid signature and the reason otherwise; route() puts that reason
// into the seen entry. It works on the query as it was sent, because the hash covers the encoded
// text.
QString FakeBili::checkSignature(const QString &rawQuery, const QString &mixin, qint64 nowSeconds)
{
    // The signature has to be the last parameter: all that follows is compared as w_rid, so a
    // parameter behind it makes the check fail. The 7 below is the length of "&w_rid=".
    const qsizetype at = rawQuery.lastIndexOf(QStringLiteral("&w_rid="));
    if (at < 0)
        return QStringLiteral("no w_rid");
    const QString rest = rawQuery.left(at);
    const QString wrid = rawQuery.mid(at + 7);
    QStringList names;
    qint64 wts = -1;
    for (const QString &pair : rest.split(u'&')) {
        const QString name = pair.section(u'=', 0, 0);
        names << name;
        if (name == QLatin1String("wts"))
            wts = pair.section(u'=', 1).toLongLong();
    }
    // The names have to arrive sorted already; nothing is put in order for the client. The
    // comparison goes by character code, so capitals come before small letters, and a name that
    // occurs twice in a row is accepted.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != names)
        return QStringLiteral("names out of order");
    // Without wts the value is still -1; an unreadable one becomes 0 and counts as stale. The
    // clock may differ by up to 300 seconds either way.
    if (wts < 0 || std::abs(wts - nowSeconds) > 300)
        return QStringLiteral("wts missing or stale");
    // The hash covers everything before "&w_rid=" with the mixed key directly behind it. toHex()
    // writes small letters, so a w_rid in capitals is refused.
    const QByteArray md5 = QCryptographicHash::hash((rest + mixin).toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(md5) == wrid ? QString() : QStringLiteral("w_rid does not match");
}

// The checks go from the outside in: wrong headers give -403 with HTTP status 403, then a bad
// signature gives -352, and only then does the handler run. A fault set for a path therefore shows
// only to requests that pass both checks.
void FakeBili::route(FakeService &host, const QString &hostName, const QString &path, Site headers, bool signedRoute,
                     Handler handler)
{
    host.on("GET", path, [this, hostName, headers, signedRoute, handler](const FakeRequest &r) {
        // The header flag starts as true so that routes with Site::None pass. The signature text
        // stays empty on unsigned routes and on requests already refused for their headers.
        Seen entry{hostName, r, QString(), r.hasHeader("Cookie"), true};
        const QString site = headers == Site::Space ? spaceBase() : wwwBase();
        // The Referer ends in a slash and the Origin does not; both have to match exactly.
        if (headers == Site::WWW || headers == Site::Space)
            entry.headersOk = r.header("Referer") == (site + u'/').toUtf8() && r.header("Origin") == site.toUtf8()
                              && browserAgent(r);
        FakeReply reply;
        if (!entry.headersOk) {
            reply = FakeReply::json(envelope(-403, json()), 403);
        } else if (signedRoute) {
            const QString why = checkSignature(r.rawQuery, mixinKey(), QDateTime::currentSecsSinceEpoch());
            entry.sig = why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("bad (%1)").arg(why);
            reply = why.isEmpty() ? handler(r) : FakeReply::json(envelope(-352, json()));
        } else {
            reply = handler(r);
        }
        // Refused requests are recorded and reported as well, so a test can look up why one was
        // turned away.
        seen << entry;
        if (onRequest)
            onRequest(entry);
        // The delay applies to refusals too, and it is chosen from the request, so single requests
        // can be held back to arrive out of order.
        if (delayOf)
            reply = reply.after(delayOf(r));
        return reply;
    });
}

// Each handler's last step. The codes for Code352 and Code412 sit inside the JSON, while Status500
// is a real HTTP status without JSON. With WrongTypes only data is altered; the outer code stays a
// number.
FakeReply FakeBili::faulted(const QString &route, const json &data, qint64 code) const
{
    switch (m_faults.value(route)) {
    case FakeBiliFault::Html: return FakeReply::text("<!DOCTYPE html><html><body>验证</body></html>");
    case FakeBiliFault::DataNull: return FakeReply::json(envelope(0, json()));
    case FakeBiliFault::Code352: return FakeReply::json(envelope(-352, json()));
    case FakeBiliFault::Code412: return FakeReply::json(envelope(-412, json()));
    case FakeBiliFault::WrongTypes: return FakeReply::json(envelope(code, numbersAsTexts(data)));
    case FakeBiliFault::Status500: return FakeReply::text("busy", "text/plain", 500);
    case FakeBiliFault::FileAddress:
    case FakeBiliFault::None: break;
    }
    // A handler that has no data but left the code at 0 would look like a success, so it becomes
    // -404. Other codes, such as 72000000 for an unknown audio song, are kept.
    if (data.is_null())
        return FakeReply::json(envelope(code == 0 ? -404 : code, json()));
    return FakeReply::json(envelope(code, data));
}

// The pointer leads into videos and holds only until that list changes; the handlers use it within
// one request. The loop variable has to stay a reference, since its address is returned. The
// result is null for an unknown bvid.
const FakeBiliVideo *FakeBili::video(const QString &bvid) const
{
    for (const FakeBiliVideo &v : videos)
        if (v.bvid == bvid)
            return &v;
    return nullptr;
}

QString FakeBili::coverAddress() const { return m_media.url(QStringLiteral("/media/cover.png")); }

// The index counts from 0 and the file name from 1: index 1 of BV1tH4y1a7Q3 is
// /media/BV1tH4y1a7Q3-p2.m4a. makeMedia() builds the same name on its own, so a change to the
// pattern has to be made in both places.
QString FakeBili::partAddress(const FakeBiliVideo &video, int partIndex) const
{
    return m_media.url(QStringLiteral("/media/%1-p%2.m4a").arg(video.bvid).arg(partIndex + 1));
}

json FakeBili::viewData(const FakeBiliVideo &v) const
{
    json d;
    d["bvid"] = s(v.bvid);
    d["aid"] = v.aid;
    d["avid"] = v.aid;
    d["title"] = s(v.title);
    d["pic"] = s(coverAddress());
    d["pubdate"] = v.pubdate;
    d["owner"]["mid"] = 42;
    d["owner"]["name"] = s(v.author);
    d["play"] = v.play;
    int total = 0;
    json pages = json::array();
    int page = 1;
    for (const FakeBiliPart &p : v.parts) {
        json item;
        item["cid"] = p.cid;
        item["page"] = page++;
        item["part"] = s(p.title);
        item["duration"] = p.seconds;
        // page was already raised when the item's number was written, so 2 here means the first
        // part.
        if (page == 2)   // the first part only has a first frame; the others show the video's cover
            item["first_frame"] = s(m_media.url(QStringLiteral("/media/first-frame.png")));
        pages.push_back(item);
        total += p.seconds;
    }
    d["duration"] = total;
    d["pages"] = pages;
    // The season block is left out altogether when there are no episodes, so a reader has to cope
    // with the key being absent.
    if (v.seasonEpisodes > 0) {
        json episodes = json::array();
        for (int i = 0; i < v.seasonEpisodes; ++i) {
            json e;
            e["aid"] = 2000 + i;
            // With seasonHoldsItself the first episode carries the bvid of the video being viewed,
            // so the season contains the video it was reached from.
            e["bvid"] = s(v.seasonHoldsItself && i == 0 ? v.bvid : QStringLiteral("BV1seas%1").arg(i, 5, 10, QLatin1Char('0')));
            e["title"] = s(QStringLiteral("合集第%1集").arg(i + 1));
            e["arc"]["pic"] = s(coverAddress());
            // Length and date grow with the position, so a mixed-up order shows: episode 1 lasts
            // 60 seconds, episode 2 lasts 61.
            e["arc"]["duration"] = 60 + i;
            e["arc"]["ctime"] = 1600000000 + i;
            e["arc"]["state"] = 0;
            e["page"]["part"] = s(QStringLiteral("合集第%1集").arg(i + 1));
            e["page"]["duration"] = 60 + i;
            e["page"]["page"] = 1;
            episodes.push_back(e);
        }
        d["ugc_season"]["id"] = 777;
        d["ugc_season"]["mid"] = 42;
        d["ugc_season"]["title"] = "合集";
        d["ugc_season"]["ep_count"] = v.seasonEpisodes;
        // A single section holds all the episodes. The inner braces make an object with the key
        // "episodes", and json::array keeps it wrapped in a list.
        d["ugc_season"]["sections"] = json::array({json{{"episodes", episodes}}});
    }
    return d;
}

FakeReply FakeBili::mediaReply(const FakeRequest &r, const QString &file) const
{
    // The media host wants the www Referer and a browser's User-Agent but no Origin. This is
    // checked before the file is opened, so a bad request gets 403 even for a missing file.
    if (r.header("Referer") != (wwwBase() + u'/').toUtf8() || !browserAgent(r))
        return FakeReply::text("forbidden", "text/plain", 403);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return FakeReply::text("no such file", "text/plain", 404);
    const QByteArray all = f.readAll();
    const QByteArray contentType = file.endsWith(QLatin1String(".png")) ? "image/png" : "audio/mp4";
    // Takes one range with either end left out. No Range header, or several ranges in one, does
    // not match and gets the whole file.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(r.header("Range")).trimmed());
    FakeReply reply = FakeReply::text(all, contentType);
    reply.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    if (!m.hasMatch())
        return reply;
    // For a file of 1000 bytes, "bytes=200-" gives 200 to 999. "bytes=-100" gives from -1 and to
    // 100, where to is a count and not yet a position; the next step turns that into 900 to 999.
    qint64 from = m.captured(1).isEmpty() ? -1 : m.captured(1).toLongLong();
    qint64 to = m.captured(2).isEmpty() ? all.size() - 1 : m.captured(2).toLongLong();
    if (from < 0) {   // the last n bytes
        from = std::max<qint64>(0, all.size() - to);
        to = all.size() - 1;
    }
    // An end past the file is cut to the last byte and is no error; only a start past the end is,
    // and so is any range of an empty file.
    to = std::min<qint64>(to, all.size() - 1);
    if (from > to || from >= all.size()) {
        FakeReply bad = FakeReply::text(QByteArray(), contentType, 416);
        bad.headers.append({"Content-Range", "bytes */" + QByteArray::number(all.size())});
        return bad;
    }
    // Both ends are included, hence the + 1: 0 to 99 is 100 bytes. This is a new reply, so
    // Accept-Ranges has to be added again.
    reply = FakeReply::text(all.mid(from, to - from + 1), contentType, 206);
    reply.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    reply.headers.append({"Content-Range", QStringLiteral("bytes %1-%2/%3").arg(from).arg(to).arg(all.size()).toLatin1()});
    return reply;
}

// Binds addresses for the videos and audioSongs present at the time of the call, so entries added
// later have no file and no address. Stops with false at the first file ffmpeg cannot make; the
// ones before it are already bound.
bool FakeBili::makeMedia(const QString &folder)
{
    QDir().mkpath(folder);
    m_mediaFolder = folder;
    // Waits up to two minutes for each file. A missing ffmpeg also ends in false, since
    // waitForFinished() fails when the program never started. -nostdin keeps it from reading the
    // test's own input.
    const auto ffmpeg = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                      QStringLiteral("-y")} + args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // A file that exists is reused without a look inside, which makes later runs in the same
    // folder quick. After changing a frequency or a length, the old file has to be deleted or it
    // is served on.
    const auto tone = [&](int hz, int seconds, const QString &file) {
        return QFileInfo::exists(file)
               || ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(hz).arg(seconds),
                          QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k"), file});
    };
    // Media requests do not pass through route(): they land in seen under the host "media" with
    // the same header test that mediaReply() makes, but delayOf and m_faults do not touch them.
    const auto serve = [this](const QString &name, const QString &file) {
        const QString path = QStringLiteral("/media/") + name;
        m_media.on("GET", path, [this, file](const FakeRequest &r) {
            Seen entry{QStringLiteral("media"), r, QString(), r.hasHeader("Cookie"),
                       r.header("Referer") == (wwwBase() + u'/').toUtf8() && browserAgent(r)};
            seen << entry;
            if (onRequest)
                onRequest(entry);
            return mediaReply(r, file);
        });
    };
    for (const FakeBiliVideo &v : std::as_const(videos)) {
        for (int i = 0; i < v.parts.size(); ++i) {
            const QString name = QStringLiteral("%1-p%2.m4a").arg(v.bvid).arg(i + 1);
            if (!tone(v.parts[i].hz, v.parts[i].seconds, folder + u'/' + name))
                return false;
            serve(name, folder + u'/' + name);
        }
    }
    // The map's key is the sid and its value the tone's frequency. The 30 seconds match the
    // duration that the song info route reports.
    for (auto it = audioSongs.cbegin(); it != audioSongs.cend(); ++it) {
        const QString name = QStringLiteral("au%1.m4a").arg(it.key());
        if (!tone(it.value(), 30, folder + u'/' + name))
            return false;
        serve(name, folder + u'/' + name);
    }
    // One frame of a single colour, 320 by 200, is enough for a cover.
    const QString cover = folder + QStringLiteral("/cover.png");
    if (!QFileInfo::exists(cover)
        && !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0x3a7bd5:s=320x200"),
                    QStringLiteral("-frames:v"), QStringLiteral("1"), cover}))
        return false;
    serve(QStringLiteral("cover.png"), cover);
    // The same picture under a second path: seen tells by the path whether the client asked for
    // the first frame or the cover.
    serve(QStringLiteral("first-frame.png"), cover);
    return true;
}
