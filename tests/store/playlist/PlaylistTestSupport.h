#pragma once

// The user's playlists as the program runs them: a real database in the test's documents
// folder, the settings, user and playlist stores, and the stateful fake playlist service on
// 127.0.0.1, which the service client is pointed at. Every toast shown (the client's and the
// stores') is recorded.
//
// Seeded service: user 7 "tester" (token "t7") and user 8 "other" (token "t8"); ids
//   1000001 favourites of 7 (songs "f1", "f2")   1000002 favourites of 8
//   1000003 "A" of 7 (songs "a1")                1000004 "B" of 7
//   1000005 "C" of 8 (songs "c1"), starred by 7
#include "DataBaseStore.h"
#include "DbTestSupport.h"
#include "FakePlaylistService.h"
#include "GlobalStore.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyUrl_e.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "UserStore.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace pl {

constexpr qint64 favory7 = 1000001;
constexpr qint64 favory8 = 1000002;
constexpr qint64 listA = 1000003;
constexpr qint64 listB = 1000004;
constexpr qint64 listC = 1000005;

inline SongAudioSrc_c linkSource(const QString &name)
{
    SongAudioSrc_c s(QStringLiteral("http://127.0.0.1:9/") + name + QStringLiteral(".mp3"));
    s.info.type = MySrcType_e::UrlLink;
    return s;
}

inline SongEntity_c song(const QString &name)
{
    SongEntity_c s{.sid = 1, .name = name, .artist = QStringLiteral("a"), .type = 200};
    s.audio = {linkSource(name)};
    return s;
}

inline nlohmann::ordered_json songsJson(const QStringList &names)
{
    QList<SongEntity_c> songs;
    for (const QString &n : names)
        songs << song(n);
    return nlohmann::ordered_json::parse(SongEntity_c::listToUtf8(songs));
}

inline QStringList names(const QList<PlaylistEntity_c> &lists)
{
    QStringList out;
    for (const PlaylistEntity_c &p : lists)
        out << p.name;
    return out;
}

inline QStringList names(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

inline QList<qint64> pids(const QList<PlaylistEntity_c> &lists)
{
    QList<qint64> out;
    for (const PlaylistEntity_c &p : lists)
        out << p.pid;
    return out;
}

} // namespace pl

class PlaylistRun {
public:
    std::unique_ptr<FakeService> svc;
    std::unique_ptr<FakePlaylistService> model;
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<SettingStore> setting;
    std::unique_ptr<UserStore> user;
    std::unique_ptr<PlaylistStore> queue;
    QStringList toasts;

    ~PlaylistRun() { close(); }

