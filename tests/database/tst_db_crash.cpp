// A process killed with SIGKILL in the middle of a write loop leaves a database that opens with
// every committed batch whole and no part of an uncommitted one.
//
// The test runs itself again as the writer: `tst_db_crash --write-loop <folder>` writes batches
// through the database thread, as the program does, and prints "committed <k>" after each.
#include "DbTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace {

constexpr int rowsPerBatch = 200;
constexpr int lyricRows = 100;

QString payload(int batch, int row)
{
    return QStringLiteral("{\"batch\":%1,\"row\":%2,\"pad\":\"%3\"}").arg(batch).arg(row).arg(QString(600, u'p'));
}

// Each batch: rowsPerBatch songs under new ids, then the whole lyric collection replaced by rows
// of this batch (one clear-then-write transaction).
int writeLoop(const QString &folder)
{
    std::unique_ptr<MyDataBase_c> db = dbWait(MyDataBase_c::open(folder));
    for (int batch = 0;; ++batch) {
        QList<LocalSongEntityDB> songs(rowsPerBatch);
        for (int i = 0; i < rowsPerBatch; ++i) {
            songs[i].id = qint64(batch) * rowsPerBatch + i;
            songs[i].updateData(payload(batch, i));
        }
        QList<LocalLyricEntityDB> lyrics(lyricRows);
        for (int i = 0; i < lyricRows; ++i) {
            lyrics[i].id = i;
            lyrics[i].updateData(payload(batch, i));
        }
        dbWait(db->localSong.sets(songs));
        dbWait(db->localLyric.clearAndSets(lyrics));
        std::printf("committed %d\n", batch);
        std::fflush(stdout);
    }
}

int batchOf(const std::optional<QString> &data)
{
    static const QRegularExpression re(QStringLiteral("^\\{\"batch\":(\\d+),"));
    const auto m = re.match(data.value_or(QString()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestDbCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriter_data()
    {
        QTest::addColumn<int>("linesBeforeKill");
        QTest::addRow("early") << 1;
        QTest::addRow("a few batches in") << 5;
        QTest::addRow("later") << 20;
        QTest::addRow("later still") << 40;
    }
    void killedWriter()
    {
        QFETCH(int, linesBeforeKill);
        DbFolder folder;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-loop"), folder.path()});
        QVERIFY(writer.waitForStarted());
        QByteArray out;
        while (out.count('\n') < linesBeforeKill) {
            QVERIFY2(writer.waitForReadyRead(20000), "the writer stopped writing");
            out += writer.readAllStandardOutput();
        }
        // Strike at a random moment of the next batches, often in the middle of a transaction.
        QTest::qWait(int(QRandomGenerator::global()->bounded(15)));
        writer.kill();   // SIGKILL
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        out += writer.readAllStandardOutput();
        const QList<QByteArray> lines = out.trimmed().split('\n');
        const int committed = lines.constLast().split(' ').value(1).toInt();
        QVERIFY(committed >= linesBeforeKill - 1);

        auto db = folder.openHere();
        QCOMPARE(db->connection().queryText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

        // Songs: every batch reported committed is whole; a batch committed but not yet reported
        // may be there too, whole; nothing else.
        QMap<int, int> rowsOfBatch;
        for (const LocalSongEntityDB &row : db->localSong.findAllSync()) {
            const int batch = batchOf(row.info.data);
            QCOMPARE(row.id, qint64(batch) * rowsPerBatch + row.id % rowsPerBatch);
            ++rowsOfBatch[batch];
        }
        const int batches = int(rowsOfBatch.size());
        QVERIFY2(batches == committed + 1 || batches == committed + 2,
                 qPrintable(QStringLiteral("%1 batches, %2 committed").arg(batches).arg(committed)));
        for (auto it = rowsOfBatch.cbegin(); it != rowsOfBatch.cend(); ++it) {
            QVERIFY(it.key() >= 0 && it.key() < batches);
            QCOMPARE(it.value(), rowsPerBatch);
        }

        // Lyrics: replaced as a whole, so all rows come from one batch.
        QSet<int> lyricBatches;
        const QList<LocalLyricEntityDB> lyrics = db->localLyric.findAllSync();
        QCOMPARE(lyrics.size(), lyricRows);
        for (const LocalLyricEntityDB &row : lyrics)
            lyricBatches.insert(batchOf(row.info.data));
        QCOMPARE(lyricBatches.size(), 1);
        const int lyricBatch = *lyricBatches.cbegin();
        QVERIFY(lyricBatch == committed || lyricBatch == committed + 1);
        QVERIFY(lyricBatch <= batches - 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--write-loop") == 0)
        return writeLoop(QString::fromLocal8Bit(argv[2]));
    TestDbCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_db_crash.moc"
