#pragma once

#include "MyEntityDBObj_c.h"

// One installed plugin item, in "PluginEntityDB" under the plugin's tag; data is the item's JSON.
class PluginEntityDB : public MyEntityDBObj_c {
public:
    PluginEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the item's JSON; no time stamped.
    void updateData(QString itemJson);
    static PluginEntityDB fromCreate(QString itemJson, qint64 tag);
};
