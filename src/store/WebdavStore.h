#pragma once

#include "MyStore.h"

// The WebDAV store: the user's WebDAV connections and their clients.
class WebdavStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool loadFilelistWhenFirstPlay READ loadFilelistWhenFirstPlay NOTIFY updated)

public:
    using MyStore::MyStore;
    bool loadFilelistWhenFirstPlay() const { return m_loadFilelistWhenFirstPlay; }

private:
    bool m_loadFilelistWhenFirstPlay = false;
};
