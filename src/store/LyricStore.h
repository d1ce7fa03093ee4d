#pragma once

#include "MyStore.h"
#include "SongEntity.h"

#include <QVariantList>

#include <functional>
#include <optional>

// The lyric store: finds, loads and binds the playing song's lyric.
//
// What the views read today: whether a current lyric exists (never, until lyrics are kept: the
// now-playing page then shows "暂无歌词" and no one-line lyric), its id, its number of lines, the
// current line (-1 before the first) and the global offset. Settings rows:
//   1110004 the global offset in seconds (a real as text; positive shows lines earlier), kept to
//           [-700, 700]; a missing or unreadable row leaves 0.
class LyricStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY updated)
    Q_PROPERTY(qint64 lrcid READ lrcid NOTIFY updated)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY updated)
    Q_PROPERTY(int slrcIndex READ slrcIndex NOTIFY updated)
    Q_PROPERTY(double offSetTime READ offSetTime NOTIFY updated)

public:
    using MyStore::MyStore;

    static constexpr qint64 kIdOffSetTime = 1110004;
    static constexpr double offSetTimeLimit = 700;

    // Restores the global offset (row 1110004).
    QCoro::Task<> initDo() override;

    bool hasLyric() const { return false; }
    // The current lyric's id; -1 without one.
    qint64 lrcid() const { return -1; }
    int lineCount() const { return 0; }
    int slrcIndex() const { return -1; }
    double offSetTime() const { return m_offSetTime; }
    // Keeps the offset to [-700, 700] s, notifies and writes row 1110004 (not waited for).
    Q_INVOKABLE void setOffSetTime(double seconds);

    // The account's hand-overs (UserStore): the user's own lyrics do not follow the account yet.
    QCoro::Task<> signIn_todo(bool isInitApp)
    {
        Q_UNUSED(isInitApp);
        co_return;
    }
    void signOut_todo() {}

    // Reads the current lyric again from its source; false when there is none to read or the read
    // failed (the shown lyric stays).
    virtual QCoro::Task<bool> reloadCurrent();

    // The lookup the play queue starts when one of the current song's sources has been opened:
    // the song's found lyric, else (with automatic matching, for a song that is no instrumental)
    // a recommended one, else none becomes the current lyric. `isCurrent` tells whether the song
    // is still the play queue's current song; a lyric found after it turned false must not
    // become current. Does nothing until lyrics are kept.
    virtual QCoro::Task<> lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent);

    // Lyrics of the service matching the keyword, as rows of the lyric list. The lyric service
    // calls are not built yet: it logs that, shows the service's unavailable message and answers
    // nothing.
    virtual QCoro::Task<std::optional<QVariantList>> load_search(QString keyword);

private:
    double m_offSetTime = 0;
};
