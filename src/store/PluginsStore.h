#pragma once

#include "MyStore.h"

// The plugin registry: installed plugin records.
class PluginsStore : public MyStore {
    Q_OBJECT
public:
    using MyStore::MyStore;
};