    // A fresh service and stores over the database left by the last run (wipe() first for a
    // first start). With `signedIn`, user 7 is signed in before the playlist store exists, so
    // that no load starts on its own.
    void open(bool signedIn = true)
    {
        close();
        toasts.clear();
        svc = std::make_unique<FakeService>();
        model = std::make_unique<FakePlaylistService>(svc.get());
        seed();
        pointAtService();
        MyNet_c::serviceOptions = {3000ms, 3000ms, 3000ms, 3};
        MyNet_c::to()->setToastHook(&MyPopup::showSWinToast);
        m_toasts = QObject::connect(MyPopup::instance(), &MyPopup::changed, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                toasts << MyPopup::instance()->text();
        });
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        setting = std::make_unique<SettingStore>();
        MyStoreRegistry::put<SettingStore>(setting.get());
        user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(user.get());
        if (signedIn)
            signInQuietly(7, QStringLiteral("t7"));
        queue = std::make_unique<PlaylistStore>();
        MyStoreRegistry::put<PlaylistStore>(queue.get());
    }
    // letWritesLand false: the program's quit, with writes nobody waits for still under way.
    void close(bool letWritesLand = true)
    {
        if (!db)
            return;
        if (letWritesLand)
            settle(100);   // writes started without waiting land first
        QObject::disconnect(m_toasts);
        db->onClose();
        MyStoreRegistry::reset();
        queue.reset();
        user.reset();
        setting.reset();
        db.reset();
        model.reset();
        svc.reset();
        MyNet_c::to()->signOut_todo();
    }
    static void wipe()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database"))
            .removeRecursively();
    }
    void seed()
    {
        model->addUser(QStringLiteral("t7"), 7, QStringLiteral("tester"));
        model->addUser(QStringLiteral("t8"), 8, QStringLiteral("other"));
        model->lists[pl::favory7].songs = pl::songsJson({QStringLiteral("f1"), QStringLiteral("f2")});
        model->addList(7, QStringLiteral("A"), pl::songsJson({QStringLiteral("a1")}));
        model->addList(7, QStringLiteral("B"));
        model->addList(8, QStringLiteral("C"), pl::songsJson({QStringLiteral("c1")}));
        model->users[7].starred << pl::listC;
    }
    void pointAtService()
    {
        MyUrl_e::myUrl_prefix = svc->base() + u'/';
        MyUrl_e::myUrl_referer = svc->base() + u'/';
        MyUrl_e::myUrl_origin = svc->base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc->port());
    }
    // Signed in as that user; before the playlist store exists, without its sign-in steps. The
    // sign-in's own request (the user's information) is not counted among the service's routes.
    void signInQuietly(qint64 uid, const QString &token)
    {
        user->setUser(uid, uid == 7 ? QStringLiteral("tester") : QStringLiteral("other"));
        dbWait(user->signIn_todo(token));
        model->clearRequests();
    }

    PlaylistUserLists &lists() const { return *queue->userLists(); }
    PlaylistFavory &favory() const { return *queue->favory(); }
    PlaylistLocalLists &local() const { return *queue->localLists(); }

    std::optional<QString> stored(qint64 id) const { return dbWait(db->singletion->getValues(QList<qint64>{id})).value(0); }
    void store(qint64 id, const QString &value) const { dbWait(db->singletion->setValue(id, value)); }
    std::optional<SingletionEntityDB> settingRow(qint64 id) const
    {
        return dbWait(db->singletion->gets(QList<qint64>{id})).value(0);
    }
    std::optional<PlaylistEntityDB> playlistRow(qint64 pid) const
    {
        return dbWait(db->playlist->gets(QList<qint64>{pid})).value(0);
    }
    std::optional<SongEntityDB> songRow(qint64 pid) const { return dbWait(db->song->gets(QList<qint64>{pid})).value(0); }
    // A service playlist's record as the cache holds it.
    void storePlaylist(const PlaylistEntity_c &p) const { dbWait(db->playlist->sets(PlaylistEntityDB::fromCreate(p, p.pid))); }
    void storeSongs(qint64 pid, const QStringList &songNames) const
    {
        QList<SongEntity_c> songs;
        for (const QString &n : songNames)
            songs << pl::song(n);
        dbWait(db->song->sets(SongEntityDB::fromCreate(songs, pid)));
    }
    // A service playlist record as the client reads it.
    static PlaylistEntity_c record(qint64 pid, qint64 uid, const QString &name)
    {
        PlaylistEntity_c p;
        p.pid = pid;
        p.uid = uid;
        p.name = name;
        p.state = 200;
        p.access = 200;
        p.type = 1;
        return p;
    }
    // A cache that differs from the service: created [A] named "cached A", starred [C] named
    // "cached C", the favourites with one song "cached f".
    void seedCache() const
    {
        store(PlaylistUserLists::kIdCreatedPids, QStringLiteral("[%1]").arg(pl::listA));
        store(PlaylistUserLists::kIdCreatedInfos,
              QStringLiteral("[%1]").arg(record(pl::listA, 7, QStringLiteral("cached A")).toJsonStr_noSong()));
        store(PlaylistUserLists::kIdStarPids, QStringLiteral("[%1]").arg(pl::listC));
        store(PlaylistUserLists::kIdFavoryPid, QString::number(pl::favory7));
        storePlaylist(record(pl::listC, 8, QStringLiteral("cached C")));
        storePlaylist(record(pl::favory7, 7, QStringLiteral("cached favourites")));
        storeSongs(pl::favory7, {QStringLiteral("cached f")});
        storeSongs(pl::listA, {QStringLiteral("cached a")});
    }
    // Lets started tasks, queued writes and answers run.
    static void settle(int ms = 50) { QTest::qWait(ms); }

private:
    QMetaObject::Connection m_toasts;
};
