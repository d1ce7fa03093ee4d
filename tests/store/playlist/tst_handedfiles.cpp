// Files handed to the play queue (command line, second start, drop): each is checked before it
// may replace the queue, skipped ones are told in one toast and logged each with its reason, the
// first playable file plays before the others are checked, and hand-overs take effect in order.
// Over the audio store with a scripted engine and a real database.
#include "MyShareIntake.h"
#include "QueueTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QStringList songNames(const PlaylistEntity_c &list)
{
    QStringList names;
    for (const SongEntity_c &s : list.song)
        names << s.name;
    return names;
}

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// 3 s of 44.1 kHz stereo: above the 500 KB floor of the default filter.
bool makeWav(const QString &path, double seconds = 3)
{
    return ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=44100:duration=%1"_s.arg(seconds),
                   u"-ac"_s, u"2"_s, path});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 7;
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return bytes;
}

// The toasts shown while it lives.
struct ToastCapture {
    QStringList texts;
    QMetaObject::Connection connection;
    ToastCapture()
    {
        connection = QObject::connect(MyPopup::instance(), &MyPopup::changed, [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                texts << MyPopup::instance()->text();
        });
    }
    ~ToastCapture() { QObject::disconnect(connection); }
};

} // namespace

class TestHandedFiles : public QObject {
    Q_OBJECT

    QueueRun run;
    QTemporaryDir m_dir;

    PlaylistStore &queue() { return *run.queue; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The queue as the user left it: two songs, the first one opened.
    void playSomething()
    {
        const PlaylistEntity_c list = testList(2);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        QCOMPARE(run.current(), u"s0"_s);
    }

private slots:
    void initTestCase()
    {
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        QVERIFY(m_dir.isValid());
        for (const QString &name : {u"one.wav"_s, u"two.wav"_s, u"三 four.wav"_s})
            QVERIFY(makeWav(path(name)));
        QVERIFY(QFile::copy(path(u"one.wav"_s), path(u"no extension"_s)));
        QVERIFY(makeWav(path(u"small.wav"_s), 0.5));
        QVERIFY(writeFile(path(u"noise.mp3"_s), noise(600000)));
        QByteArray text;
        while (text.size() < 600000)
            text += "这不是音乐，只是一段文字。 This is no music, only text.\n";
        QVERIFY(writeFile(path(u"notes.flac"_s), text));
        QVERIFY(writeFile(path(u"empty.mp3"_s), {}));
        QVERIFY(QDir().mkpath(path(u"folder.mp3"_s)));
        QVERIFY(QFile::link(path(u"loop-b.mp3"_s), path(u"loop-a.mp3"_s)));
        QVERIFY(QFile::link(path(u"loop-a.mp3"_s), path(u"loop-b.mp3"_s)));
        QVERIFY(QFile::link(path(u"nowhere.mp3"_s), path(u"dangling.mp3"_s)));
    }

    void init()
    {
        QueueRun::wipe();
        run.open();
        GlobalStore::appArg.clear();
        dbWait(queue().initDo());
        queue().disableResetSongMs = 0;
        // Each case starts with no toast showing: a toast of skipped files lets none replace it.
        MyPopup::closeEasy();
    }
    void cleanup() { run.close(); }

    // A file that is not played leaves the queue and the song as they were; the toast tells why
    // and the log names the file with its reason.
    void skippedFiles_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("reason");
        const QString missing = u"已跳过 1 个文件：1 个找不到"_s;
        const QString filtered = u"已跳过 1 个文件：1 个不符合本地文件规则（需是音频文件且不小于 500 KB）"_s;
        const QString notAudio = u"已跳过 1 个文件：1 个无法作为音频播放"_s;
        QTest::addRow("missing") << path(u"gone.mp3"_s) << missing << u"not found"_s;
        QTest::addRow("links that loop") << path(u"loop-a.mp3"_s) << missing << u"links that loop"_s;
        QTest::addRow("a link to nothing") << path(u"dangling.mp3"_s) << missing << u"a link to nothing"_s;
        QTest::addRow("web address") << u"https://127.0.0.1:9/a.mp3"_s << missing << u"not a local file"_s;
        QTest::addRow("folder") << path(u"folder.mp3"_s) << filtered << u"a folder"_s;
        QTest::addRow("no extension") << path(u"no extension"_s) << filtered << u"no audio extension"_s;
        QTest::addRow("under the filter's size") << path(u"small.wav"_s) << filtered << u"under the local-file filter"_s;
        QTest::addRow("empty") << path(u"empty.mp3"_s) << filtered << u"an empty file"_s;
        QTest::addRow("random bytes .mp3") << path(u"noise.mp3"_s) << notAudio << u"not recognised as audio"_s;
        QTest::addRow("text named .flac") << path(u"notes.flac"_s) << notAudio << u"not recognised as audio"_s;
    }
    void skippedFiles()
    {
        QFETCH(QString, arg);
        QFETCH(QString, toast);
        QFETCH(QString, reason);
        playSomething();
        const QStringList opened = run.engine->opened;
        ToastCapture toasts;
        LogCapture log(MyLogLevel::Info);
        QVERIFY(!dbWait(queue().playShareList({arg})));
        QueueRun::settle(100);
        QCOMPARE(run.current(), u"s0"_s);
        QCOMPARE(songNames(queue().slist()), (QStringList{u"s0"_s, u"s1"_s}));
        QCOMPARE(run.engine->opened, opened);
        QCOMPARE(toasts.texts, QStringList{toast});
        QVERIFY2(log.contains(u"skipped a handed file"_s) && log.contains(arg) && log.contains(reason),
                 qPrintable(log.lines().join(u'\n')));
    }

