#pragma once

#include "MyStore.h"

#include <QStringList>
#include <QUrl>

#include <optional>

// The play queue: the current playlist and song, play modes, next and previous.
class PlaylistStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;

    QCoro::Task<> initDo() override;

    // Whether the start-up handed command-line arguments over; set once by initDo. Reading it
    // before that is an error.
    bool hasInitIntent() const;

    // Builds a temporary playlist of the given files and plays it; false when none is playable.
    QCoro::Task<bool> playShareList(QStringList paths);
    // Moves to the previous / next song by the play mode and plays it. userAction: a user asked
    // (in repeat-one mode only a user action moves on). Until the play queue exists they only log.
    void prev_click();
    void next_click(bool userAction, bool ignoreDisableResetSong = false);
    // Files dropped on the window, in drop order; not waited for.
    Q_INVOKABLE void playDroppedUrls(const QList<QUrl> &urls);

private:
    std::optional<bool> m_hasInitIntent;
};
