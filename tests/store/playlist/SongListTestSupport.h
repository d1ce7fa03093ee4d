#pragma once

// The song and playlist lists as the program runs them: a real database in the test's documents
// folder; the settings, audio (a scripted engine), lyric, user and playlist stores; the stateful
// fake playlist service on 127.0.0.1. The sheets, the list frame's popups, the lyric sheet and the
// download queue are fakes the tests script and read.
//
// Seeded service (PlaylistRun's): user 7 "tester" (token "t7"), user 8 "other" (token "t8");
//   1000001 favourites of 7 (f1, f2)   1000003 "A" of 7 (a1)   1000004 "B" of 7
//   1000005 "C" of 8 (c1), starred by 7
#include "ListTestSupport.h"
#include "PlaylistTestSupport.h"
#include "QueueTestSupport.h"

#include "AudioStore.h"
#include "MyDownloadQueue.h"
#include "PluginsStore.h"
#include "SongBottomSheet.h"
#include "SongSearchSheet.h"
#include "SongSelectCtrl.h"
#include "SrcStore.h"

#include <functional>

// The song sheets as a test scripts them; every toast of the sheets is recorded as
// "loading: …", "success: …" or "error: …".
class FakeSongSheets : public SongSheetUi_i {
public:
    QStringList shown;   // the sheets opened, by title
    QStringList toasts;
    std::optional<PlaylistEntity_c> pick;                  // the playlist the pick sheet answers
    std::function<void(MyObj_c<bool> &)> onPick;           // what the user does with the dedup row
    std::optional<std::pair<int, int>> sortChoice;         // (key, order) the sort sheet answers
    std::function<void(SongSearchSheet *)> onSearch;
    std::function<void(SongSelectCtrl *)> onSelect;        // the picker's steps (confirm or cancel)
    std::optional<QString> addMusicChoice;
    QList<AddMusicRow_c> addMusicRows;

    FakeSongSheets() { SongSheetUi_i::setInstance(this); }
    ~FakeSongSheets() override { SongSheetUi_i::setInstance(nullptr); }

    QCoro::Task<std::optional<PlaylistEntity_c>> pickPlaylist(QString title, std::shared_ptr<MyObj_c<bool>> dedup) override
    {
        shown << title;
        if (onPick)
            onPick(*dedup);
        co_return pick;
    }
    QCoro::Task<std::optional<std::pair<int, int>>> sortSongs(int order, int key) override
    {
        shown << QStringLiteral("排序 %1 %2").arg(order).arg(key);
        co_return sortChoice;
    }
    QCoro::Task<> searchSongs(SongSearchSheet *search) override
    {
        shown << QStringLiteral("搜索歌曲");
        if (onSearch)
            onSearch(search);
        co_return;
    }
    QCoro::Task<> selectLocalSong(SongSelectCtrl *select) override
    {
        shown << QStringLiteral("选择本地歌曲");
        if (onSelect)
            onSelect(select);
        co_return;
    }
    QCoro::Task<std::optional<QString>> addMusicMenu(QList<AddMusicRow_c> rows) override
    {
        shown << QStringLiteral("添加歌曲");
        addMusicRows = rows;
        co_return addMusicChoice;
    }
    void loading(const QString &text) override { toasts << QStringLiteral("loading: ") + text; }
    void success(const QString &text) override { toasts << QStringLiteral("success: ") + text; }
    void error(const QString &text) override { toasts << QStringLiteral("error: ") + text; }
};

// The download queue: the songs handed over.
class FakeDownloads : public MyDownloadQueue_i {
public:
    QList<QStringList> batches;
    FakeDownloads() { MyDownloadQueue_i::setInstance(this); }
    ~FakeDownloads() override { MyDownloadQueue_i::setInstance(nullptr); }
    void addDownloadSongList(const QList<SongEntity_c> &songs) override { batches << pl::names(songs); }
};

// The lyric sheet: each opening answers `choice`; the reports and current lyrics are recorded.
class FakeLyricBinder : public SongLyricBinder_i {
public:
    std::optional<SongLyricChoice_c> choice;
    QStringList reports;   // the bound values reported to the service
    QStringList current;   // the values made the current lyric
    FakeLyricBinder() { SongLyricBinder_i::setInstance(this); }
    ~FakeLyricBinder() override { SongLyricBinder_i::setInstance(nullptr); }
    QCoro::Task<> showSelectLyric(SongLyricSrc_c, std::function<void(SongLyricChoice_c)> onSelect, QString) override
    {
        if (choice)
            onSelect(*choice);
        co_return;
    }
    void postAddUseLyric(SongAudioSrc_c, SongLyricSrc_c binding, SongInfoEntity_c) override { reports << binding.src; }
    void setCurrentLyric(SongLyricSrc_c binding) override { current << binding.src; }
};

class SongListRun {
public:
    std::unique_ptr<FakeService> svc;
    std::unique_ptr<FakePlaylistService> model;
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<SettingStore> setting;
    std::unique_ptr<AudioStore> audio;
    std::unique_ptr<RecordingLyric> lyric;
    std::unique_ptr<UserStore> user;
    std::unique_ptr<PlaylistStore> queue;
    std::unique_ptr<SrcStore> src;
    QueueEngine *engine = nullptr;
    QStringList toasts;   // the program's toasts (MyPopup)

