// Serves a seeded playlist service on 127.0.0.1, to run the program against it:
//
//   fake_playlist_runner [port] [--cloud-throttle=<bytes per second>] [--cloud-seed=<file>]...
//   TESSELO_SERVICE_URL=http://127.0.0.1:<port>/ build/bin/tesselo
//
// It prints "listening http://127.0.0.1:<port>" and "cloud storage http://127.0.0.1:<port>" once
// ready, then one line per request it gets (method, route and query, passwords and signatures
// masked, tokens never), until it is stopped.
//
// The music cloud (FakeCloud) answers every user above; its object storage keeps files in a
// temporary folder. --cloud-throttle slows the storage down (an upload then lasts seconds);
// each --cloud-seed puts a file into user 7's cloud, named as the file without its extension.
//
// Seeded: user 7 "tester" (token "runner-token") with favourites of two songs, two playlists of
// their own ("我的歌单 A" with three songs, "我的歌单 B" empty) and a starred playlist of user 8
// "other" (token "other-token"), "别人的歌单" with two songs.
#include "FakeCloud.h"
#include "FakeCos.h"
#include "FakePlaylistService.h"
#include "SongEntity.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    quint16 port = 0;
    qint64 throttle = 0;
    QStringList seeds;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--cloud-throttle=")))
            throttle = arg.section(u'=', 1).toLongLong();
        else if (arg.startsWith(QLatin1String("--cloud-seed=")))
            seeds << arg.section(u'=', 1);
        else
            port = quint16(arg.toUShort());
    }
    FakeService service(nullptr, port);
    FakePlaylistService model(&service);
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

    // The program asks first whether the service works.
    service.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
    auto print = [](const FakeRequest &r) {
        QUrlQuery query = r.query;
        if (query.hasQueryItem(QStringLiteral("passwd"))) {
            query.removeAllQueryItems(QStringLiteral("passwd"));
            query.addQueryItem(QStringLiteral("passwd"), QStringLiteral("***"));
        }
        std::printf("%s %s %s\n", r.method.constData(), qPrintable(r.route), qPrintable(query.toString(QUrl::FullyDecoded)));
        std::fflush(stdout);
    };
    model.onRequest = print;
    cloud.onRequest = print;
    cloud.storage().onLog = [](const QString &line) {
        std::printf("storage %s\n", qPrintable(line));
        std::fflush(stdout);
    };
    for (const QString &seed : seeds) {
        if (!cloud.userByToken(QStringLiteral("runner-token")) || cloud.seedFile(7, seed, QFileInfo(seed).completeBaseName(), QStringLiteral("歌手")).isEmpty())
            std::printf("cannot seed %s\n", qPrintable(seed));
    }
    std::printf("listening %s\n", qPrintable(service.base()));
    std::printf("cloud storage %s\n", qPrintable(cloud.storage().base()));
    std::fflush(stdout);
    return app.exec();
}