    // Bad files among good ones: the good ones become the queue in the given order, the first of
    // them plays, and one toast counts the others.
    void goodFilesAmongBadOnes()
    {
        playSomething();
        ToastCapture toasts;
        QVERIFY(dbWait(queue().playShareList({path(u"gone.mp3"_s), path(u"one.wav"_s), path(u"noise.mp3"_s),
                                             path(u"two.wav"_s), path(u"notes.flac"_s)})));
        QCOMPARE(run.current(), u"one"_s);
        QCOMPARE(queue().slist().pid, 103);
        QCOMPARE(songNames(queue().slist()), (QStringList{u"one"_s, u"two"_s}));
        QCOMPARE(run.engine->opened.constLast(), QUrl::fromLocalFile(path(u"one.wav"_s)).toString());
        QCOMPARE(toasts.texts, QStringList{u"已跳过 3 个文件：1 个找不到，2 个无法作为音频播放"_s});
        // The saved queue holds both songs, so a restart restores them all.
        const auto rows = dbWait(run.db->song->gets(QList<qint64>{PlaylistEntity_c::currentSongsRowId}));
        QVERIFY(rows.value(0) && rows.value(0)->data());
        QCOMPARE(rows.value(0)->data()->size(), 2);
    }

    // file:// addresses (a desktop entry's %U, a drop) are the files they name.
    void fileAddresses()
    {
        const QString encoded = QUrl::fromLocalFile(path(u"三 four.wav"_s)).toString(QUrl::FullyEncoded);
        QVERIFY(encoded.contains(u"%20"_s));
        QVERIFY(dbWait(queue().playShareList({encoded})));
        QCOMPARE(run.current(), u"三 four"_s);

        queue().playDroppedUrls({QUrl::fromLocalFile(path(u"two.wav"_s)), QUrl(u"https://127.0.0.1:9/x.mp3"_s),
                                 QUrl::fromLocalFile(path(u"one.wav"_s))});
        QTRY_COMPARE(songNames(queue().slist()), (QStringList{u"two"_s, u"one"_s}));
        QCOMPARE(run.current(), u"two"_s);
    }

    // Hand-overs take effect in the order they arrive, the last one winning, however long the
    // check of an earlier one takes.
    void handOversInOrder()
    {
        QStringList slow;
        for (int i = 0; i < 300; ++i)
            slow << path(u"gone %1.mp3"_s.arg(i));
        slow << path(u"one.wav"_s);
        bool firstDone = false, secondDone = false;
        [](QCoro::Task<bool> t, bool *done) -> QCoro::Task<> { co_await std::move(t); *done = true; }(
            queue().playShareList(slow), &firstDone);
        [](QCoro::Task<bool> t, bool *done) -> QCoro::Task<> { co_await std::move(t); *done = true; }(
            queue().playShareList({path(u"two.wav"_s)}), &secondDone);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, 20000);
        QueueRun::settle(100);
        QCOMPARE(run.current(), u"two"_s);
        QCOMPARE(songNames(queue().slist()), QStringList{u"two"_s});
        // A hand-over without a playable file changes nothing, whenever it comes.
        QVERIFY(!dbWait(queue().playShareList({path(u"noise.mp3"_s)})));
        QCOMPARE(run.current(), u"two"_s);
    }

    // The first playable file is opened before the others are checked, and the others join the
    // queue behind it, in order.
    void firstSongPlaysFirst()
    {
        QStringList paths{path(u"one.wav"_s)};
        for (int i = 0; i < 120; ++i) {
            paths << path(u"copy %1.wav"_s.arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QFile::exists(paths.last()) || QFile::link(path(u"two.wav"_s), paths.last()));
        }
        bool done = false;
        qsizetype queuedWhenOpened = -1;
        connect(&queue(), &PlaylistStore::songOpened, this, [&] { queuedWhenOpened = queue().slist().song.size(); },
                Qt::SingleShotConnection);
        [](QCoro::Task<bool> t, bool *finished) -> QCoro::Task<> { co_await std::move(t); *finished = true; }(
            queue().playShareList(paths), &done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(queuedWhenOpened, 1);   // the song opened while the others were still being checked
        QCOMPARE(run.current(), u"one"_s);
        const QStringList names = songNames(queue().slist());
        QCOMPARE(names.size(), 121);
        QCOMPARE(names.value(1), u"copy 000"_s);
        QCOMPARE(names.value(120), u"copy 119"_s);
        QCOMPARE(run.engine->opened, QStringList{QUrl::fromLocalFile(path(u"one.wav"_s)).toString()});
    }

    // While the program starts, hand-overs wait and then go on in arrival order.
    void intakeHoldsUntilOpen()
    {
        MyShareIntake &intake = MyShareIntake::instance();
        intake.hold();
        intake.receive({path(u"one.wav"_s)});
        intake.receive({path(u"two.wav"_s)});
        QueueRun::settle(200);
        QVERIFY(run.engine->opened.isEmpty());
        QCOMPARE(intake.takeHeld(), (QList<QStringList>{{path(u"one.wav"_s)}, {path(u"two.wav"_s)}}));
        intake.receive({path(u"two.wav"_s)});
        intake.receive({path(u"one.wav"_s)});
        intake.open();
        QTRY_COMPARE(run.current(), u"one"_s);
        QTRY_COMPARE(songNames(queue().slist()), QStringList{u"one"_s});
        intake.receive({path(u"two.wav"_s)});   // open: at once
        QTRY_COMPARE(run.current(), u"two"_s);
    }
};

QTEST_GUILESS_MAIN(TestHandedFiles)
#include "tst_handedfiles.moc"
