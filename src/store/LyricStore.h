#pragma once

#include "MyStore.h"

// The lyric store: finds, loads and binds the playing song's lyric.
class LyricStore : public MyStore {
    Q_OBJECT
public:
    using MyStore::MyStore;
};
