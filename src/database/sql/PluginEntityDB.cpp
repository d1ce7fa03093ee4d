/*
 * Builds plugin rows: fromCreate sets the caller's tag as the row id, then stores the JSON text
 * through updateData.
 */
#include "PluginEntityDB.h"

const MyDBCollection &PluginEntityDB::collection()
{
    static const MyDBCollection c{"PluginEntityDB", {}};
    return c;
}

void PluginEntityDB::updateData(QString itemJson) { info.data = std::move(itemJson); }

PluginEntityDB PluginEntityDB::fromCreate(QString itemJson, qint64 tag)
{
    PluginEntityDB row;
    row.id = tag;
    row.updateData(std::move(itemJson));
    return row;
}
