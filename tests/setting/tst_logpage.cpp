// The log page's reading of the two log files: records newest first, read on a worker, decoded
// leniently, and the same record for every fragment as MyLogRecord reads it; the page state switching
// between the files and refreshing.
#include "LogPageCtrl.h"
#include "LogFragments.h"
#include "MyLogReader.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray entry(const QByteArray &record) { return record + MyLogger::separator + '\n'; }

QByteArray recordOf(MyLogLevel level, const QString &prefix, const QStringList &parts, qint64 seq, qint64 timeMs)
{
    return MyLogRecord::getJsonStr(level, QStringLiteral("TestLog"), MyLogItem(prefix, parts).toJsonStr(), seq, timeMs).toUtf8();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList prefixes(const QList<MyLogRecord> &records)
{
    QStringList out;
    for (const MyLogRecord &r : records)
        out << r.content.prefix.value_or(QStringLiteral("(none)"));
    return out;
}

} // namespace

class TestLogPage : public QObject {
    Q_OBJECT

    QString root = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/logs");
    const QString shown = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

private slots:
    void files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("prefixes");
        const QByteArray a = entry(recordOf(MyLogLevel::Info, QStringLiteral("a"), {QStringLiteral("1")}, 0, 1000));
        const QByteArray b = entry(recordOf(MyLogLevel::Config, QStringLiteral("b"), {}, 1, 2000));
        const QByteArray c = entry(recordOf(MyLogLevel::Info, QStringLiteral("周杰伦"), {QStringLiteral("晴天")}, 2, 3000));
        QTest::addRow("empty file") << QByteArray() << QStringList();
        QTest::addRow("a lone line end") << QByteArray("\n") << QStringList();
        QTest::addRow("newest first, the last line end skipped") << a + b + c << QStringList{"周杰伦", "b", "a"};
        // The start-up trim cut the first entry inside "周" (3 bytes in UTF-8): that fragment is no
        // record, every later one reads.
        QTest::addRow("starts inside a character") << c.mid(c.indexOf("\xe5\x91\xa8") + 1) + a + b
                                                   << QStringList{"b", "a", "(none)"};
        QTest::addRow("a damaged fragment between records") << a + entry("{\"levelValue\":") + b
                                                         << QStringList{"b", "(none)", "a"};
        QTest::addRow("white space only fragments") << a + entry(" \r\n\t ") + b << QStringList{"b", "a"};
    }
    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, prefixes);
        const QString path = root + QStringLiteral("/files.log");
        QVERIFY(writeFile(path, bytes));
        const QList<MyLogRecord> records = MyLogReader::readFile(path);
        QCOMPARE(::prefixes(records), prefixes);
        for (const MyLogRecord &r : records) {
            if (r.levelValue == -777) {
                // A fragment that is no record: dated at the epoch, its (leniently decoded) text kept.
                QCOMPARE(r.time.toMSecsSinceEpoch(), 0);
                QVERIFY(!r.message.isEmpty());
                QVERIFY(!r.content.msg);
            } else {
                QCOMPARE(r.loggerName, QStringLiteral("TestLog"));
                QCOMPARE(r.message, r.content.toJsonStr());
            }
        }
    }

    // Local times across a change of the UTC offset: each record shows the offset of its moment.
    void localTimesAcrossAnOffsetChange()
    {
        const QByteArray tz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        const qint64 change = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
        QByteArray bytes;
        const QList<qint64> times{change - 15 * 60000, change - 1, change, change + 1, change + 60 * 60000};
        for (qint64 i = 0; i < times.size(); ++i)
            bytes += entry(recordOf(MyLogLevel::Info, QStringLiteral("t"), {}, i, times[i]));
        const QList<MyLogRecord> records = MyLogReader::parse(bytes);
        QStringList got, want;
        for (const MyLogRecord &r : records)
            got.prepend(r.time.toString(shown));
        for (const qint64 t : times)
            want << QDateTime::fromMSecsSinceEpoch(t).toString(shown);
        tz.isNull() ? qunsetenv("TZ") : qputenv("TZ", tz);
        QCOMPARE(want.at(1), QStringLiteral("2024-03-31 01:59:59.999"));   // the zone was in effect
        QCOMPARE(want.at(2), QStringLiteral("2024-03-31 03:00:00.000"));
        QCOMPARE(got, want);
    }

    void missingFileIsEmpty() { QCOMPARE(MyLogReader::readFile(root + QStringLiteral("/none.log")).size(), 0); }

    // The fast reading gives, fragment by fragment, the record MyLogRecord::fromJsonStr gives.
    void sameAsRecordReader_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addRow("written record") << recordOf(MyLogLevel::Severe, QStringLiteral("p"), {QStringLiteral("x"), QStringLiteral("y")}, 7, 1718000000123);
        for (const auto &[name, fragment] : oddLogFragments())
            QTest::addRow("%s", name) << fragment;
    }
    void sameAsRecordReader()
    {
        QFETCH(QByteArray, fragment);
        const QList<MyLogRecord> read = MyLogReader::parse(entry(fragment));
        QCOMPARE(read.size(), 1);
        const MyLogRecord &got = read.first();
        const MyLogRecord want = MyLogRecord::fromJsonStr(QString::fromUtf8(fragment));
        QCOMPARE(got.levelName, want.levelName);
        QCOMPARE(got.levelValue, want.levelValue);
        QCOMPARE(got.message, want.message);
        QCOMPARE(got.loggerName, want.loggerName);
        QCOMPARE(got.time.toMSecsSinceEpoch(), want.time.toMSecsSinceEpoch());
        QCOMPARE(got.time.toString(shown), want.time.toString(shown));   // the same local time
        QCOMPARE(got.sequenceNumber, want.sequenceNumber);
        QCOMPARE(got.content.prefix, want.content.prefix);
        QCOMPARE(got.content.msg, want.content.msg);
    }

    // The page: the error log first; a file is read once per switch to it, off the calling thread,
    // and again on refresh.
    void pageSwitchesAndRefreshes()
    {
        const QString err = root + QStringLiteral("/page/error.log");
        const QString info = root + QStringLiteral("/page/info.log");
        QVERIFY(writeFile(err, entry(recordOf(MyLogLevel::Warning, QStringLiteral("w1"), {}, 0, 1))
                                   + entry(recordOf(MyLogLevel::Severe, QStringLiteral("s2"), {QStringLiteral("a"), QStringLiteral("b")}, 1, 2))));
        QVERIFY(writeFile(info, entry(recordOf(MyLogLevel::Info, QStringLiteral("i1"), {}, 0, 1))));

        LogPageCtrl page(err, info);
        QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(page.viewType());
        page.setViewType(true);
        QVERIFY(page.loading());   // nothing was read on the way in
        QCOMPARE(page.model()->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!page.loading(), 10000);
        QCOMPARE(page.model()->count(), 2);
        const QModelIndex newest = page.model()->index(0);
        QCOMPARE(newest.data(MyLogRecordModel::PrefixRole).toString(), QStringLiteral("s2"));
        QCOMPARE(newest.data(MyLogRecordModel::MsgTextRole).toString(), QStringLiteral("[a, b]"));
        QCOMPARE(newest.data(MyLogRecordModel::LevelColorRole).toString(), QStringLiteral("#ebc2ce"));
        QCOMPARE(newest.data(MyLogRecordModel::ClockRole).toString(), QDateTime::fromMSecsSinceEpoch(2).toString(QStringLiteral("HH:mm:ss.zzz")));

        page.setViewType(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page.loading(), 10000);
        QCOMPARE(page.model()->index(0).data(MyLogRecordModel::PrefixRole).toString(), QStringLiteral("i1"));
        QCOMPARE(page.model()->index(0).data(MyLogRecordModel::LevelColorRole).toString(), QStringLiteral("#66ccff"));

        // Back to a file already read: its stored records, even though the file changed since.
        QVERIFY(writeFile(err, QByteArray()));
        page.setViewType(true);
        QVERIFY(!page.loading());
        QCOMPARE(page.model()->count(), 2);

        // Pull to refresh reads it again.
        QSignalSpy refreshed(&page, &LogPageCtrl::refreshed);
        page.refresh();
        // (An empty file may be read before refresh() returns.)
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 10000);
        QCOMPARE(page.model()->count(), 0);
        QCOMPARE(page.errList()->size(), 0);
        QCOMPARE(page.infoList()->size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogPage)
#include "tst_logpage.moc"
