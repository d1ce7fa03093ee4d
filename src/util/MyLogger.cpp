/*
 * Turns log calls into JSON entries in two files, with copies to stderr and to listeners, and
 * turns such JSON back into items and records. All loggers share one Sinks, whose mutex guards the
 * files, paths and listeners. A call goes through log(), which drops low levels and serialises the
 * item, to writeRecord(), which adds number and time and picks the file. initDo() has to run
 * before entries reach the files: it trims and opens them, then routes Qt's messages and uncaught
 * exceptions into the same path.
 */
#include "MyLogger.h"

#include "MyStackTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <exception>
#include <map>

namespace {

struct Sinks {
    QMutex mutex;
    QFile info;
    QFile err;
    QString infoPath;
    QString errPath;
    // Ordered by id, so listeners are called in the order they were added.
    std::map<int, MyLogger::Listener> listeners;
    int nextListener = 0;
    // Read once, when Sinks is built; setting the variable later in the run has no effect.
    bool echoAll = qEnvironmentVariableIsSet("TESSELO_LOG_STDERR");
};

// Built on first use, so a logger can write during static initialisation, before initDo() has
// opened any file.
Sinks &sinks()
{
    static Sinks s;
    return s;
}

// Starts at 0 in each run, so a sequence number identifies a record only within its run.
std::atomic<qint64> g_sequence{0};
constexpr MyLogLevel rootLevel = MyLogLevel::Config;

QString listText(const QStringList &parts)
{
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// Sends one record to its file, to stderr and to the listeners, in that order. The message is the
// item's JSON text, as log() makes it.
void writeRecord(MyLogLevel level, const QString &loggerName, const QString &message)
{
    const qint64 seq = g_sequence.fetch_add(1);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Sinks &s = sinks();
    QMutexLocker lock(&s.mutex);
    // A level below 900 goes to the info file; from 900 on it goes to the error file and, further
    // down, to stderr as well.
    QFile &file = int(level) < 900 ? s.info : s.err;
    // Before initDo() and after closeFiles() the files are closed, and the record still reaches
    // stderr and the listeners.
    if (file.isOpen()) {
        QByteArray entry = MyLogRecord::getJsonStr(level, loggerName, message, seq, now).toUtf8();
        // MyLogReader::parse splits the file at this separator, so it has to follow each entry.
        entry += MyLogger::separator;
        entry += '\n';
        file.write(entry);
        // Flushed per entry, so the record has left the process's buffer even if the program
        // aborts right after, as terminateHandler does.
        file.flush();
    }
    if (s.echoAll || int(level) >= 900) {
        const QByteArray line = QStringLiteral("[%1] %2: %3\n").arg(myLogLevelName(level), loggerName, message).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    if (s.listeners.empty())
        return;
    // The mutex is not recursive: a listener that logs would come back to this function and block
    // on it. The copy also keeps the loop valid while listeners are added or removed.
    const auto listeners = s.listeners;   // called unlocked: a listener may log
    lock.unlock();
    for (const auto &[id, listener] : listeners)
        listener(level, loggerName, message, seq, now);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    MyLogLevel level = MyLogLevel::Fine;
    switch (type) {
    case QtDebugMsg: level = MyLogLevel::Fine; break;
    case QtInfoMsg: level = MyLogLevel::Info; break;
    case QtWarningMsg: level = MyLogLevel::Warning; break;
    case QtCriticalMsg:
    case QtFatalMsg: level = MyLogLevel::Severe; break;
    }
    // Same threshold as in log(), tested here so that a message below it can still be echoed to
    // stderr as plain text.
    if (level < rootLevel) {
        if (sinks().echoAll)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    // Qt leaves the file null when message context is compiled out, as in release builds by
    // default; the location is then empty.
    const QString where = context.file ? QStringLiteral("%1:%2 %3").arg(QString::fromUtf8(context.file))
                                              .arg(context.line).arg(QString::fromUtf8(context.function))
                                        : QString();
    MyLogger::_instance().log(level, MyLogItem(QStringLiteral("Qt message handler"),
                                               QStringList{QString::fromUtf8(context.category ? context.category : "qt"),
                                                           text, where, QString()}));
}

// Logs the pending exception through the global logger, then aborts, since a terminate handler
// must not return.
void terminateHandler()
{
    const MyErrorInfo info = myErrorInfo(std::current_exception());
    MyLogger::_instance().severe(MyLogItem(QStringLiteral("Uncaught error handler"), QStringList{info.text, info.trace}));
    std::abort();
}

} // namespace

QString myLogLevelName(MyLogLevel level)
{
    switch (level) {
    case MyLogLevel::Fine: return QStringLiteral("FINE");
    case MyLogLevel::Config: return QStringLiteral("CONFIG");
    case MyLogLevel::Info: return QStringLiteral("INFO");
    case MyLogLevel::Warning: return QStringLiteral("WARNING");
    case MyLogLevel::Severe: return QStringLiteral("SEVERE");
    }
    // Reached only by a value that is none of the named levels; 950, for example, gives "950".
    return QString::number(int(level));
}

// ---- MyLogItem

ordered_json MyLogItem::toJson() const
{
    // A missing prefix is written as "" and a missing msg as [], never as null, so the difference
    // is gone once the item is read back.
    ordered_json j;
    j["prefix"] = toStd(prefix.value_or(QString()));
    ordered_json parts = ordered_json::array();
    if (msg)
        for (const QString &part : *msg)
            parts.push_back(toStd(part));
    j["msg"] = std::move(parts);
    return j;
}

QString MyLogItem::toJsonStr() const { return dumpJson(toJson()); }

QString MyLogItem::toString() const
{
    return QStringLiteral("{prefix: %1, msg: %2}").arg(prefix.value_or(QString()), listText(msg.value_or(QStringList())));
}

// A missing or null member is left as the new item has it. A member of the wrong type throws,
// which fromJsonUtf8 turns into its fallback.
MyLogItem MyLogItem::fromJson(const ordered_json &j)
{
    MyLogItem item;
    if (!j.is_object())
        throw MyException(QStringLiteral("log item is not an object"));
    if (auto it = j.find("msg"); it != j.end() && !it->is_null()) {
        if (!it->is_array())
            throw MyException(QStringLiteral("log item msg is not a list"));
        QStringList parts;
        for (const auto &part : *it)
            parts << (part.is_string() ? fromStd(part.get<std::string>()) : dumpJson(part));
        item.msg = parts;
    }
    if (auto it = j.find("prefix"); it != j.end() && !it->is_null()) {
        if (!it->is_string())
            throw MyException(QStringLiteral("log item prefix is not a text"));
        item.prefix = fromStd(it->get<std::string>());
    }
    return item;
}

MyLogItem MyLogItem::fromJsonStr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return fromJsonUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// The general reader behind MyLogScanner::scanItem. Text that is not JSON, or is JSON of another
// shape, becomes an item without prefix whose only part is the whole text: boot ok gives msg
// ["boot ok"].
MyLogItem MyLogItem::fromJsonUtf8(std::string_view text)
{
    try {
        // The last argument turns parse exceptions off, so a syntax error gives a discarded value;
        // the catch is for what fromJson throws.
        const ordered_json j = ordered_json::parse(text.begin(), text.end(), nullptr, false);
        if (!j.is_discarded())
            return fromJson(j);
    } catch (const std::exception &) {
    }
    return MyLogItem(std::nullopt, QStringList{QString::fromUtf8(text.data(), qsizetype(text.size()))});
}

// ---- MyLogRecord

QString MyLogRecord::getJsonStr(MyLogLevel level, const QString &loggerName, const QString &message,
                                qint64 sequenceNumber, qint64 timeMs)
{
    // The same text goes into message and content: fromJson keeps the first as it is and parses
    // the second into an item. These seven keys are the ones MyLogScanner accepts, so a new one
    // would send each record down a slower path.
    ordered_json j;
    j["levelValue"] = int(level);
    j["levelName"] = toStd(myLogLevelName(level));
    j["message"] = toStd(message);
    j["loggerName"] = toStd(loggerName);
    j["time"] = timeMs;
    j["sequenceNumber"] = sequenceNumber;
    j["content"] = toStd(message);
    return dumpJson(j);
}

ordered_json MyLogRecord::toJson() const
{
    ordered_json j;
    j["levelValue"] = levelValue;
    j["levelName"] = toStd(levelName);
    j["message"] = toStd(message);
    j["loggerName"] = toStd(loggerName);
    j["time"] = time.toMSecsSinceEpoch();
    j["sequenceNumber"] = sequenceNumber;
    // Serialised again from the parsed item, so it need not match message letter for letter.
    j["content"] = toStd(content.toJsonStr());
    return j;
}

QString MyLogRecord::toString() const { return dumpJson(toJson()); }

namespace {
// Treats a null member like a missing one.
template <typename T>
T member(const ordered_json &j, const char *key, T fallback)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return fallback;
    return it->get<T>();   // a member of the wrong type throws
}
} // namespace

MyLogRecord MyLogRecord::fromJson(const ordered_json &j)
{
    if (!j.is_object())
        throw MyException(QStringLiteral("log record is not an object"));
    MyLogRecord r;
    // fastRecord in MyLogReader repeats these defaults (-777, 0, -1); both have to change
    // together, or the result would depend on the path taken.
    r.levelName = fromStd(member<std::string>(j, "levelName", {}));
    r.levelValue = member<int>(j, "levelValue", -777);
    r.message = fromStd(member<std::string>(j, "message", {}));
    r.time = QDateTime::fromMSecsSinceEpoch(member<qint64>(j, "time", 0));
    // Content that is no item does not fail the record, as fromJsonUtf8 falls back to the raw
    // text.
    r.content = MyLogItem::fromJsonUtf8(member<std::string>(j, "content", {}));
    r.loggerName = fromStd(member<std::string>(j, "loggerName", {}));
    r.sequenceNumber = member<qint64>(j, "sequenceNumber", -1);
    return r;
}

MyLogRecord MyLogRecord::fromJsonStr(const QString &text)
{
    try {
        const ordered_json j = parseJsonOrDiscard(text);
        if (!j.is_discarded())
            return fromJson(j);
    } catch (const std::exception &) {
    }
    // Text that is no record is kept whole as the message, so nothing of a damaged entry is lost
    // from view.
    MyLogRecord r;
    r.message = text;
    r.time = QDateTime::fromMSecsSinceEpoch(0);
    r.content = MyLogItem();
    return r;
}

// ---- MyLogger

MyLogger::MyLogger(QString name)
    : m_name(std::move(name))
{
}

const MyLogger &MyLogger::_instance()
{
    static const MyLogger global(QStringLiteral("Global"));
    return global;
}

void MyLogger::log(MyLogLevel level, const MyLogItem &item) const
{
    // Tested before the item is serialised, so a dropped call costs no JSON.
    if (level < rootLevel)
        return;
    writeRecord(level, m_name, item.toJsonStr());
}

// Gets a log file ready for appending: creates it with its folder if missing, leaves it alone up
// to trimThreshold, and cuts a larger one to its last trimKeep bytes.
void MyLogger::prepareFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            throw MyException(QStringLiteral("cannot create the log folder %1").arg(info.absolutePath()));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw MyException(QStringLiteral("cannot create the log file %1: %2").arg(path, f.errorString()));
        return;
    }
    if (info.size() <= trimThreshold)
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw MyException(QStringLiteral("cannot open the log file %1: %2").arg(path, f.errorString()));
    // Relies on trimKeep being no larger than trimThreshold, or the position could be negative.
    f.seek(f.size() - trimKeep);
    const QByteArray tail = f.read(trimKeep);
    // The order matters: the tail must be completely in memory before resize(0) empties the file,
    // and a short read stops the chain before that.
    if (tail.size() != trimKeep || !f.resize(0) || !f.seek(0) || f.write(tail) != trimKeep)
        throw MyException(QStringLiteral("cannot trim the log file %1: %2").arg(path, f.errorString()));
}

