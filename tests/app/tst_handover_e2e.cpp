// The program itself, as a user starts it: files handed over by later starts (0.2 s after the
// first, at the same moment, bad files, a file:// address) are heard on a PulseAudio null sink;
// a first start killed during the agreement asks again; MPRIS Quit and SIGTERM end the program
// with its writes on disk; a read-only documents folder is named on the error screen. Runs on an X server
// of its own with a private session bus.
#include "ProgramDatabase.h"
#include "MyLogger.h"
#include "MySoundRecorder.h"
#include "PlaylistEntity.h"
#include "RunProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s; }
QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString docs() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
// How long the program shows a toast (MyPopup::toastMs).
constexpr int MyPopupToastMs = 3000;

bool ffmpeg(const QStringList &args)
{
    return runProcess(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args, 60000).code == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The entries of the program's info log (or its error log) with this prefix: their message
// parts, in order.
QList<QStringList> logged(const QString &prefix, const QString &log = u"info"_s)
{
    QFile file(docs() + u"//lorimel//log/"_s + log + u".log"_s);
    QList<QStringList> found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QString &entry : QString::fromUtf8(file.readAll()).split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.levelValue != -777 && record.content.prefix == prefix)
            found << record.content.msg.value_or(QStringList());
    }
    return found;
}

// The names of the songs the program opened, in order.
QStringList opened()
{
    QStringList names;
    for (const QStringList &msg : logged(u"play song"_s))
        names << msg.value(1);
    return names;
}

// The names of the songs of the play queue as the program stored it (it stores the queue once it
// holds them).
QStringList storedQueue()
{
    SongEntityDB row;
    row.info.data = storedData(SongEntityDB::collection(), PlaylistEntity_c::currentSongsRowId);
    QStringList names;
    for (const SongEntity_c &song : row.data().value_or(QList<SongEntity_c>()))
        names << song.name;
    return names;
}

QByteArray status()
{
    return runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"status"_s}).out.trimmed();
}

// The volume the program shows over MPRIS (its Volume property).
double shownVolume()
{
    return runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"volume"_s}).out.trimmed().toDouble();
}

} // namespace

class TestHandOverEndToEnd : public QObject {
    Q_OBJECT

    QList<QProcess *> m_programs;

