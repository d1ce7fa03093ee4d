#pragma once

#include "MyStore.h"
#include "PluginsCloud.h"

// The plugin registry: installed plugin records.
//
// The four switches say whether the Bilibili, music-cloud, WebDAV and screen-mask plugins are
// installed and on; they alone decide which of those entries the pages and sheets show. No plugin
// can be installed yet, so each reads false.
class PluginsStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool enableBili READ enableBili NOTIFY updated)
    Q_PROPERTY(bool enableMusicCloud READ enableMusicCloud NOTIFY updated)
    Q_PROPERTY(bool enableWebdav READ enableWebdav NOTIFY updated)
    Q_PROPERTY(bool enableScreenMask READ enableScreenMask NOTIFY updated)
    Q_PROPERTY(PluginsCloud *cloud READ cloud CONSTANT)

public:
    using MyStore::MyStore;

    bool enableBili() const { return false; }
    bool enableMusicCloud() const { return false; }
    bool enableWebdav() const { return false; }
    bool enableScreenMask() const { return false; }

    // The music cloud: the root folder, the upload queue and the cloud's service calls.
    PluginsCloud *cloud() const { return m_cloud; }

private:
    PluginsCloud *m_cloud = new PluginsCloud(this);
};