// Removes the first count bytes: 400 of 1000 leaves the last 600, and a count at or past the size
// leaves an empty file. The mutex is held throughout, so no record is written between the copy and
// the reopening.
bool MyLogger::dropHead(const QString &path, qint64 count)
{
    Sinks &s = sinks();
    QMutexLocker lock(&s.mutex);
    // Compared as plain strings, so a caller has to pass the path just as infoLogFile() or
    // errLogFile() gives it; another spelling of it would not be recognised as a file in use.
    QFile *sink = path == s.infoPath ? &s.info : path == s.errPath ? &s.err : nullptr;
    if (sink && sink->isOpen())
        sink->flush();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Writes to a temporary file that replaces the log only at commit(), so returning earlier
    // leaves the log as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (count < in.size()) {
        in.seek(count);
        char buffer[64 * 1024];
        for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;)
            if (out.write(buffer, n) != n)
                return false;
    }
    in.close();
    if (!out.commit())
        return false;
    if (sink && sink->isOpen()) {
        // The old file is gone from the folder: the logger goes on in the new one.
        sink->close();
        sink->setFileName(path);
        // Reported straight to stderr, because logging here would wait for the mutex this function
        // holds.
        if (!sink->open(QIODevice::Append))
            std::fprintf(stderr, "cannot reopen the log file %s\n", qPrintable(path));
    }
    return true;
}

