/*
 * Implements the envelope's time stamps, use count and JSON form. The stamping methods take their
 * time from now(), and updateData combines them with a change of the payload.
 */
#include "MyEntityDBBase.h"

#include <chrono>

// Only the created time gets a default; the other absent times stay absent until stamped.
MyEntityDBBase::MyEntityDBBase(Init init)
    : createdTime(init.createdTime ? init.createdTime : std::optional<qint64>(now()))
    , changeTime(init.changeTime)
    , useTime(init.useTime)
    , useNum(init.useNum)
    , syncTime(init.syncTime)
    , data(std::move(init.data))
{
}

qint64 MyEntityDBBase::now()
{
    using namespace std::chrono;
    // The division drops the fraction: 1999 microseconds give 1 millisecond.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

void MyEntityDBBase::updateUseTime() { useTime = now(); }

void MyEntityDBBase::addUseData()
{
    ++useNum;
    updateUseTime();
}

void MyEntityDBBase::updateChangerTime() { changeTime = now(); }

void MyEntityDBBase::updateSyncTime(std::optional<qint64> time) { syncTime = time ? *time : now(); }

void MyEntityDBBase::updateData(std::optional<QString> value, bool stampSync, bool stampChange,
                                std::optional<qint64> time)
{
    // time matters only with stampSync; a change stamp is the current time even when a sync time
    // is given.
    data = std::move(value);
    if (stampChange)
        updateChangerTime();
    if (stampSync)
        updateSyncTime(time);
}

ordered_json MyEntityDBBase::toJson() const
{
    ordered_json j;
    // The output does not tell an absent time from a stored -1, nor absent data from empty text.
    j["createdTime"] = createdTime.value_or(-1);
    j["changeTime"] = changeTime.value_or(-1);
    j["useTime"] = useTime.value_or(-1);
    j["useNum"] = useNum;
    j["syncTime"] = syncTime.value_or(-1);
    j["data"] = toStd(data.value_or(QString()));
    return j;
}

QString MyEntityDBBase::toJsonStr() const { return dumpJson(toJson()); }
