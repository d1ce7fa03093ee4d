#pragma once

#include "MyStore.h"

// The program's folders and file operations, the disk cache and downloads.
class SrcStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;
};
