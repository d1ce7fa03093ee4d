#pragma once

// What benchmarks that run the program's stores in their own process share: a home of their own,
// in which the program makes its database as on a first start, and the process's resident memory.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>

// Points HOME and the XDG folders into `home` (before the application object exists).
inline void benchOwnHome(const QTemporaryDir &home)
{
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + u'/' + QString::fromLatin1(var)).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
}

// A field of /proc/self/status in MiB: "VmRSS:" the resident set, "VmHWM:" its peak (which
// benchResetPeak resets).
inline double benchResidentMib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Resets the resident set's peak (Linux: "5" to clear_refs).
inline void benchResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
