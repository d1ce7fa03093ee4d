#pragma once

// Helpers of the record tests: reading fixtures and watching what the readers log.
#include "MyLogger.h"

#include <QFile>
#include <QList>
#include <QString>

// Collects (logger name, prefix) of every record logged while it lives.
class LogCapture {
public:
    struct Entry {
        QString logger;
        QString prefix;
        QStringList msg;
    };

    LogCapture()
    {
        m_id = MyLogger::addListener([this](MyLogLevel level, const QString &loggerName, const QString &message, qint64, qint64) {
            if (level < MyLogLevel::Severe)
                return;
            const MyLogItem item = MyLogItem::fromJsonStr(message);
            m_entries << Entry{loggerName, item.prefix.value_or(QString()), item.msg.value_or(QStringList())};
        });
    }
    ~LogCapture() { MyLogger::removeListener(m_id); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Entry> &entries() const { return m_entries; }
    // The "logger/prefix" of each severe entry, in order.
    QStringList lines() const
    {
        QStringList out;
        for (const Entry &e : m_entries)
            out << e.logger + u'/' + e.prefix;
        return out;
    }

private:
    int m_id = -1;
    QList<Entry> m_entries;
};

// JSON text written with ' for " (moc cannot read raw string literals).
inline QString J(const char *s) { return QString::fromUtf8(s).replace(u'\'', u'"'); }

// The bytes of tests/entity/fixtures/<name>.
inline QByteArray fixture(const QString &name)
{
    QFile f(qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/entity/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
