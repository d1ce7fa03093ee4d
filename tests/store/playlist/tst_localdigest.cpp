// File digests: the published vectors, streamed reads of large files, and the library's
// digest modes (All, Increment with all or some rows in the song-hash table, a vanished file).
#include "LibraryTestSupport.h"

#include "MyFileDigest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace libtest;

namespace {

QString hexOf(const QByteArray &bytes, QCryptographicHash::Algorithm a)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
}

const QStringList names{u"h1.mp3"_s, u"h2.mp3"_s, u"h3.mp3"_s, u"h4.mp3"_s};

// The process's peak resident memory (VmHWM) in KiB, -1 when unknown.
qint64 peakMemoryKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

class TestLocalDigest : public QObject {
    Q_OBJECT

    LibraryRun run;
    QString folder;

    QString pathOf(const QString &name) const { return folder + u'/' + name; }
    QByteArray contentOf(const QString &name) const { return (u"content of "_s + name).toUtf8().repeated(1000); }

    // The library over the four files, their tags unreadable (no audio), no size limit.
    void scanFolder()
    {
        run.lib->setScanPaths({folder});
        run.lib->setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        QVERIFY(run.scan());
        QCOMPARE(run.paths().size(), names.size());
    }
    QList<qint64> sidsInNameOrder() const
    {
        QList<qint64> sids;
        for (const QString &n : names)
            sids << run.songAt(pathOf(n))->sid;
        return sids;
    }
    void putRow(const QString &name, const QString &md5, const QString &sha1) const
    {
        dbWait(run.db->songHash->sets(SongHashEntityDB::fromCreate(md5, sha1, pathOf(name))));
    }

private slots:
    void initTestCase() { folder = home() + u"/hashed"_s; }

    void init()
    {
        QDir(folder).removeRecursively();
        for (const QString &n : names)
            QVERIFY(writeFile(pathOf(n), contentOf(n)));
        LibraryRun::wipe();
        run.open();
    }
    void cleanup() { run.close(); }

