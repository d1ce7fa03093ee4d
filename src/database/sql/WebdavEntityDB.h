#pragma once

#include "MyEntityDBObj_c.h"

#include <QCoroTask>

class WebdavDBManager;

// One WebDAV connection record, in "WebdavEntityDB" under the connection's id; data is the
// record's JSON text.
class WebdavEntityDB : public MyEntityDBObj_c {
public:
    WebdavEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the record's JSON; change time now; sync time the given one, or now.
    void updateData(QString connectionJson, std::optional<qint64> syncTime = std::nullopt);
    // The stored row of id (or a new one), then updateData. Nothing is written.
    static QCoro::Task<WebdavEntityDB> syncGetDB(QString connectionJson, qint64 id,
                                                 std::optional<qint64> syncTime = std::nullopt,
                                                 WebdavDBManager *manager = nullptr);
};
