#pragma once

#include "MyStore.h"

// Opens the program's one database at start-up and holds the managers of its collections.
class DataBaseStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;

    static DataBaseStore *to();

    // Opens the database in its folder under the documents folder; throws when it cannot.
    QCoro::Task<> initDataBase();
    void onClose() override;

    QString folder() const { return m_folder; }

private:
    QString m_folder;
};
