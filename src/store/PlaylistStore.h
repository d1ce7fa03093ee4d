#pragma once

#include "MyStore.h"
#include "PlaylistEntity.h"
#include "SongEntity.h"

#include <QStringList>
#include <QUrl>

#include <optional>

// The play queue: the current playlist and song, play modes, next and previous.
class PlaylistStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;

    QCoro::Task<> initDo() override;
    // Installs the audio store's completion callback (the next song after a completed one), and
    // on close replaces it by one that does nothing.
    void onInit() override;
    void onClose() override;

    // The play queue and its current song.
    const PlaylistEntity_c &slist() const { return m_slist; }
    const SongEntity_c &ssong() const { return m_ssong; }
    // A song that fails to play is skipped (setting 1100013).
    bool doAutoNextWhenPlayFaild() const { return m_doAutoNextWhenPlayFaild; }

    // Calls of the audio store after a failed or completed song; virtual (as next_click below)
    // so that the audio store's tests can stand in for the play queue.
    // Adds to the song's failed and successful play counts.
    virtual void songSrcAvailableShiftItemNum(const SongEntity_c &song, std::optional<qint64> faildNum,
                                              std::optional<qint64> succNum);
    // Reports one listen of the playlist with the played source's text to the maker's service.
    virtual QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString src);

    // Whether the start-up handed command-line arguments over; set once by initDo. Reading it
    // before that is an error.
    bool hasInitIntent() const;

    // Builds a temporary playlist of the given files and plays it; false when none is playable.
    QCoro::Task<bool> playShareList(QStringList paths);
    // Moves to the previous / next song by the play mode and plays it. userAction: a user asked
    // (in repeat-one mode only a user action moves on). ignoreDisableResetSong bypasses the guard
    // against rapid song changes. Until the play queue exists they only log.
    void prev_click();
    virtual void next_click(bool userAction, bool ignoreDisableResetSong = false);
    // Files dropped on the window, in drop order; not waited for.
    Q_INVOKABLE void playDroppedUrls(const QList<QUrl> &urls);

protected:
    PlaylistEntity_c m_slist;
    SongEntity_c m_ssong;
    bool m_doAutoNextWhenPlayFaild = true;

private:
    std::optional<bool> m_hasInitIntent;
};
