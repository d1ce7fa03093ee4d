/*
 * Writes a row as its id and its envelope nested as text.
 */
#include "MyEntityDBObj_c.h"

ordered_json MyEntityDBObj_c::toJson() const
{
    ordered_json j;
    j["id"] = id;
    j["info"] = dumpJsonStd(info.toJson());
    return j;
}

QString MyEntityDBObj_c::toJsonStr() const { return dumpJson(toJson()); }
