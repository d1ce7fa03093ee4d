// PlaylistStore: files handed to the program (command line, second start, drop).
#include "PlaylistStore.h"

#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyHandedFiles.h"
#include "MyLastingToast.h"
#include "MyShareIntake.h"
#include "MyStackTrace.h"
#include "SrcStore.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QScopeGuard>
#include <QtConcurrent>

namespace {

// The handed files checked one after the other up to the first that plays.
struct FirstShared {
    QList<MyHandedFile_c> checked;   // in order; the last one plays when firstIndex is set
    qsizetype firstIndex = -1;
};

void reportSkipped(const QList<MyHandedFile_c> &skipped, const MyLocalFileConfig_c &config)
{
    for (const MyHandedFile_c &file : skipped)
        PlaylistStore::mylog().info(MyLogItem(QStringLiteral("skipped a handed file"), QStringList{file.arg, file.why}));
    // Read whole: the failures of the start's own requests come in the same seconds.
    myShowLastingToast(MyHandedFiles_c::skippedToast(skipped, config));
}

} // namespace

QCoro::Task<bool> PlaylistStore::playShareList(QStringList paths, std::function<void(bool)> picked)
{
    mylog().info(MyLogItem(QStringLiteral("playShareList"), paths));
    // Answered once: with the pick, or as nothing plays when the call ends before it.
    const auto answer = [&picked](bool plays) {
        // Emptying picked before the call makes a later answer do nothing, so answerOnExit cannot
        // overrule the pick.
        if (picked)
            std::exchange(picked, {})(plays);
    };
    const auto answerOnExit = qScopeGuard([&answer] { answer(false); });
    QPointer<PlaylistStore> self(this);
    ++m_sharesTaking;
    // Counts the calls that still wait for their turn as well as the running one; the last to
    // leave, by return or by exception, wakes waitForShares.
    const auto taken = qScopeGuard([self] {
        if (self && --self->m_sharesTaking == 0)
            emit self->sharesTaken();
    });
    // Calls are served in the order they draw tickets. The signal wakes all waiting calls, so the
    // loop compares again: holding ticket 5 while 3 is served, a call sleeps on after the pass to
    // 4 and goes on after the pass to 5.
    const quint64 ticket = m_shareTickets++;
    while (m_shareServing != ticket) {
        co_await qCoro(this, &PlaylistStore::shareTurnPassed);
        if (!self)
            co_return false;
    }
    bool turnPassed = false;
    // Passes the turn once per call, early on the normal paths and through the guard otherwise. A
    // second pass could move m_shareServing beyond a waiting ticket, and the != test would then
    // keep that call waiting.
    const auto passTurn = [&turnPassed, self] {
        if (!std::exchange(turnPassed, true) && self)
            self->passShareTurn();
    };
    const auto passOnFailure = qScopeGuard(passTurn);

    const QString cacheBase = MyStoreRegistry::has<SrcStore>() ? GlobalStore::src_s()->getCacheBasePath()
                                                               : MySrcFileOps_c::getTempDirectory();
    const MyLocalFileConfig_c config = localSongsConfig();
    // A named future: GCC 12 destroys a temporary inside co_await twice.
    QFuture<FirstShared> finding = QtConcurrent::run([paths, config, cacheBase] {
        FirstShared found;
        // Stops at the first file with a song. For a bad a, a good b and then c, checked holds a
        // and b, firstIndex is 1, and c is left for the parallel check below.
        for (qsizetype i = 0; i < paths.size() && found.firstIndex < 0; ++i) {
            found.checked << MyHandedFiles_c::check(paths[i], config, cacheBase);
            if (found.checked.last().song)
                found.firstIndex = i;
        }
        return found;
    });
    const FirstShared pick = co_await finding;
    answer(pick.firstIndex >= 0);
    if (!self)
        co_return false;
    QList<MyHandedFile_c> skipped;
    for (const MyHandedFile_c &file : pick.checked)
        if (!file.song)
            skipped << file;
    if (pick.firstIndex < 0) {
        // A file started early that is gone now is not left playing without a queue.
        if (MyAudioPlayer_c *p = player())
            p->endEarlyStart();
        passTurn();
        reportSkipped(skipped, config);
        co_return false;
    }

    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::tempLocalPid;
    list.access = 200;
    list.state = 200;
    list.type = 101;
    list.songAvailable = true;
    list.addSong(*pick.checked.last().song);
    const SongEntity_c first = list.song.first();
    // A QCoro task runs at once up to its first wait, so this start is under way before the turn
    // passes to the next call.
    QCoro::Task<bool> playing = play_ssong(list, first, false);
    passTurn();

    QList<MyHandedFile_c> others;
    if (const QStringList rest = paths.mid(pick.firstIndex + 1); !rest.isEmpty()) {
        // The remaining files are checked in parallel, yet results() gives them in the order of
        // rest, so the queue keeps the order they were handed over in.
        QFuture<MyHandedFile_c> checking = QtConcurrent::mapped(rest, [config, cacheBase](const QString &arg) {
            return MyHandedFiles_c::check(arg, config, cacheBase);
        });
        co_await qCoro(checking).waitForFinished();
        others = checking.results();
    }
    try {
        // A failed start is logged and the remaining files are still handled; the answer stays
        // true because a file was picked.
        co_await std::move(playing);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("play_ssong"), QStringList{info.text, info.trace}));
    }
    if (!self)
        co_return true;
    QList<SongEntity_c> songs;
    for (const MyHandedFile_c &file : std::as_const(others)) {
        if (file.song)
            songs << *file.song;
        else
            skipped << file;
    }
    if (!songs.isEmpty())
        extendShareQueue(first, songs);
    reportSkipped(skipped, config);
    co_return true;
}

QCoro::Task<bool> PlaylistStore::waitForShares()
{
    QPointer<PlaylistStore> self(this);
    // Tested again after waking, since another share may have begun in the meantime.
    while (self && m_sharesTaking > 0)
        co_await qCoro(this, &PlaylistStore::sharesTaken);
    co_return self != nullptr;
}

void PlaylistStore::passShareTurn()
{
    // Raised before the signal, because the woken calls compare it with their tickets.
    ++m_shareServing;
    emit shareTurnPassed();
}

void PlaylistStore::extendShareQueue(const SongEntity_c &first, const QList<SongEntity_c> &songs)
{
    // The files are added only while the queue is still the temporary list holding just the first
    // song. If another queue was set during the checks, it must not grow by files that do not
    // belong to it.
    if (m_slist.pid != PlaylistEntity_c::tempLocalPid || m_slist.song.size() != 1 || !(m_slist.song.first() == first)) {
        mylog().info(MyLogItem(QStringLiteral("handed files not added"),
                               QStringList{QStringLiteral("another queue took their place")}));
        return;
    }
    PlaylistEntity_c list = m_slist;
    for (const SongEntity_c &song : songs)
        list.addSong(song);
    m_slist = std::move(list);
    // The header and the songs are stored separately, so both are written to keep the saved queue
    // in step with m_slist.
    writeSetting(kIdSlist, m_slist.toJsonStr_noSong());
    saveQueueSongs(m_slist.song);
    emit slistChanged();
    update();
}

void PlaylistStore::playDroppedUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.toString(QUrl::FullyEncoded);
    MyShareIntake::instance().receive(paths);
}

