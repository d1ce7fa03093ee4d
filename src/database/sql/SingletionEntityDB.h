#pragma once

#include "MyEntityDBObj_c.h"

#include <QCoroTask>

class SingletionDBManager;

// One setting: a row of "SingletionDB" under the setting's fixed id, its value the text in
// info.data ("true"/"false", decimal digits, a real with a point, an enumeration's name, JSON or
// plain text, as the owner writes it). Owners parse the text themselves.
class SingletionEntityDB : public MyEntityDBObj_c {
public:
    SingletionEntityDB() = default;

    static const MyDBCollection &collection();

    // A new row with that id and value; no time stamped. Every setter writes its setting so.
    static SingletionEntityDB fromCreate(QString value, qint64 id);
    // The stored row of that id (or a new one), then syncData(value). Nothing is written.
    // manager: the open database's settings manager when none is given.
    static QCoro::Task<SingletionEntityDB> syncGetDB(QString value, qint64 id,
                                                      SingletionDBManager *manager = nullptr);

    // data = value; change and sync time now.
    void syncData(QString value);
    // data = value; change time now.
    void changeData(QString value);
    // data = value, then the asked stamps (a sync time stamped here is always now).
    void updateData(QString value, bool stampChange = false, bool stampSync = false);
};
