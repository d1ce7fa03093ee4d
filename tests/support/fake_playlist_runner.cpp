// Serves a seeded playlist, lyric, account and WebDAV-connection service on 127.0.0.1, to run
// the program against them:
//
//   fake_playlist_runner [port] [--cloud-throttle=<bytes per second>] [--cloud-seed=<file>]...
//                        [--version=CODE[:important|:necessary]] [--notice=ID:TITLE]
//                        [--large-lyric=BYTES]...
//   fake_playlist_runner --help          (prints the usage and stops)
//   TESSELO_SERVICE_URL=http://127.0.0.1:<port>/ TESSELO_WEBDAV_KEY_FILE=<key> build/bin/tesselo
//
// It prints "webdav key <path>" (the RSA key that deciphers the connections' credentials, for
// TESSELO_WEBDAV_KEY_FILE), "listening http://127.0.0.1:<port>" and "cloud storage
// http://127.0.0.1:<port>" once ready, then one line per request it gets (method, route and
// query, passwords and signatures masked, tokens never), until it is stopped (SIGTERM, Ctrl-C):
// it then removes the key and the cloud's storage. An argument it does not know is refused (exit
// status 2) before it serves or makes anything.
//
// The music cloud (FakeCloud) answers every user below; its object storage keeps files in a
// temporary folder. --cloud-throttle slows the storage down (an upload then lasts seconds);
// each --cloud-seed puts a file into user 7's cloud, named as the file without its extension.
//
// --version makes CODE the latest version of this system (the running one is 800), important or
// required when told; --notice makes ID (titled TITLE) the maker's latest notice. The download
// list always offers four builds whose links lead back to this server. Two runners on two ports
// stand for two servers (the service-address page switches between them).
//
// Each --large-lyric adds a public lyric of user 7, "长歌词 1", "长歌词 2" …, whose text is BYTES
// of JSON or a little more, in short lines a quarter of a second apart ("第1行" …); its answer
// is about a fifth longer (the text goes as a JSON string). The runner prints
// "large lyric <lrcid> <lines>" for each before it listens.
//
// Seeded: user 7 "tester" (token "runner-token") with favourites of two songs, two playlists of
// their own ("我的歌单 A" with three songs, "我的歌单 B" empty) and a starred playlist of user 8
// "other" (token "other-token"), "别人的歌单" with two songs. User 8 also has "受保护的歌单"
// (access 100, password "abcd", two songs) and "私密的歌单" (access 0, private), which the
// playlist search finds by "歌单". Lyrics: user 7 made "A 1" and "晴天" (lines at 1, 5 and 9 s,
// with a translation), user 8 made "C 1"; the recommendation finds a lyric by its name in the
// song's name, so the songs "A 1" and "C 1" get one.
//
// The accounts answer too: tester signs in with the password "tester.pass1" (e-mail
// tester@example.com), other with "other.pass1" (no e-mail bound); the QQ token "runner-qq"
// passes the QQ check. E-mail codes are not mailed: the runner prints each one it makes.
// Every token the account service gives out opens the playlists of its user. The plugin list
// offers the Bilibili, music-cloud and WebDAV plugins (the built-in records).
#include "FakeCloud.h"
#include "FakeCos.h"
#include "FakeLyricService.h"
#include "FakePlaylistService.h"
#include "FakeUserService.h"
#include "FakeVersions.h"
#include "FakeWebdavService.h"
#include "MyPluginsEntity.h"
#include "RunnerStop.h"
#include "SongEntity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr char usage[] =
    "usage: fake_playlist_runner [port] [--cloud-throttle=<bytes per second>] [--cloud-seed=<file>]...\n"
    "                            [--version=CODE[:important|:necessary]] [--notice=ID:TITLE]\n"
    "                            [--large-lyric=BYTES]...\n"
    "Serves the seeded playlist, lyric, account, WebDAV-connection and music-cloud services on\n"
    "127.0.0.1 (port 0 or none: the system picks one) until it is stopped (SIGTERM, Ctrl-C).\n"
    "  port                     the port to listen on\n"
    "  --cloud-throttle=N       the cloud storage sends and takes at most N bytes a second\n"
    "  --cloud-seed=FILE        puts FILE into user 7's cloud (repeatable)\n"
    "  --version=CODE[:important|:necessary]\n"
    "                           CODE is the latest version (the running one is 800)\n"
    "  --notice=ID:TITLE        the maker's latest notice\n"
    "  --large-lyric=BYTES      a public lyric of user 7 whose text is BYTES of JSON in short\n"
    "                           lines (repeatable); prints \"large lyric <lrcid> <lines>\"\n"
    "  --help                   prints this and stops\n"
    "Users: 7 \"tester\" (token runner-token, password tester.pass1, tester@example.com),\n"
    "8 \"other\" (token other-token, password other.pass1, no e-mail). E-mail codes are printed as\n"
    "\"code for <address>: <code>\".\n"
    "Run the program against it with\n"
    "  TESSELO_SERVICE_URL=http://127.0.0.1:<port>/ TESSELO_WEBDAV_KEY_FILE=<key> build/bin/tesselo\n";

