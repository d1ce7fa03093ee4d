#pragma once

#include "MyJson.h"

#include <QString>

#include <optional>

// The envelope embedded in every database row: the row's payload as text (`data`) and its
// bookkeeping. Times are milliseconds since the Unix epoch; an absent time is std::nullopt.
class MyEntityDBBase {
public:
    // The optional constructor arguments, for MyEntityDBBase({.data = text}).
    struct Init {
        std::optional<qint64> changeTime;
        std::optional<qint64> createdTime;   // absent: now
        std::optional<QString> data;
        std::optional<qint64> syncTime;
        qint64 useNum = 0;
        std::optional<qint64> useTime;
    };

    MyEntityDBBase() : MyEntityDBBase(Init{}) {}
    explicit MyEntityDBBase(Init init);

    std::optional<qint64> createdTime;   // when the envelope was made
    std::optional<qint64> changeTime;    // last local change of `data`
    std::optional<qint64> useTime;       // last use of the row
    qint64 useNum = 0;                   // how often the row was used
    std::optional<qint64> syncTime;      // when `data` was last taken over from the service
    std::optional<QString> data;         // the payload; its format belongs to the collection's owner

    // Milliseconds since the epoch: the current time in microseconds divided by 1000.
    static qint64 now();

    void updateUseTime();
    // One more use: useNum + 1 and useTime = now.
    void addUseData();
    void updateChangerTime();
    // syncTime = time, or now when none is given.
    void updateSyncTime(std::optional<qint64> time = std::nullopt);
    // Sets data; then stamps the change time and the sync time (the given one, or now) as asked.
    void updateData(std::optional<QString> value, bool stampSync = false, bool stampChange = false,
                    std::optional<qint64> time = std::nullopt);

    // "createdTime", "changeTime", "useTime", "useNum", "syncTime", "data"; an absent time is -1,
    // absent data the empty text.
    ordered_json toJson() const;
    QString toJsonStr() const;

    bool operator==(const MyEntityDBBase &) const = default;
};
