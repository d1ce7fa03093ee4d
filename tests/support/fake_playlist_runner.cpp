// Serves a seeded playlist service on 127.0.0.1, to run the program against it:
//
//   fake_playlist_runner [port] [--version=CODE[:important|:necessary]] [--notice=ID:TITLE]
//   TESSELO_SERVICE_URL=http://127.0.0.1:<port>/ build/bin/tesselo
//
// --version makes CODE the latest version of this system (the running one is 800), important or
// required when told; --notice makes ID (titled TITLE) the maker's latest notice. The download
// list always offers four builds whose links lead back to this server. Two runners on two ports
// stand for two servers (the service-address page switches between them).
//
// It prints "listening http://127.0.0.1:<port>" once ready, then one line per request it gets
// (method, route and query, passwords masked), until it is stopped.
//
// Seeded: user 7 "tester" (token "runner-token") with favourites of two songs, two playlists of
// their own ("我的歌单 A" with three songs, "我的歌单 B" empty) and a starred playlist of user 8
// "other" (token "other-token"), "别人的歌单" with two songs.
#include "FakePlaylistService.h"
#include "FakeVersions.h"
#include "SongEntity.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString portArg = args.isEmpty() || args.constFirst().startsWith(QLatin1String("--")) ? QString() : args.takeFirst();
    const quint16 port = portArg.toUShort();
    FakeService service(nullptr, port);
    FakePlaylistService model(&service);
    FakeVersions versions(service);
    seedVersions(versions, args, service.port());

    const qint64 favory = model.addUser(QStringLiteral("runner-token"), 7, QStringLiteral("tester")).favory;
    model.addUser(QStringLiteral("other-token"), 8, QStringLiteral("other"));
    model.lists[favory].songs = songs(QStringLiteral("喜欢"), 2, service.port());
    model.addList(7, QStringLiteral("我的歌单 A"), songs(QStringLiteral("A"), 3, service.port()));
    model.addList(7, QStringLiteral("我的歌单 B"));
    const qint64 other = model.addList(8, QStringLiteral("别人的歌单"), songs(QStringLiteral("C"), 2, service.port()));
    model.users[7].starred << other;

    // Every request, the passwords masked and the sign-in token only named.
    const auto print = [](const FakeRequest &r) {
        QUrlQuery query = r.query;
        if (query.hasQueryItem(QStringLiteral("passwd"))) {
            query.removeAllQueryItems(QStringLiteral("passwd"));
            query.addQueryItem(QStringLiteral("passwd"), QStringLiteral("***"));
        }
        std::printf("%s %s %s%s\n", r.method.constData(), qPrintable(r.route), qPrintable(query.toString(QUrl::FullyDecoded)),
                    r.hasHeader("JwtUser") ? " [JwtUser]" : "");
        std::fflush(stdout);
    };
    model.onRequest = print;
    versions.onRequest = print;
    // The program asks first whether the service works.
    service.on("GET", "/api/global/available", [print](const FakeRequest &r) {
        print(r);
        return FakeReply::envelope(2000, 200);
    });
    std::printf("listening %s\n", qPrintable(service.base()));
    std::fflush(stdout);
    return app.exec();
}