nlohmann::ordered_json songs(const QString &prefix, int n, quint16 port)
{
    QList<SongEntity_c> list;
    for (int i = 1; i <= n; ++i) {
        SongAudioSrc_c src(QStringLiteral("http://127.0.0.1:%1/media/%2-%3.mp3").arg(port).arg(prefix).arg(i));
        src.info.type = MySrcType_e::UrlLink;
        SongEntity_c song{.sid = i, .name = QStringLiteral("%1 %2").arg(prefix).arg(i), .artist = QStringLiteral("歌手"), .type = 200};
        song.info.name = song.name;
        song.info.artist = song.artist;
        song.audio = {src};
        list << song;
    }
    return nlohmann::ordered_json::parse(SongEntity_c::listToUtf8(list));
}

// What is new on the service: the latest version and notice the options ask for, and the builds
// offered for download.
void seedVersions(FakeVersions &versions, const QStringList &args, quint16 port)
{
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--version="))) {
            const QStringList parts = arg.mid(10).split(u':');
            const qint64 code = parts.value(0).toLongLong();
            const std::string text = QStringLiteral("0.%1.%2").arg(code / 100).arg(code % 100).toStdString();
            const bool important = parts.contains(QStringLiteral("important"));
            const bool necessary = parts.contains(QStringLiteral("necessary"));
            versions.last = FakeReply::envelope(2000, FakeVersions::record(code, text, important ? 100 : 200, 200));
            versions.lowest = FakeReply::envelope(2000, FakeVersions::record(necessary ? code : 800, text, 200, necessary ? 100 : 200));
            versions.log = FakeReply::envelope(2000, nlohmann::ordered_json::array(
                {FakeVersions::record(code, text, important ? 100 : 200, 200, 1700000000, "- 新的播放页面\n- 修复了若干问题")}));
        } else if (arg.startsWith(QLatin1String("--notice="))) {
            const QString value = arg.mid(9);
            versions.notice = FakeReply::envelope(2000, FakeVersions::noticeRecord(
                value.section(u':', 0, 0).toLongLong(), value.section(u':', 1).toStdString(),
                "服务将在本周六凌晨维护两小时。\n\n- 维护期间歌单同步暂停", 1700000000));
        }
    }
    const std::string base = QStringLiteral("http://127.0.0.1:%1/download/").arg(port).toStdString();
    versions.downloads = FakeReply::envelope(2000, nlohmann::ordered_json::array({
        FakeVersions::build("windows", "Main", "Tesselo 0.8.0", base + "windows.zip"),
        FakeVersions::build("android", "QRB7", "Tesselo 0.8.0", base + "android-all.apk", {{"all", "支持绝大多数平台", base + "android-all.apk"}}),
        FakeVersions::build("linux", "Main", "Tesselo 0.8.0", base + "linux.tar.gz"),
        FakeVersions::build("android", "Main", "Tesselo 0.8.0", base + "android.apk",
                            {{"arm64", "支持绝大多数设备", base + "arm64.apk"}, {"x86_64", "一般用于模拟器和一些旧平板", base + "x64.apk"},
                             {"arm32", "一般用于一些旧手机", base + "arm32.apk"}})}));
}

