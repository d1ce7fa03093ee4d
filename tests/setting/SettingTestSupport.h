/*
 * Builds the stores that settings tests run on and lets a test read or write single setting rows
 * past those stores. open() registers each store and opens the database before the settings and
 * theme stores restore themselves from it. The row helpers go through the registered database
 * store, so they need open() to have run.
 */
#pragma once

// The stores the settings pages call, as the program makes them, over a real database in the
// test's temporary documents folder.
#include "../database/DbTestSupport.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"
#include "ThemeStore.h"

struct SettingTestStores {
    DataBaseStore *database = nullptr;
    GlobalStore *global = nullptr;
    SettingStore *setting = nullptr;
    ThemeStore *theme = nullptr;
    PlaylistStore *playlist = nullptr;
    QTime now{12, 0};

    void open()
    {
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        database = MyStoreRegistry::put(new DataBaseStore());
        dbWait(database->initDataBase());
        global = MyStoreRegistry::put(new GlobalStore());
        setting = MyStoreRegistry::put(new SettingStore());
        theme = MyStoreRegistry::put(new ThemeStore());
        // Reads now through this at each call, so a test can change the time later, but the object
        // must not move.
        theme->setClock([this] { return now; });
        theme->setSystemDarkSource([] { return false; });
        playlist = MyStoreRegistry::put(new PlaylistStore());
        dbWait(setting->initDo());
        dbWait(theme->initDo());
    }

    static SingletionDBManager &rows() { return *GlobalStore::database_s()->singletion; }
    static std::optional<QString> row(qint64 id) { return dbWait(rows().getValues(QList<qint64>{id})).value(0); }
    static void setRow(qint64 id, const QString &text) { dbWait(rows().setValue(id, text)); }
};
