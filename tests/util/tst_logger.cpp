/*
 * Checks how log files are trimmed, how entries are written and split between two files by level,
 * and how records are parsed back. The log files live under the documents folder, so initTestCase
 * first makes sure that this folder lies inside the test root. Trimming works on a file of its own
 * through prepareFile, while the format test opens the real log files with initDo, logs, and reads
 * them back through entries(). The parser tests need no files.
 */
#include "MyLogger.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

class TestLogger : public QObject {
    Q_OBJECT

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, which then fails the size checks of the
        // callers.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QList<QByteArray> entries(const QString &path)
    {
        // Every entry is the record, the separator and a line end.
        const QByteArray content = readAll(path);
        const QByteArray end = QByteArray(MyLogger::separator) + '\n';
        QList<QByteArray> out;
        qsizetype from = 0;
        // from stands at the start of the next entry; each separator found closes one entry and
        // moves from past it.
        for (qsizetype at; (at = content.indexOf(end, from)) >= 0; from = at + end.size())
            out << content.mid(from, at - from);
        // Text after the last separator means a broken entry. The list is then swapped for a
        // single marker, so the callers' counts of 2 and 3 fail.
        return from == content.size() ? out : QList<QByteArray>{"trailing bytes"};
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no test writes into
    // a real documents folder.
    void initTestCase()
    {
        // The run wrapper points HOME into a temporary folder.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    .startsWith(qEnvironmentVariable("TESSELO_TEST_ROOT")));
    }

    void trimming_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("just under 7 MiB stays") << qint64(7340031) << qint64(7340031);
        // 7 * 1024 * 1024 is 7340032, so the limit itself is already cut. What remains is half the
        // limit, 3670016 bytes, whatever the size was before.
        QTest::addRow("7 MiB is cut") << qint64(7340032) << qint64(3670016);
        QTest::addRow("larger is cut") << qint64(9000000) << qint64(3670016);
    }
    void trimming()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, expected);
        const QString path = qEnvironmentVariable("TESSELO_TEST_ROOT") + "/trim/x.log";
        // Clears what the row before left behind, so that prepareFile has to create the file
        // again.
        QFile::remove(path);
        MyLogger::prepareFile(path);   // creates the file and its folder
        QVERIFY(QFile::exists(path));
        QByteArray content(size, 'a');
        // Puts a digit taken from the offset at every 997th byte. In a file of nothing but 'a', a
        // tail cut at the wrong place would look right.
        for (qint64 i = 0; i < size; i += 997)
            content[i] = char('0' + i % 10);
        {
            // The inner block closes the file, so the full size is on disk when prepareFile looks
            // at it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        MyLogger::prepareFile(path);
        const QByteArray after = readAll(path);
        QCOMPARE(after.size(), expected);
        QCOMPARE(after, content.right(expected));   // the last bytes are kept
    }

    // Runs last: opens the real files of this (temporary) documents folder.
    void formatAndLevelSplit()
    {
        MyLogger::initDo();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(MyLogger::errLogFile(), docs + "//lorimel//log/error.log");
        QCOMPARE(MyLogger::infoLogFile(), docs + "//lorimel//log/info.log");

        const MyLogger log("TestLogger");
        // CONFIG and INFO go to the info file, which makes 2 entries; the warning, the severe
        // entry and Qt's own warning go to the error file, which makes 3. The fine entry must not
        // reach the info file.
        log.fine(MyLogItem("fine", QStringList{"dropped"}));
        log.config(MyLogItem("Init App", QStringList{"args: [a, 周杰伦]"}));
        log.info(MyLogItem(std::nullopt, std::nullopt));
        log.warning(MyLogItem("warn", QStringList{"w"}));
        log.severe(MyLogItem("bad \"quote\"", QStringList{"x", "y"}));
        qWarning("a warning from Qt");

        const auto info = entries(MyLogger::infoLogFile());
        const auto err = entries(MyLogger::errLogFile());
        QCOMPARE(info.size(), 2);
        QCOMPARE(err.size(), 3);
        QVERIFY(!readAll(MyLogger::infoLogFile()).contains("dropped"));

        // Members in their order; message and content hold the same text.
        const QString first = QString::fromUtf8(info[0]);
        // The raw string carries the delimiter "re" because the pattern contains a parenthesis
        // followed by a quote, which would end a plain raw string.
        QVERIFY(QRegularExpression(R"re(^\{"levelValue":700,"levelName":"CONFIG","message":"(.*)","loggerName":"TestLogger","time":\d+,"sequenceNumber":(\d+),"content":"(.*)"\}$)re")
                    .match(first).hasMatch());
        const MyLogRecord r = MyLogRecord::fromJsonStr(first);
        QCOMPARE(r.levelName, QString("CONFIG"));
        QCOMPARE(r.levelValue, 700);
        QCOMPARE(r.message, QString(R"({"prefix":"Init App","msg":["args: [a, 周杰伦]"]})"));
        QCOMPARE(r.content.prefix, std::optional<QString>("Init App"));
        QCOMPARE(r.content.msg, std::optional<QStringList>(QStringList{"args: [a, 周杰伦]"}));
        // An item with neither prefix nor message is written with an empty text and an empty list,
        // not with nulls.
        QCOMPARE(MyLogRecord::fromJsonStr(QString::fromUtf8(info[1])).message, QString(R"({"prefix":"","msg":[]})"));

        // Sequence numbers run in logging order.
        const MyLogRecord w = MyLogRecord::fromJsonStr(QString::fromUtf8(err[0]));
        const MyLogRecord s = MyLogRecord::fromJsonStr(QString::fromUtf8(err[1]));
        QCOMPARE(w.levelValue, 900);
        // Nothing is logged between the two calls, so their numbers are neighbours.
        QCOMPARE(s.sequenceNumber, w.sequenceNumber + 1);
        QCOMPARE(s.content.prefix, std::optional<QString>("bad \"quote\""));
        const MyLogRecord qt = MyLogRecord::fromJsonStr(QString::fromUtf8(err[2]));
        QCOMPARE(qt.levelName, QString("WARNING"));
        QVERIFY(qt.content.msg->contains("a warning from Qt"));
        MyLogger::closeFiles();
    }

    void readerFallbacks()
    {
        const MyLogRecord broken = MyLogRecord::fromJsonStr("xx{not json");
        // -777 marks a record that could not be read. The raw text is kept as its message, so
        // nothing of the line is lost to the reader.
        QCOMPARE(broken.levelValue, -777);
        QCOMPARE(broken.message, QString("xx{not json"));
        QCOMPARE(broken.time.toMSecsSinceEpoch(), 0);
        QCOMPARE(broken.sequenceNumber, -1);
        // A member of the wrong type makes the record unreadable.
        QCOMPARE(MyLogRecord::fromJsonStr(R"({"levelValue":"high"})").levelValue, -777);
        const MyLogItem item = MyLogItem::fromJsonStr("plain text");
        // Text that is not JSON becomes the only message of an item without a prefix.
        QVERIFY(!item.prefix);
        QCOMPARE(item.msg, std::optional<QStringList>(QStringList{"plain text"}));
        QCOMPARE(MyLogItem("p", QStringList{"a", "b"}).toString(), QString("{prefix: p, msg: [a, b]}"));
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