// The lines of a lyric whose text is at least `bytes` of JSON: "第1行" at 0.25 s, "第2行" at 0.5 s …
QList<std::pair<double, QString>> manyLines(qint64 bytes)
{
    QList<std::pair<double, QString>> lines;
    // Each line's JSON and the comma after it; the frame around the list is a few dozen bytes.
    for (qint64 size = 40; size < bytes;) {
        const double time = 0.25 * double(lines.size() + 1);
        const QString content = QStringLiteral("第%1行").arg(lines.size() + 1);
        size += qint64(FakeLyricService::textOf({{time, content}})["lrc"][0].dump().size()) + 1;
        lines.append({time, content});
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    bool portOk = true;
    const quint16 port = args.isEmpty() || args.constFirst().startsWith(u'-') ? 0 : args.takeFirst().toUShort(&portOk);
    static const QStringList known{QStringLiteral("--cloud-throttle="), QStringLiteral("--cloud-seed="), QStringLiteral("--version="),
                                   QStringLiteral("--notice="), QStringLiteral("--large-lyric=")};
    const auto isKnown = [](const QString &arg) {
        return std::any_of(known.cbegin(), known.cend(), [&arg](const QString &option) { return arg.startsWith(option); });
    };
    // A mistyped option or port is a mistake to report, not something to serve without.
    if (!portOk || !std::all_of(args.cbegin(), args.cend(), isKnown)) {
        std::fprintf(stderr, "fake_playlist_runner: unknown arguments: %s\n%s", qPrintable(app.arguments().mid(1).join(u' ')), usage);
        return 2;
    }
    if (!quitOnStopSignals())
        return 1;
    qint64 throttle = 0;
    QStringList seeds;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--cloud-throttle=")))
            throttle = arg.section(u'=', 1).toLongLong();
        else if (arg.startsWith(QLatin1String("--cloud-seed=")))
            seeds << arg.section(u'=', 1);
    }
    FakeService service(nullptr, port);
    FakePlaylistService model(&service);
    FakeVersions versions(service);
    seedVersions(versions, args, service.port());
    FakeCos cos(service);
    FakeCloud cloud(&service);
    cloud.tokenUid = [&model](const QString &token) { return model.tokens.value(token, -1); };
    cloud.storage().throttleBytesPerSecond = throttle;

    const qint64 favory = model.addUser(QStringLiteral("runner-token"), 7, QStringLiteral("tester")).favory;
    model.addUser(QStringLiteral("other-token"), 8, QStringLiteral("other"));
    model.lists[favory].songs = songs(QStringLiteral("喜欢"), 2, service.port());
    model.addList(7, QStringLiteral("我的歌单 A"), songs(QStringLiteral("A"), 3, service.port()));
    model.addList(7, QStringLiteral("我的歌单 B"));
    const qint64 other = model.addList(8, QStringLiteral("别人的歌单"), songs(QStringLiteral("C"), 2, service.port()));
    model.users[7].starred << other;
    const qint64 guarded = model.addList(8, QStringLiteral("受保护的歌单"), songs(QStringLiteral("P"), 2, service.port()));
    model.lists[guarded].access = 100;
    model.lists[guarded].passwd = QStringLiteral("abcd");
    const qint64 closed = model.addList(8, QStringLiteral("私密的歌单"), songs(QStringLiteral("S"), 1, service.port()));
    model.lists[closed].access = 0;

    FakeLyricService lyrics(&service, [&model](const QString &token) {
        const FakePlaylistService::User *user = model.userByToken(token);
        return user ? user->uid : qint64(-1);
    });
    lyrics.addLyric(7, QStringLiteral("A 1"), QStringLiteral("歌手"),
                    {{1, QStringLiteral("第一行")}, {5, QStringLiteral("第二行")}, {9, QStringLiteral("第三行")}});
    lyrics.addLyric(7, QStringLiteral("晴天"), QStringLiteral("周杰伦"),
                    {{1, QStringLiteral("故事的小黄花")}, {1, QStringLiteral("The little yellow flower of the story")},
                     {5, QStringLiteral("从出生那年就飘着")}, {5, QStringLiteral("has floated since the year I was born")}});
    lyrics.addLyric(8, QStringLiteral("C 1"), QStringLiteral("歌手"), {{2, QStringLiteral("别人的歌词")}});
    int large = 0;
    for (const QString &arg : args) {
        if (!arg.startsWith(QLatin1String("--large-lyric=")))
            continue;
        const QList<std::pair<double, QString>> lines = manyLines(arg.section(u'=', 1).toLongLong());
        const qint64 id = lyrics.addLyric(7, QStringLiteral("长歌词 %1").arg(++large), QStringLiteral("歌手"), lines);
        std::printf("large lyric %lld %lld\n", static_cast<long long>(id), static_cast<long long>(lines.size()));
    }

    // The accounts (their routes win where both fakes answer one).
    FakeUserService accounts(&service);
    accounts.addUser(7, QStringLiteral("tester"), QStringLiteral("tester.pass1"), QStringLiteral("tester@example.com"));
    accounts.addUser(8, QStringLiteral("other"), QStringLiteral("other.pass1"));
    accounts.qqTokens << QStringLiteral("runner-qq");
    accounts.tokens.insert(QStringLiteral("runner-token"), 7);
    accounts.tokens.insert(QStringLiteral("other-token"), 8);
    accounts.onToken = [&model](const QString &token, qint64 uid) {
        if (model.users.contains(uid))
            model.tokens.insert(token, uid);
        else
            model.addUser(token, uid, QString());
    };

    // The WebDAV connections of the same users (none at first: they are added through the program).
    FakeWebdavService webdav(&service, [&model](const QString &token) -> std::optional<qint64> {
        if (const auto *user = model.userByToken(token))
            return user->uid;
        return std::nullopt;
    });

    service.on("GET", "/api/plugins/get/pluginList", [&model](const FakeRequest &r) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &tag : r.query.allQueryItemValues(QStringLiteral("tag")))
            if (const std::optional<MyPluginItem_c> item = myPluginBaseInit(tag.toLongLong(), false))
                list.push_back(item->toJson());
        if (model.onRequest)
            model.onRequest(r);
        return FakeReply::envelope(2000, list);
    });
    // Every request, the passwords masked and the sign-in token only named.
    const auto print = [](const FakeRequest &r) {
        QUrlQuery query = r.query;
        for (const char *secret : {"passwd", "qq_token"}) {
            const QString key = QString::fromLatin1(secret);
            if (query.hasQueryItem(key)) {
                query.removeAllQueryItems(key);
                query.addQueryItem(key, QStringLiteral("***"));
            }
        }
        std::printf("%s %s %s%s\n", r.method.constData(), qPrintable(r.route), qPrintable(query.toString(QUrl::FullyDecoded)),
                    r.hasHeader("JwtUser") ? " [JwtUser]" : "");
        std::fflush(stdout);
    };
    model.onRequest = print;
    lyrics.onRequest = print;
    accounts.onRequest = [&accounts, print](const FakeRequest &r) {
        print(r);
        // Decoded as the service reads it ("other%40example.com" is other@example.com).
        const QString email = r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
        if (r.route.endsWith(QStringLiteral("_emailcode")) && !email.isEmpty())
            QMetaObject::invokeMethod(&accounts, [&accounts, email] {
                std::printf("code for %s: %s\n", qPrintable(email), qPrintable(accounts.emailCodes.value(email)));
                std::fflush(stdout);
            }, Qt::QueuedConnection);
    };
    webdav.onRequest = print;
    std::printf("webdav key %s\n", qPrintable(webdav.keyFile()));
    cloud.onRequest = print;
    cloud.storage().onLog = [](const QString &line) {
        std::printf("storage %s\n", qPrintable(line));
        std::fflush(stdout);
    };
    for (const QString &seed : seeds) {
        if (!cloud.userByToken(QStringLiteral("runner-token")) || cloud.seedFile(7, seed, QFileInfo(seed).completeBaseName(), QStringLiteral("歌手")).isEmpty())
            std::printf("cannot seed %s\n", qPrintable(seed));
    }
    versions.onRequest = print;
    // The program asks first whether the service works.
    service.on("GET", "/api/global/available", [print](const FakeRequest &r) {
        print(r);
        return FakeReply::envelope(2000, 200);
    });
    std::printf("listening %s\n", qPrintable(service.base()));
    std::printf("cloud storage %s\n", qPrintable(cloud.storage().base()));
    std::fflush(stdout);
    return app.exec();
}
