#pragma once

#include "MyStore.h"

// Keeps the in-window overlay layer into which the message list is inserted.
class OverlayStore : public MyStore {
    Q_OBJECT
public:
    using MyStore::MyStore;
};
