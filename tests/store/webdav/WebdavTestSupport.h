#pragma once

// What the WebDAV store tests share: the Apache of tests/support/with-webdav.sh as a connection
// record, and files written into its shares.
#include "DataBaseStore.h"
#include "WebdavEntity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

inline QString env(const char *name) { return qEnvironmentVariable(name); }

// A connection (id 900) to a share of the Apache ("/basic", "/digest", "/open") with its account.
inline WebdavEntity_c share(const QString &path, QString password = env("TESSELO_WEBDAV_PASSWORD"))
{
    WebdavEntity_c w;
    w.id = 900;
    w.link = env("TESSELO_WEBDAV_HTTP") + path;
    w.username = env("TESSELO_WEBDAV_USER");
    w.passwd = std::move(password);
    return w;
}

// Writes bytes into a file, its folders made as needed.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The program's database, opened in the test's documents folder and registered.
inline void openDatabase()
{
    auto *database = MyStoreRegistry::put(new DataBaseStore());
    QCoro::waitFor(database->initDataBase());
}