void MyLogger::initDo()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw MyException(QStringLiteral("no documents folder for the log files"));
    const QString errPath = docs + QStringLiteral("//lorimel//log/error.log");
    const QString infoPath = docs + QStringLiteral("//lorimel//log/info.log");
    // Trimming comes before the files are opened for appending, and a failure throws before Sinks
    // is changed.
    prepareFile(errPath);
    prepareFile(infoPath);
    {
        Sinks &s = sinks();
        QMutexLocker lock(&s.mutex);
        // QFile must not be given a new name while open, so the files are closed first.
        s.err.close();
        s.info.close();
        s.errPath = errPath;
        s.infoPath = infoPath;
        s.err.setFileName(errPath);
        s.info.setFileName(infoPath);
        if (!s.err.open(QIODevice::Append) || !s.info.open(QIODevice::Append))
            throw MyException(QStringLiteral("cannot open the log files under %1").arg(docs));
    }
    // Installed last, when the files are open to take what the handlers log.
    qInstallMessageHandler(qtMessageHandler);
    std::set_terminate(terminateHandler);
}

// The paths stay set, so errLogFile() and infoLogFile() still answer afterwards.
void MyLogger::closeFiles()
{
    Sinks &s = sinks();
    QMutexLocker lock(&s.mutex);
    s.err.close();
    s.info.close();
}

// Empty until initDo() has set the paths.
QString MyLogger::errLogFile() { QMutexLocker lock(&sinks().mutex); return sinks().errPath; }
QString MyLogger::infoLogFile() { QMutexLocker lock(&sinks().mutex); return sinks().infoPath; }

// The listener runs on whichever thread logs. Ids count up and are not reused after a removal.
int MyLogger::addListener(Listener listener)
{
    Sinks &s = sinks();
    QMutexLocker lock(&s.mutex);
    const int id = s.nextListener++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

// An unknown id does nothing. A writeRecord() that has already copied the list can still call the
// listener after this returns, so what it uses has to live on until then.
void MyLogger::removeListener(int id)
{
    Sinks &s = sinks();
    QMutexLocker lock(&s.mutex);
    s.listeners.erase(id);
}
