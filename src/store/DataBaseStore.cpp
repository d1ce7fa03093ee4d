#include "DataBaseStore.h"

#include "GlobalStore.h"
#include "MyStackTrace.h"

#include <QDir>
#include <QStandardPaths>

DataBaseStore *DataBaseStore::to() { return MyStoreRegistry::find<DataBaseStore>(); }

QCoro::Task<> DataBaseStore::initDataBase()
{
    if (!m_folder.isEmpty())
        throw MyException(QStringLiteral("the database is already open"));
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw MyException(QStringLiteral("no documents folder for the database"));
    const QString folder = docs + QStringLiteral("/database/sqlite/");
    if (!QDir().mkpath(folder))
        throw MyException(QStringLiteral("cannot create the database folder %1").arg(folder));
    m_folder = folder;
    co_return;
}

void DataBaseStore::onClose()
{
}
