#pragma once

#include "MyJson.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

// Log levels as written into the log files.
enum class MyLogLevel : int { Fine = 500, Config = 700, Info = 800, Warning = 900, Severe = 1000 };
QString myLogLevelName(MyLogLevel level);

// One log message: a prefix naming the event and a list of message parts.
struct MyLogItem {
    std::optional<QString> prefix;
    std::optional<QStringList> msg;

    MyLogItem() = default;
    MyLogItem(std::optional<QString> prefix_, std::optional<QStringList> msg_ = std::nullopt)
        : prefix(std::move(prefix_)), msg(std::move(msg_)) {}

    ordered_json toJson() const;       // {"prefix": "...", "msg": [...]}
    QString toJsonStr() const;
    QString toString() const;          // the map's text form: {prefix: ..., msg: [...]}
    static MyLogItem fromJson(const ordered_json &j);   // throws on a member of the wrong type
    static MyLogItem fromJsonStr(const QString &text);  // never throws
    static MyLogItem fromJsonUtf8(std::string_view text);   // never throws; text as UTF-8
};

// A record as read back from a log file.
struct MyLogRecord {
    QString levelName;
    int levelValue = -777;
    QString message;
    QString loggerName;
    QDateTime time;
    qint64 sequenceNumber = -1;
    MyLogItem content;

    static QString getJsonStr(MyLogLevel level, const QString &loggerName, const QString &message,
                              qint64 sequenceNumber, qint64 timeMs);
    ordered_json toJson() const;
    QString toString() const;
    static MyLogRecord fromJson(const ordered_json &j);   // throws on a member of the wrong type
    static MyLogRecord fromJsonStr(const QString &text);  // never throws
};

// A named logger. Every class that logs keeps a static `mylog` over a logger named after it.
// Records below the root level (CONFIG) are dropped; the rest go to the listeners and, once
// initDo has run, to the two log files (WARNING and above to the error log).
class MyLogger {
public:
    explicit MyLogger(QString name);

    const QString &name() const { return m_name; }
    void fine(const MyLogItem &item) const { log(MyLogLevel::Fine, item); }
    void config(const MyLogItem &item) const { log(MyLogLevel::Config, item); }
    void info(const MyLogItem &item) const { log(MyLogLevel::Info, item); }
    void warning(const MyLogItem &item) const { log(MyLogLevel::Warning, item); }
    void severe(const MyLogItem &item) const { log(MyLogLevel::Severe, item); }
    void log(MyLogLevel level, const MyLogItem &item) const;

    // The shared logger named "Global".
    static const MyLogger &_instance();

    // Opens both files under the documents folder (trimming one of 7 MiB or more), installs the
    // file writer and the hooks for Qt's messages and uncaught errors. Throws MyException when a
    // file cannot be created, trimmed or opened.
    static void initDo();
    // Closes the files (the process keeps logging to stderr only).
    static void closeFiles();
    static QString errLogFile();
    static QString infoLogFile();

    // Trims a file of 7 MiB or more to its last 3.5 MiB; creates it (with its folders) when missing.
    static void prepareFile(const QString &path);
    // Removes the first `count` bytes of a log file (all of it when it is shorter) and keeps the
    // rest, entries appended up to the moment of the cut included: the cut holds the writers'
    // lock, writes the rest to a new file that replaces the old one, and reopens the logger's
    // file on it. False, with the file as it was, when that fails.
    static bool dropHead(const QString &path, qint64 count);

    using Listener = std::function<void(MyLogLevel, const QString &loggerName, const QString &message,
                                        qint64 sequenceNumber, qint64 timeMs)>;
    // Listeners see every record at or above the root level; returns an id for removeListener.
    static int addListener(Listener listener);
    static void removeListener(int id);

    static constexpr const char *separator = "\r\n\r\n----TesseloMusic----\r\n\r\n";
    static constexpr qint64 trimThreshold = 7340031;   // files larger than this are cut at start
    static constexpr qint64 trimKeep = 3670016;        // bytes kept from the end

private:
    QString m_name;
};
