#pragma once

// The managers of the collections that need nothing beyond the operations by id.

#include "LocalLyricEntityDB.h"
#include "LocalSongEntityDB.h"
#include "LyricEntityDB.h"
#include "LyricSrcEntityDB.h"
#include "MyIsarDBManager.h"
#include "PlaylistEntityDB.h"
#include "PluginEntityDB.h"
#include "SongEntityDB.h"
#include "WebdavEntityDB.h"

class PlaylistIsarDBManager : public MyIsarDBManager<PlaylistEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class WebdavDBManager : public MyIsarDBManager<WebdavEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class SongDBManager : public MyIsarDBManager<SongEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class LocalSongIsarDBManager : public MyIsarDBManager<LocalSongEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;

    // stage for rows given as sid and song text in UTF-8 (MyLocalSongRow_c::utf8), written as
    // they are.
    QCoro::Task<> stageTexts(QList<std::pair<qint64, QByteArray>> songs);
};

class LyricIsarDBManager : public MyIsarDBManager<LyricEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class LyricSrcIsarDBManager : public MyIsarDBManager<LyricSrcEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class LocalLyricIsarDBManager : public MyIsarDBManager<LocalLyricEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};

class PluginIsarDBManager : public MyIsarDBManager<PluginEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;
};
