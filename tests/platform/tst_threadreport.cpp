// The report a stalled test makes of its own threads (reportOwnThreads): the head and gdb's
// backtraces reach the error stream, the stacks pass through a file of the temporary folder the
// environment names (TMPDIR, else /tmp), and no file is left behind there or in /tmp.
#include "RunProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The names created and removed in a folder while `act` ran (inotify).
struct FolderEvents {
    QStringList created, removed;
};

FolderEvents watch(const QString &folder, const std::function<void()> &act)
{
    FolderEvents events;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return events;
    inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_DELETE | IN_MOVED_FROM);
    act();
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            if (e->mask & IN_CREATE)
                events.created << name;
            if (e->mask & (IN_DELETE | IN_MOVED_FROM))
                events.removed << name;
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(fd);
    return events;
}

// What reportOwnThreads wrote to the error stream.
QByteArray reportToStderr(const std::string &head, const QString &captureFile)
{
    const int saved = ::dup(2);
    const int out = ::open(QFile::encodeName(captureFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(out, 2);
    reportOwnThreads(head);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(out);
    QFile captured(captureFile);
    return captured.open(QIODevice::ReadOnly) ? captured.readAll() : QByteArray();
}

} // namespace

class TestThreadReport : public QObject {
    Q_OBJECT

private slots:
    void stacksPassThroughTheTemporaryFolder_data()
    {
        QTest::addColumn<QString>("tmpdir");   // "-": unset; a name: a folder of that name
        QTest::addRow("TMPDIR set") << u"tmp"_s;
        QTest::addRow("TMPDIR with a space and a quote") << u"it's tmp"_s;
        QTest::addRow("TMPDIR unset") << u"-"_s;
        QTest::addRow("TMPDIR empty") << QString();
    }

    void stacksPassThroughTheTemporaryFolder()
    {
        QFETCH(QString, tmpdir);
        QTemporaryDir root;
        QString folder = u"/tmp"_s;
        const QByteArray before = qgetenv("TMPDIR");
        const bool had = qEnvironmentVariableIsSet("TMPDIR");
        if (tmpdir == u"-"_s) {
            qunsetenv("TMPDIR");
        } else if (tmpdir.isEmpty()) {
            qputenv("TMPDIR", QByteArray());
        } else {
            folder = root.filePath(tmpdir);
            QVERIFY(QDir().mkpath(folder));
            qputenv("TMPDIR", QFile::encodeName(folder));
        }
        const QString name = u"tesselo-stall-%1.txt"_s.arg(::getpid());
        QByteArray report;
        const FolderEvents events = watch(folder, [&] { report = reportToStderr("stalled for a test;", root.filePath(u"stderr"_s)); });
        if (had)
            qputenv("TMPDIR", before);
        else
            qunsetenv("TMPDIR");

        QVERIFY2(report.startsWith("stalled for a test;"), report.constData());
        if (!QStandardPaths::findExecutable(u"gdb"_s).isEmpty())
            QVERIFY2(report.contains("Thread 1") && report.contains("reportOwnThreads"), report.constData());
        QVERIFY2(events.created.contains(name), qPrintable(u"made in %1: %2"_s.arg(folder, events.created.join(u", "_s))));
        QVERIFY2(events.removed.contains(name), qPrintable(u"left in %1"_s.arg(folder)));
        QVERIFY(!QFile::exists(folder + u'/' + name));
        QVERIFY2(!QFile::exists(u"/tmp/"_s + name), "left in /tmp");
    }
};

QTEST_GUILESS_MAIN(TestThreadReport)
#include "tst_threadreport.moc"