    void vectors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha1");
        QTest::addRow("abc") << QByteArray("abc") << u"900150983cd24fb0d6963f7d28e17f72"_s
                             << u"a9993e364706816aba3e25717850c26c9cd0d89d"_s;
        QTest::addRow("empty") << QByteArray() << u"d41d8cd98f00b204e9800998ecf8427e"_s
                               << u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s;
        QTest::addRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog")
                             << u"9e107d9d372bb6826bd81d3542a419d6"_s << u"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"_s;
    }
    void vectors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, md5);
        QFETCH(QString, sha1);
        QCOMPARE(MyFileDigest_c::ofBytes(bytes), (MyFileDigest_c{md5, sha1}));
        const QString file = home() + u"/vector.bin"_s;
        QVERIFY(writeFile(file, bytes));
        QCOMPARE(MyFileDigest_c::ofFile(file), (MyFileDigest_c{md5, sha1}));
    }

    // Many blocks and a ragged end give the digests of the whole content; a file of 512 MiB (a
    // sparse one: no disk) is read in blocks, so the process's peak memory grows by far less than
    // the file.
    void largeFileInBlocks()
    {
        QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString file = home() + u"/large.bin"_s;
        QVERIFY(writeFile(file, bytes));
        const MyFileDigest_c d = MyFileDigest_c::ofFile(file);
        QCOMPARE(d.md5, hexOf(bytes, QCryptographicHash::Md5));
        QCOMPARE(d.sha1, hexOf(bytes, QCryptographicHash::Sha1));

        constexpr qint64 size = 512LL * 1024 * 1024;
        const QString sparse = home() + u"/sparse.bin"_s;
        {
            QFile f(sparse);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        {
            // The peak starts again from what the process holds now (where the system allows).
            QFile reset(u"/proc/self/clear_refs"_s);
            if (reset.open(QIODevice::WriteOnly))
                reset.write("5");
        }
        const qint64 before = peakMemoryKiB();
        if (before < 0)
            QSKIP("no peak memory figure in /proc/self/status");
        const MyFileDigest_c big = MyFileDigest_c::ofFile(sparse);
        const qint64 grown = peakMemoryKiB() - before;
        QVERIFY2(grown < 64 * 1024, qPrintable(u"the peak grew by %1 KiB"_s.arg(grown)));
        QCryptographicHash md5(QCryptographicHash::Md5), sha1(QCryptographicHash::Sha1);
        const QByteArray zeros(1024 * 1024, '\0');
        for (qint64 done = 0; done < size; done += zeros.size()) {
            md5.addData(zeros);
            sha1.addData(zeros);
        }
        QCOMPARE(big.md5, QString::fromLatin1(md5.result().toHex()));
        QCOMPARE(big.sha1, QString::fromLatin1(sha1.result().toHex()));
    }

    void missingFileThrows() { QVERIFY_THROWS_EXCEPTION(MyException, MyFileDigest_c::ofFile(home() + u"/gone.bin"_s)); }

    // All reads every file; progress comes in list order; the table gets a row per file.
    void allReadsEveryFile()
    {
        scanFolder();
        QList<std::pair<qsizetype, qsizetype>> progress;
        const qsizetype read = dbWait(run.lib->calcSongsHash(sidsInNameOrder(), SongHashCalcType_e::All,
                                                             [&](qsizetype i, qsizetype n) { progress.append({i, n}); }));
        QCOMPARE(read, 4);
        QCOMPARE(progress, (QList<std::pair<qsizetype, qsizetype>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
        QStringList paths;
        for (const QString &n : names) {
            const SongAudioSrcInfo_c info = run.songAt(pathOf(n))->audio.first().info;
            QCOMPARE(info.hash_md5, hexOf(contentOf(n), QCryptographicHash::Md5));
            QCOMPARE(info.hash_sha1, hexOf(contentOf(n), QCryptographicHash::Sha1));
            paths << pathOf(n);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dbWait(run.db->songHash->findByPath(paths)).contains(std::nullopt), 10000);
        const auto rows = dbWait(run.db->songHash->findByPath(paths));
        QCOMPARE(rows[2]->hash1, hexOf(contentOf(names[2]), QCryptographicHash::Md5));
        QCOMPARE(rows[2]->hash2, hexOf(contentOf(names[2]), QCryptographicHash::Sha1));
    }

    // Increment takes the table's digests without reading; only files without a row are read,
    // and each read file's digests go to its own song.
    void incrementTakesKnownRows_data()
    {
        QTest::addColumn<QStringList>("known");
        QTest::addRow("every path known") << names;
        QTest::addRow("some paths known") << QStringList{names[0], names[2]};
        QTest::addRow("none known") << QStringList();
    }
    void incrementTakesKnownRows()
    {
        QFETCH(QStringList, known);
        scanFolder();
        for (const QString &n : known)
            putRow(n, u"md5-of-"_s + n, u"sha1-of-"_s + n);
        const qsizetype read = dbWait(run.lib->calcSongsHash(sidsInNameOrder(), SongHashCalcType_e::Increment));
        QCOMPARE(read, names.size() - known.size());
        for (const QString &n : names) {
            const SongAudioSrcInfo_c info = run.songAt(pathOf(n))->audio.first().info;
            if (known.contains(n)) {
                QCOMPARE(info.hash_md5, u"md5-of-"_s + n);
                QCOMPARE(info.hash_sha1, u"sha1-of-"_s + n);
            } else {
                QCOMPARE(info.hash_md5, hexOf(contentOf(n), QCryptographicHash::Md5));
            }
        }
    }

    // A file gone before its turn is skipped without a word; the others keep their positions.
    void vanishedFile()
    {
        scanFolder();
        QVERIFY(QFile::remove(pathOf(names[1])));
        LogCapture log;
        QList<qsizetype> positions;
        const qsizetype read = dbWait(run.lib->calcSongsHash(sidsInNameOrder(), SongHashCalcType_e::All,
                                                             [&](qsizetype i, qsizetype n) {
                                                                 QCOMPARE(n, 4);
                                                                 positions << i;
                                                             }));
        QCOMPARE(read, 3);
        QCOMPARE(positions, (QList<qsizetype>{1, 3, 4}));
        QCOMPARE(run.songAt(pathOf(names[1]))->audio.first().info.hash_md5, std::nullopt);
        QVERIFY(log.lines().isEmpty());
    }

    // A scan digests only the songs without an MD5, then saves them with their digests.
    void scansDigestOnlyNewSongs()
    {
        run.lib->setScanPaths({folder});
        run.lib->setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        QVERIFY(run.scan(false, SongHashCalcType_e::All));
        const QString known = run.songAt(pathOf(names[0]))->audio.first().info.hash_md5.value_or(QString());
        QCOMPARE(known, hexOf(contentOf(names[0]), QCryptographicHash::Md5));
        QVERIFY(writeFile(pathOf(u"h5.mp3"_s), contentOf(u"h5.mp3"_s)));
        QVERIFY(writeFile(pathOf(names[0]), "changed"));   // not read again: it has its digests
        QList<qsizetype> totals;
        QVERIFY(dbWait(run.lib->load_localSongs(SongHashCalcType_e::All, true, false, true, true, {},
                                                [&](qsizetype, qsizetype n) { totals << n; })));
        QCOMPARE(totals, QList<qsizetype>{1});
        QCOMPARE(run.songAt(pathOf(names[0]))->audio.first().info.hash_md5, known);
        const QList<LocalSongEntityDB> rows = dbWait(run.db->localSong->findAll());
        QCOMPARE(rows.size(), 5);
        for (const LocalSongEntityDB &row : rows)
            QVERIFY(row.data()->audio.first().info.hash_md5.has_value());
    }
};

QTEST_GUILESS_MAIN(TestLocalDigest)
#include "tst_localdigest.moc"
