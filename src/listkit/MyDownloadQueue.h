#pragma once

#include "SongEntity.h"

#include <QList>

// The download queue as the lists reach it: songs handed over are downloaded in the background.
// The program installs the real queue; tests install a fake. Without one, songs handed over are
// logged as not queued.
class MyDownloadQueue_i {
public:
    virtual ~MyDownloadQueue_i() = default;
    virtual void addDownloadSongList(const QList<SongEntity_c> &songs) = 0;

    // The installed queue, or nullptr.
    static MyDownloadQueue_i *instance();
    // Installs `queue` (not owned); nullptr removes it.
    static void setInstance(MyDownloadQueue_i *queue);
};