    QProcess *startProgram(const QStringList &args, bool keepErrors = false)
    {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        p->start(program(), args);
        m_programs << p;
        return p;
    }
    static bool finishes(QProcess *p, int ms)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(ms);
    }
    // For a program that did not end: where each of its threads stands (gdb) and the end of what
    // it wrote to its error channel.
    static QByteArray whyNotEnded(QProcess *p)
    {
        const QByteArray stacks = p->state() != QProcess::NotRunning ? threadStacks(p->processId()) : QByteArray();
        return stacks + "\n---- its error channel ----\n" + p->readAllStandardError().right(6000);
    }
    double heardFrequency()
    {
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        QTest::qWait(1500);
        return recorder.stop().frequency;
    }
    // Whether the tone heard is about `frequency`; a song change under way (the status stays
    // "Playing" through it) can still be heard at first, so the caller asks until it is over.
    bool hears(double frequency, double within)
    {
        return qAbs(heardFrequency() - frequency) < within;
    }
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        if (QCoreApplication::arguments().contains(u"readOnlyDocuments"_s) && geteuid() == 0
            && runProcess(u"unshare"_s, {u"-m"_s, u"true"_s}).code != 0)
            QSKIP("as root, a read-only folder needs a mount namespace (unshare -m)");
        QVERIFY(QFile::exists(program()));
        // 20 s tones above the filter's 500 KB; one name with a space for its file:// address.
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=20"_s, u"-ac"_s, u"2"_s, root() + u"/low.wav"_s}));
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=880:duration=20"_s, u"-ac"_s, u"2"_s,
                        root() + u"/high tone.wav"_s}));
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=60"_s, u"-ac"_s, u"2"_s, root() + u"/long.wav"_s}));
        QByteArray noise(600000, Qt::Uninitialized);
        quint32 x = 3;
        for (char &c : noise)
            c = char((x = x * 1664525u + 1013904223u) >> 24);
        QVERIFY(writeFile(root() + u"/noise.mp3"_s, noise));
        QByteArray text;
        while (text.size() < 600000)
            text += "这不是音乐。 No music here.\n";
        QVERIFY(writeFile(root() + u"/notes.flac"_s, text));
        // An MP3 under the local-file filter's 500 KB.
        QVERIFY(writeFile(root() + u"/small.mp3"_s, QByteArray(300000, 's')));
    }

    void cleanup()
    {
        for (QProcess *p : std::as_const(m_programs)) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
        qDeleteAll(m_programs);
        m_programs.clear();
    }

    // A second start as soon as the first has claimed the instance, with a file:// address (what
    // a desktop entry's %U gives): acknowledged, and its file is heard playing; the first start's
    // pause at start and its own file do not undo it.
    void secondStartDuringStartUp()
    {
        agreedBefore();
        const QString socket = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/TesseloMusic"_s;
        const QString lock = socket + u".lock"_s;
        QFile::remove(lock);
        QLocalServer::removeServer(socket);
        QProcess *first = startProgram({root() + u"/low.wav"_s});
        QVERIFY(first->waitForStarted());
        // (A fixed wait let the second start come first on a busy machine: it was then the instance.)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock) || QFile::exists(socket), 20000);
        QProcess *second = startProgram({QUrl::fromLocalFile(root() + u"/high tone.wav"_s).toString(QUrl::FullyEncoded)});
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(opened().value(opened().size() - 1), u"high tone"_s, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hears(880, 80), 15000);
        QCOMPARE(status(), QByteArray("Playing"));
    }

    // Two starts at the same moment: one runs, the other hands its file over, and that file,
    // the last to arrive, is the one heard.
    void twoStartsAtOnce()
    {
        agreedBefore();
        QProcess *a = startProgram({root() + u"/low.wav"_s});
        QProcess *b = startProgram({root() + u"/high tone.wav"_s});
        QVERIFY(a->waitForStarted() && b->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning, 20000);
        QProcess *sender = a->state() == QProcess::NotRunning ? a : b;
        QCOMPARE(sender->exitCode(), 0);
        const QString handed = sender == a ? u"low"_s : u"high tone"_s;
        QTRY_COMPARE_WITH_TIMEOUT(opened().value(opened().size() - 1), handed, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hears(sender == a ? 440 : 880, 80), 15000);
    }

    // Bad files handed to a running player leave its queue and song playing; the log names each.
    void badFilesKeepTheSong()
    {
        agreedBefore();
        QProcess *first = startProgram({root() + u"/low.wav"_s});
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(opened(), QStringList{u"low"_s}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 10000);
        QProcess *second = startProgram({root() + u"/noise.mp3"_s, root() + u"/notes.flac"_s, root() + u"/gone.mp3"_s});
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(logged(u"skipped a handed file"_s).size(), 3, 20000);
        QCOMPARE(opened(), QStringList{u"low"_s});
        QCOMPARE(status(), QByteArray("Playing"));
        QVERIFY(qAbs(heardFrequency() - 440) < 40);
    }

    // Files of the queue replaced by noise while the first plays, then Next. When every file
    // fails, the player tries them in turn until the queue holds none it can play and says so;
    // then nothing sounds and MPRIS clients are not told "Playing". When the first is still
    // good, it plays again after the other failed once, and MPRIS says "Playing".
    void failedQueueIsNotPlaying_data()
    {
        QTest::addColumn<QStringList>("broken");
        QTest::addRow("every song fails") << QStringList{u"one.wav"_s, u"two.wav"_s};
        QTest::addRow("the next fails, the first plays again") << QStringList{u"two.wav"_s};
    }
    void failedQueueIsNotPlaying()
    {
        QFETCH(QStringList, broken);
        agreedBefore();
        QVERIFY(QDir(docs() + u"/lorimel/log"_s).removeRecursively());   // each row reads its own run's log
        const QStringList queue{root() + u"/one.wav"_s, root() + u"/two.wav"_s};
        for (const QString &path : queue) {
            QFile::remove(path);
            QVERIFY(QFile::copy(root() + u"/low.wav"_s, path));
        }
        QProcess *first = startProgram(queue);
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 30000);
        // A handed file sounds early, before the play queue has read the others: they break
        // once the queue holds them, or they would be skipped as what they are by then.
        QTRY_COMPARE_WITH_TIMEOUT(storedQueue(), (QStringList{u"one"_s, u"two"_s}), 30000);
        QFile source(root() + u"/noise.mp3"_s);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray noise = source.readAll();
        for (const QString &name : std::as_const(broken)) {
            QFile::remove(root() + u'/' + name);
            QVERIFY(writeFile(root() + u'/' + name, noise));
        }
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"next"_s}).code, 0);
        if (broken.size() == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(opened(), (QStringList{u"one"_s, u"two"_s, u"one"_s}), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(hears(440, 40), 15000);
            QCOMPARE(status(), QByteArray("Playing"));
            QCOMPARE(logged(u"音乐播放失败"_s, u"error"_s).size(), 1);
            QCOMPARE(opened().size(), 3);
            return;
        }
        const QStringList givenUp{u"当前歌单内的歌曲都不能播放，请刷新或选择其他歌单"_s};
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"toast"_s).contains(givenUp), 30000);
        const qsizetype failures = logged(u"音乐播放失败"_s, u"error"_s).size();
        QVERIFY2(failures >= queue.size(), qPrintable(QString::number(failures)));
        QTRY_VERIFY2_WITH_TIMEOUT(status() != "Playing", "MPRIS still says Playing", 10000);
        MySoundRecorder recorder(root() + u"/failed.raw"_s);
        QTest::qWait(1500);
        const MyHeard heard = recorder.stop(u"0.01%"_s);
        QVERIFY2(heard.seconds < 0.02, qPrintable(QString::number(heard.seconds)));
        QVERIFY(status() != "Playing");
        // Given up: no song is tried again. Each song opened after the first failed once, on
        // its own account (a failed song's late log line is not the next song's failure).
        QCOMPARE(logged(u"音乐播放失败"_s, u"error"_s).size(), failures);
        QCOMPARE(opened().size(), failures + 1);
    }

    // A file skipped for its size is told of in one toast that says how many and why, whether
    // it comes with the first start or is handed to the running program by a later one; the song
    // plays on.
    void skippedFileIsToldOf_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::addRow("first start") << false;
        QTest::addRow("later start") << true;
    }
    void skippedFileIsToldOf()
    {
        QFETCH(bool, handedOver);
        agreedBefore();
        // The rows share the log: each looks at its own entries.
        const qsizetype toastsBefore = logged(u"toast"_s).size(), cutBefore = logged(u"toast cut short"_s).size();
        const qsizetype openedBefore = opened().size();
        const QString small = root() + u"/small.mp3"_s;
        QProcess *first = startProgram(handedOver ? QStringList{root() + u"/low.wav"_s} : QStringList{small, root() + u"/low.wav"_s});
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(opened().mid(openedBefore), QStringList{u"low"_s}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 10000);
        if (handedOver) {
            QProcess *second = startProgram({small});
            QVERIFY(finishes(second, 20000));
            QCOMPARE(second->exitCode(), 0);
        }
        // The program writes each toast it shows to its log, and each one cut short by another
        // before its time.
        const QString told = u"已跳过 1 个文件：1 个不符合本地文件规则（需是音频文件且不小于 500 KB）"_s;
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"toast"_s).mid(toastsBefore).contains(QStringList{told}), 20000);
        // Its time is over.
        QTest::qWait(MyPopupToastMs + 1000);
        for (const QStringList &cut : logged(u"toast cut short"_s).mid(cutBefore))
            QVERIFY2(cut.value(0) != told, qPrintable(u"replaced by "_s + cut.value(1)));
        QCOMPARE(opened().mid(openedBefore), QStringList{u"low"_s});
        QCOMPARE(status(), QByteArray("Playing"));
    }

    // A start that hands its file over plays none of it, although libmpv and the settings are
    // ready before it knows: here the running instance only takes the message, and answers late.
    void handingOverIsSilent()
    {
        agreedBefore();
        const QString path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/TesseloMusic"_s;
        QLocalServer::removeServer(path);
        QLocalServer taker;
        QVERIFY(taker.listen(path));
        QStringList handed;
        connect(&taker, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *socket = taker.nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, socket, [socket, &handed] {
                    const QByteArray frame = socket->peek(socket->bytesAvailable());
                    if (frame.size() < 4 || frame.size() < 4 + qFromBigEndian<quint32>(frame.constData()))
                        return;
                    if (!handed.isEmpty())
                        return;
                    handed << QString::fromUtf8(frame.mid(4));
                    // As a busy instance would: late, within the sender's time for an answer.
                    QTimer::singleShot(700, socket, [socket] {
                        socket->write("A");
                        socket->disconnectFromServer();
                    });
                });
            }
        });
        MySoundRecorder recorder(root() + u"/handing.raw"_s);
        QTest::qWait(1000);   // the recorder is connected
        QProcess *second = startProgram({root() + u"/low.wav"_s});
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 20000);   // the taker answers meanwhile
        QCOMPARE(second->exitCode(), 0);
        QTest::qWait(300);
        const MyHeard heard = recorder.stop(u"0.01%"_s);
        QCOMPARE(handed.size(), 1);
        QVERIFY2(handed.constFirst().contains(u"low.wav"_s), qPrintable(handed.constFirst()));
        QVERIFY2(heard.seconds < 0.02, qPrintable(QString::number(heard.seconds)));
    }

    // A file handed to a new process plays with every stored playback setting from its first
    // sample, although it starts before the settings are restored: a pitch of 1.5 (the 440 Hz
    // tone heard at 660 Hz), a speed of 2 and an equaliser band that cuts the tone by 20 dB. What
    // the user set stays stored, and MPRIS knows the file's length and can seek it.
    void storedPlaybackFromTheFirstSample()
    {
        agreedBefore();
        {
            auto db = MyDataBase_c::openHere(programDatabaseFile());
            QList<SingletionEntityDB> rows{
                SingletionEntityDB::fromCreate(u"2"_s, 1120002), SingletionEntityDB::fromCreate(u"1.5"_s, 1130016),
                SingletionEntityDB::fromCreate(u"true"_s, 1130005),
                SingletionEntityDB::fromCreate(
                    uR"([{"centerFrequency": 660.0, "gain": -20.0, "width": 200.0, "width_type": "h"}])"_s, 1130006)};
            db->singletion.setsSync(rows);
            db->close();
        }
        MySoundRecorder recorder(root() + u"/first.raw"_s);
        QTest::qWait(500);   // the recorder is connected
        QProcess *first = startProgram({root() + u"/long.wav"_s, root() + u"/high tone.wav"_s});
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 30000);
        // The store has restored its settings and the first playing's work is done.
        QTRY_VERIFY_WITH_TIMEOUT(!logged(u"AudioStore.initDo"_s).isEmpty(), 30000);
        QTest::qWait(1000);
        const MyHeard heard = recorder.stop(u"0.1%"_s);
        QVERIFY2(qAbs(heard.frequency - 660) < 40, qPrintable(QString::number(heard.frequency)));
        // The tone at its full level has an RMS of 0.088; the band leaves a tenth of it.
        QVERIFY2(heard.rms < 0.03, qPrintable(QString::number(heard.rms)));
        QCOMPARE(storedRow(1120002).value_or(QString()).toDouble(), 2.0);
        QCOMPARE(storedRow(1130016).value_or(QString()).toDouble(), 1.5);

        const auto position = [] { return runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"position"_s}).out.trimmed().toDouble(); };
        QElapsedTimer clock;
        clock.start();
        const double from = position();
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 1500, 5000);
        const double rate = (position() - from) / (double(clock.elapsed()) / 1000);
        QVERIFY2(rate > 1.5 && rate < 2.5, qPrintable(QString::number(rate)));

        QTRY_VERIFY_WITH_TIMEOUT(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"metadata"_s, u"mpris:length"_s})
                                         .out.trimmed()
                                         .toLongLong()
                                     > 59000000,
                                 10000);
        const RunResult canSeek = runProcess(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, u"org.mpris.MediaPlayer2.tesselo"_s,
                                                          u"--object-path"_s, u"/org/mpris/MediaPlayer2"_s, u"--method"_s,
                                                          u"org.freedesktop.DBus.Properties.Get"_s,
                                                          u"org.mpris.MediaPlayer2.Player"_s, u"CanSeek"_s});
        QVERIFY2(canSeek.out.contains("true"), canSeek.out.constData());
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"position"_s, u"45"_s}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 45, 10000);
    }

    // After a restart the song of the last run is back, paused, as the window shows it: with
    // "记住播放进度" where it was left, without it at its start. MPRIS clients see it Paused at
    // that position, with its title and length, and Play goes on from there.
    void restoredSongIsPausedOverMpris_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addRow("position remembered") << true;
        QTest::addRow("position not remembered") << false;
    }
    void restoredSongIsPausedOverMpris()
    {
        QFETCH(bool, remember);
        agreedBefore();
        {
            auto db = MyDataBase_c::openHere(programDatabaseFile());
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(remember ? u"true"_s : u"false"_s, 1130007)};
            db->singletion.setsSync(rows);
            db->close();
        }
        const auto position = [] {
            return runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"position"_s}).out.trimmed().toDouble();
        };
        const auto metadata = [](const QString &key) {
            return runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"metadata"_s, key}).out.trimmed();
        };
        QProcess *first = startProgram({root() + u"/long.wav"_s});
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(metadata(u"mpris:length"_s).toLongLong() > 59000000, 10000);
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"position"_s, u"42"_s}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 42, 10000);
        if (remember)   // the position is stored at most once a second
            QTRY_VERIFY_WITH_TIMEOUT(storedRow(1130008).value_or(QString()).toLongLong() >= 42000, 10000);
        first->terminate();
        if (!finishes(first, 60000))
            QFAIL(whyNotEnded(first).constData());
        const double left = remember ? storedRow(1130008).value_or(QString()).toDouble() / 1000 : 0;

        QProcess *again = startProgram({});
        QVERIFY(again->waitForStarted());
        // The start restores the queue, then (300 ms later) the position, then pauses.
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"play song"_s).size() >= 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Paused"), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(position() - left) < 0.5, qPrintable(QString::number(position())), 10000);
        QCOMPARE(metadata(u"xesam:title"_s), QByteArray("long"));
        QVERIFY2(metadata(u"mpris:length"_s).toLongLong() > 59000000, metadata(u"mpris:length"_s).constData());
        QTest::qWait(1000);   // nothing moves while paused
        QCOMPARE(status(), QByteArray("Paused"));
        QVERIFY2(qAbs(position() - left) < 0.5, qPrintable(QString::number(position())));

        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"play"_s}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(position() > left + 0.5, 10000);
        QVERIFY2(position() < left + 10, qPrintable(QString::number(position())));
        QTRY_VERIFY_WITH_TIMEOUT(hears(440, 40), 15000);
    }

    // A first start killed while the agreement shows has not agreed: the next start asks again.
    void killedDuringTheAgreement()
    {
        for (int start = 1; start <= 2; ++start) {
            QProcess *started = startProgram({});
            QVERIFY(started->waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(int(logged(u"first-start agreement asked"_s).size()), start, 30000);
            QVERIFY(storedRow(1200005).has_value());   // the settings were read and written
            started->kill();
            QVERIFY(finishes(started, 60000));   // a loaded machine can take its time to reap it
            QCOMPARE(storedRow(1200000), std::nullopt);
        }
    }

    // MPRIS Quit, and SIGTERM as a desktop session sends it at logout, end the program as the
    // close button's quit does: its writes are on disk and the database is closed whole, with no
    // write-ahead log left beside it. The workers that start the handed file early must not be
    // taken for the toolkit's main thread.
    void quitEndsAsItsOwnQuit_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<QString>("volume");
        QTest::addRow("MPRIS Quit") << false << u"0.3"_s;
        QTest::addRow("SIGTERM") << true << u"0.4"_s;
    }
    void quitEndsAsItsOwnQuit()
    {
        QFETCH(bool, bySignal);
        QFETCH(QString, volume);
        agreedBefore();
        QProcess *first = startProgram({root() + u"/low.wav"_s}, true);
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QByteArray("Playing"), 30000);
        QCOMPARE(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"volume"_s, volume}).code, 0);
        // The program takes the volume in steps of its own (the bus, the player): the quit comes
        // once it shows it.
        QTRY_COMPARE_WITH_TIMEOUT(shownVolume(), volume.toDouble(), 10000);
        QVERIFY(QFile::exists(programDatabaseFile() + u"-wal"_s));   // open, in use
        if (bySignal) {
            first->terminate();
        } else {
            const RunResult quit = runProcess(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, u"org.mpris.MediaPlayer2.tesselo"_s,
                                                          u"--object-path"_s, u"/org/mpris/MediaPlayer2"_s, u"--method"_s,
                                                          u"org.mpris.MediaPlayer2.Quit"_s});
            QVERIFY2(quit.code == 0, quit.err.constData());
        }
        if (!finishes(first, 60000))
            QFAIL(whyNotEnded(first).constData());
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        // Looked at before the row is read: a reader may make a log of its own.
        QVERIFY(!QFile::exists(programDatabaseFile() + u"-wal"_s));
        QCOMPARE(storedRow(1130009), std::optional<QString>(volume));
        const QByteArray errors = first->readAllStandardError();
        QVERIFY2(!errors.contains("not created in the main() thread"), errors.constData());
    }

    // A documents folder that cannot be written: the error screen names it, in words, and takes
    // no files from later starts.
    void readOnlyDocuments()
    {
        QDir().mkpath(docs());
        auto *p = new QProcess(this);
        m_programs << p;
        if (geteuid() == 0) {
            p->start(u"unshare"_s, {u"-m"_s, u"sh"_s, u"-c"_s, u"mount -t tmpfs -o ro none \"$1\" && exec \"$2\""_s,
                                   u"sh"_s, docs(), program()});
        } else {
            QFile::setPermissions(docs(), QFile::ReadOwner | QFile::ExeOwner);
            p->start(program(), {});
        }
        QVERIFY(p->waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p->readAllStandardError()).contains("start-up failed"), 30000);
        QVERIFY2(err.contains(u"无法写入它的文件夹"_s.toUtf8()) && err.contains(docs().toUtf8()), err.constData());
        QVERIFY2(!err.contains("#0 "), err.constData());   // no stack: nothing in the program failed
        // A later start's file cannot play here: that start says so and ends with an error,
        // instead of ending as if it had been taken.
        QProcess *second = startProgram({root() + u"/low.wav"_s}, true);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second->exitCode(), 1);
        const QByteArray said = second->readAllStandardError();
        QVERIFY2(said.contains("did not take the arguments") && said.contains("error screen"), said.constData());
        QFile::setPermissions(docs(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestHandOverEndToEnd)
#include "tst_handover_e2e.moc"
