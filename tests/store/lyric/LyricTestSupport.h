#pragma once

// The lyric store as the program runs it: a new real database in the test's documents folder, the
// settings and user stores of a PlaylistRun (user 7 "tester", token "t7", signed in quietly;
// user 8 "other", token "t8"), the stateful fake lyric service on the same 127.0.0.1 server,
// and a LyricStore on a clock the test moves. Toasts are recorded in `toasts()`.
#include "FakeClock.h"
#include "FakeLyricService.h"
#include "LyricLocalLibrary.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "PlaylistTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class LyricRun {
public:
    PlaylistRun base;
    std::unique_ptr<FakeLyricService> lyrics;
    FakeClock clock;
    std::unique_ptr<LyricStore> store;

    ~LyricRun() { close(); }

    // A first start: a database of its own for each opening.
    void open(bool signedIn = true)
    {
        close();
        PlaylistRun::wipe();
        base.open(signedIn);
        lyrics = std::make_unique<FakeLyricService>(base.svc.get(), [this](const QString &token) {
            const FakePlaylistService::User *u = base.model ? base.model->userByToken(token) : nullptr;
            return u ? u->uid : qint64(-1);
        });
        store = std::make_unique<LyricStore>(nullptr, &clock);
        MyStoreRegistry::put<LyricStore>(store.get());
        dbWait(store->initDo());
    }
    void close(bool letWritesLand = true)
    {
        if (!store)
            return;
        base.close(letWritesLand);
        store.reset();
        lyrics.reset();
        LyricStore::songLrcMap().clear();
        LyricStore::webdavRead = {};
    }

    const QStringList &toasts() const { return base.toasts; }
    LyricService &service() const { return *store->service(); }
    LyricLocalLibrary &local() const { return *store->local(); }
    std::optional<QString> stored(qint64 id) const { return base.stored(id); }
    void settle(int ms = 50) const { PlaylistRun::settle(ms); }
};

namespace ly {

inline QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// "time:content" per line joined by "|"; "none" for no text.
inline QString dump(const std::optional<LyricSrcEntity_c> &text)
{
    if (!text)
        return QStringLiteral("none");
    QStringList lines;
    for (const LyricSrcItemEntity_c &l : text->lrc)
        lines << QString::number(l.time, 'g', 12) + u':' + l.content;
    return lines.join(u'|');
}

inline SongAudioSrc_c source(const QString &value, MySrcType_e kind)
{
    SongAudioSrc_c s(value);
    s.info.type = kind;
    return s;
}

inline SongLyricSrc_c binding(const QString &value, MySrcType_e kind, std::optional<double> offset = std::nullopt)
{
    return SongLyricSrc_c(value, SongAppendLyricInfo_c{kind, offset});
}

inline QList<std::pair<double, QString>> lines(std::initializer_list<std::pair<double, QString>> l) { return l; }

} // namespace ly
