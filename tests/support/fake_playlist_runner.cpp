// Serves a seeded playlist service and the WebDAV-connection service on 127.0.0.1, to run the
// program against them:
//
//   fake_playlist_runner [port]
//   TESSELO_SERVICE_URL=http://127.0.0.1:<port>/ TESSELO_WEBDAV_KEY_FILE=<key> build/bin/tesselo
//
// It prints "webdav key <path>" (the RSA key that deciphers the connections' credentials, for
// TESSELO_WEBDAV_KEY_FILE) and "listening http://127.0.0.1:<port>" once ready, then one line per
// request it gets (method, route and query, passwords masked), until it is stopped.
//
// Seeded: user 7 "tester" (token "runner-token") with favourites of two songs, two playlists of
// their own ("我的歌单 A" with three songs, "我的歌单 B" empty) and a starred playlist of user 8
// "other" (token "other-token"), "别人的歌单" with two songs.
#include "FakePlaylistService.h"
#include "FakeWebdavService.h"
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUShort()) : 0;
    FakeService service(nullptr, port);
    FakePlaylistService model(&service);

    const qint64 favory = model.addUser(QStringLiteral("runner-token"), 7, QStringLiteral("tester")).favory;
    model.addUser(QStringLiteral("other-token"), 8, QStringLiteral("other"));
    model.lists[favory].songs = songs(QStringLiteral("喜欢"), 2, service.port());
    model.addList(7, QStringLiteral("我的歌单 A"), songs(QStringLiteral("A"), 3, service.port()));
    model.addList(7, QStringLiteral("我的歌单 B"));
    const qint64 other = model.addList(8, QStringLiteral("别人的歌单"), songs(QStringLiteral("C"), 2, service.port()));
    model.users[7].starred << other;

    // The WebDAV connections of the same users (none at first: they are added through the program).
    FakeWebdavService webdav(&service, [&model](const QString &token) -> std::optional<qint64> {
        if (const auto *user = model.userByToken(token))
            return user->uid;
        return std::nullopt;
    });

    // The program asks first whether the service works.
    service.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
    const auto print = [](const FakeRequest &r) {
        QUrlQuery query = r.query;
        if (query.hasQueryItem(QStringLiteral("passwd"))) {
            query.removeAllQueryItems(QStringLiteral("passwd"));
            query.addQueryItem(QStringLiteral("passwd"), QStringLiteral("***"));
        }
        std::printf("%s %s %s\n", r.method.constData(), qPrintable(r.route), qPrintable(query.toString(QUrl::FullyDecoded)));
        std::fflush(stdout);
    };
    model.onRequest = print;
    webdav.onRequest = print;
    std::printf("webdav key %s\n", qPrintable(webdav.keyFile()));
    std::printf("listening %s\n", qPrintable(service.base()));
    std::fflush(stdout);
    return app.exec();
}