    ~SongListRun() { close(); }

    void open(bool signedIn = true)
    {
        close();
        toasts.clear();
        QDir().mkpath(musicFolder());
        for (int i = 0; i < 100; ++i) {
            QFile f(pathOf(i));
            if (!f.exists() && f.open(QIODevice::WriteOnly))
                f.close();
        }
        svc = std::make_unique<FakeService>();
        model = std::make_unique<FakePlaylistService>(svc.get());
        seedModel();
        MyUrl_e::myUrl_prefix = svc->base() + u'/';
        MyUrl_e::myUrl_referer = svc->base() + u'/';
        MyUrl_e::myUrl_origin = svc->base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc->port());
        MyNet_c::serviceOptions = {3000ms, 3000ms, 3000ms, 3};
        MyNet_c::to()->setToastHook(&MyPopup::showSWinToast);
        m_toasts = QObject::connect(MyPopup::instance(), &MyPopup::changed, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                toasts << MyPopup::instance()->text();
        });
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        src = std::make_unique<SrcStore>();
        MyStoreRegistry::put<SrcStore>(src.get());
        setting = std::make_unique<SettingStore>();
        MyStoreRegistry::put<SettingStore>(setting.get());
        auto e = std::make_unique<QueueEngine>();
        engine = e.get();
        auto *player = new MyAudioPlayer_c(std::move(e));
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        audio = std::make_unique<AudioStore>(player);
        MyStoreRegistry::put<AudioStore>(audio.get());
        lyric = std::make_unique<RecordingLyric>();
        MyStoreRegistry::put<LyricStore>(lyric.get());
        user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(user.get());
        if (signedIn) {
            user->setUser(7, QStringLiteral("tester"));
            dbWait(user->signIn_todo(QStringLiteral("t7")));
        }
        queue = std::make_unique<PlaylistStore>();
        MyStoreRegistry::put<PlaylistStore>(queue.get());
    }
    void close()
    {
        if (!db)
            return;
        QTest::qWait(100);   // writes started without waiting land first
        QObject::disconnect(m_toasts);
        queue->onClose();
        audio->onClose();
        db->onClose();
        MyStoreRegistry::reset();
        queue.reset();
        user.reset();
        lyric.reset();
        audio.reset();
        setting.reset();
        src.reset();
        db.reset();
        model.reset();
        svc.reset();
        MyNet_c::to()->signOut_todo();
        engine = nullptr;
    }
    static void wipe() { PlaylistRun::wipe(); }

    void seedModel()
    {
        model->addUser(QStringLiteral("t7"), 7, QStringLiteral("tester"));
        model->addUser(QStringLiteral("t8"), 8, QStringLiteral("other"));
        model->lists[pl::favory7].songs = pl::songsJson({QStringLiteral("f1"), QStringLiteral("f2")});
        model->addList(7, QStringLiteral("A"), pl::songsJson({QStringLiteral("a1")}));
        model->addList(7, QStringLiteral("B"));
        model->addList(8, QStringLiteral("C"), pl::songsJson({QStringLiteral("c1")}));
        model->users[7].starred << pl::listC;
    }

    // A local playlist made as the music tab makes one (localDB_createList), with these songs
    // written (none: no song row).
    PlaylistEntity_c makeLocal(const QString &name, std::optional<QList<SongEntity_c>> songs = std::nullopt)
    {
        PlaylistEntity_c p;
        p.name = name;
        dbWait(queue->localLists()->localDB_createList(p));
        if (songs) {
            p.setSongs(*songs);
            dbWait(queue->localLists()->localDB_setSongs(p));
        }
        return p;
    }
    std::optional<QList<SongEntity_c>> storedSongs(qint64 pid) const
    {
        const std::optional<SongEntityDB> row = dbWait(db->song->gets(QList<qint64>{pid})).value(0);
        if (!row || !row->data())
            return std::nullopt;
        return *row->data();
    }
    // The songs the service holds for a playlist, by name.
    QStringList serviceSongs(qint64 pid) const
    {
        QStringList out;
        for (const auto &s : model->lists.value(pid).songs)
            out << QString::fromStdString(s.value("name", std::string()));
        return out;
    }
    // A service playlist as the client reads it.
    static PlaylistEntity_c record(qint64 pid, qint64 uid, const QString &name) { return PlaylistRun::record(pid, uid, name); }

private:
    QMetaObject::Connection m_toasts;
};

// The song sids of a list.
inline QList<qint64> sidsOf(const QList<SongEntity_c> &songs)
{
    QList<qint64> out;
    for (const SongEntity_c &s : songs)
        out << s.sid;
    return out;
}

// The ids of menu rows, with "~" before a row that does nothing (dimmed).
inline QStringList rowIds(const QList<MyListMenuRow_c> &rows)
{
    QStringList out;
    for (const MyListMenuRow_c &r : rows)
        out << (r.hasTap() ? r.id : QStringLiteral("~") + r.id);
    return out;
}
