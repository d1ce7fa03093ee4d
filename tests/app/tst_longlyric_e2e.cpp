// A lyric with a line of megabytes in the program itself, started in this process with its real
// player on a null sink and its MPRIS service on a private session bus: a tone handed over with a
// side-car ".lrc" beside it.
//  - A line of a million characters (2 MB in memory; one letter, no place to break) shown,
//    highlighted with its eased change of look, then left, on the now-playing page's lyric tab
//    and in its one-line lyric: the program answers MPRIS throughout (asked from a thread of this
//    process over a bus connection of its own), the rows lay out a bounded text, the lyric keeps
//    the line whole.
//  - A line of 500 characters that wraps over many rows of text among short lines: the lyric tab
//    keeps the playing line in view at its place before, on and after it, and brings it back
//    there when the window's size changes.
//  - A lyric of 20,000 lines 50 ms apart: paused inside it, the lyric tab draws nothing.
//  - A lyric of some 300,000 lines (12 MiB of text) from the service (the playlist runner, a
//    process of its own on 127.0.0.1): while it arrives the program answers MPRIS, and its GUI
//    thread spends a small part of what reading the answer costs (the parse and the cache's
//    text are made on worker threads); read again from its cache row, the same. A lyric whose
//    answer is past what the client reads into memory is refused with a toast that says so.
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricScrollController.h"
#include "LyricStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyEntityJson.h"
#include "MyGraphicsApi.h"
#include "MyPopup.h"
#include "MyResponse_c.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MusicWarp.h"
#include "PlaylistStore.h"
#include "ProgramStart.h"
#include "QuickTestSupport.h"
#include "RunProcess.h"
#include "StopProcess.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }

// A line of a million characters: the side-car stays under the 1 MiB a local lyric file is read up to.
constexpr qsizetype longChars = 1'000'000;

// The line times of the lyric whose second line wraps over many rows of text (500 characters
// with no place to break but between them).
constexpr int kMs[] = {1000, 3000, 5000, 8000, 11000, 14000};

// A lyric of 20,000 lines 50 ms apart, over a tone of 1000 s.
constexpr int denseLines = 20000;
constexpr int denseSeconds = 1000;

// A tone of `seconds` at `name`.wav and its side-car `name`.lrc holding these lines
// (milliseconds, text; [mm:ss.cc] each). A tone longer than a minute is sampled at 8 kHz in one
// channel, which keeps its file small.
bool songWithLyric(const QString &name, const QList<std::pair<int, QString>> &lines, int seconds = 60)
{
    const bool small = seconds > 60;
    if (runProcess(u"sox"_s, {u"-n"_s, u"-r"_s, small ? u"8000"_s : u"44100"_s, u"-c"_s, small ? u"1"_s : u"2"_s,
                              root() + u'/' + name + u".wav"_s, u"synth"_s, QString::number(seconds), u"sine"_s, u"440"_s},
                   60000).code != 0)
        return false;
    QByteArray lrc;
    for (const auto &[ms, text] : lines)
        lrc += u"[%1:%2.%3]%4\n"_s.arg(ms / 60000, 2, 10, QChar(u'0'))
                   .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                   .arg(ms / 10 % 100, 2, 10, QChar(u'0'))
                   .arg(text)
                   .toUtf8();
    QFile side(root() + u'/' + name + u".lrc"_s);
    return side.open(QIODevice::WriteOnly) && side.write(lrc) == lrc.size();
}

// The text of the large lyrics the runner makes: at least this many bytes of JSON. Its answer (the
// text as a JSON string, about a fifth longer) stays under the 16 MiB the client reads into
// memory; the answer of the second, of 16 MiB of text, is past it.
constexpr qint64 largeTextBytes = 12 * 1024 * 1024;
constexpr qint64 pastTheLimitTextBytes = 16 * 1024 * 1024;

// The CPU time this thread has spent: unlike the time on the clock, what a loaded machine's other
// work cannot stretch.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

SongLyricSrc_c serviceLyric(qint64 lrcid)
{
    return SongLyricSrc_c(QString::number(lrcid), SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt});
}

QQuickWindow *window(QQmlApplicationEngine &engine) { return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)); }

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

// The first shown item of that name.
QQuickItem *shown(QQuickWindow *w, const QString &name)
{
    QList<QQuickItem *> all;
    collect(w->contentItem(), name, all);
    for (QQuickItem *item : std::as_const(all))
        if (item->isVisible() && item->width() > 0 && item->height() > 0)
            return item;
    return nullptr;
}

QQuickItem *row(QQuickItem *list, int index)
{
    QList<QQuickItem *> all;
    if (list)
        collect(list, u"lyricLine%1"_s.arg(index), all);
    return all.value(0);
}

QString rowText(QQuickItem *list, int index)
{
    QList<QQuickItem *> texts;
    if (QQuickItem *r = row(list, index))
        collect(r, u"lyricText"_s, texts);
    return texts.isEmpty() ? u"<no row>"_s : texts.first()->property("text").toString();
}

// Asks the program's MPRIS service for its playback status every 100 ms while it lives, from a
// thread of its own over a bus connection of its own, and keeps the longest wait for an answer.
// The program runs on this process's event loop: when that loop is held, nothing here could
// report, so an answer missing for 20 s ends the process with the failure. A question left
// waiting for 5 s first prints where every thread of the process stands (gdb, when there is one),
// so a failure says what held the loop.
class MprisWatch {
public:
    MprisWatch()
        : m_thread([this] { run(); })
        , m_stallReport([this] { reportStall(); })
    {
    }
    ~MprisWatch() { stop(); }
    // The question still waiting is answered by the loop: it runs until the watch has ended.
    void stop()
    {
        m_stop = true;
        while (!m_ended)
            QTest::qWait(10);
        if (m_thread.joinable())
            m_thread.join();
        if (m_stallReport.joinable())
            m_stallReport.join();
    }
    qint64 longestMs() const { return m_longest; }
    int answers() const { return m_answers; }
    int errors() const { return m_errors; }

private:
    void run()
    {
        const QString name = u"mpris-watch"_s;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            while (!m_stop) {
                QDBusMessage ask = QDBusMessage::createMethodCall(u"org.mpris.MediaPlayer2.tesselo"_s, u"/org/mpris/MediaPlayer2"_s,
                                                                  u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
                ask << u"org.mpris.MediaPlayer2.Player"_s << u"PlaybackStatus"_s;
                QElapsedTimer took;
                took.start();
                m_askedAt = nowMs();
                const QDBusMessage answer = bus.call(ask, QDBus::Block, 20000);
                m_askedAt = 0;
                const qint64 ms = took.elapsed();
                if (answer.type() != QDBusMessage::ReplyMessage && ms < 20000) {
                    if (m_errors++ == 0)   // an answer, if not the one asked for
                        std::fprintf(stderr, "MPRIS answered with an error after %lld ms: %s %s\n", static_cast<long long>(ms),
                                     qPrintable(answer.errorName()), qPrintable(answer.errorMessage()));
                } else if (answer.type() != QDBusMessage::ReplyMessage) {
                    std::fprintf(stderr, "FAIL!  : MPRIS left unanswered for %lld ms: %s\n", static_cast<long long>(ms),
                                 qPrintable(answer.errorMessage()));
                    std::fflush(stderr);
                    std::_Exit(1);
                } else {
                    ++m_answers;
                }
                m_longest = std::max<qint64>(m_longest, ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        QDBusConnection::disconnectFromBus(name);
        m_ended = true;
    }

    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void reportStall()
    {
        bool reported = false;
        while (!m_ended) {
            const qint64 asked = m_askedAt;
            if (!reported && asked > 0 && nowMs() - asked > 5000) {
                reported = true;
                reportOwnThreads("MPRIS unanswered for 5 s;");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<qint64> m_longest{0};
    std::atomic<int> m_answers{0};
    std::atomic<int> m_errors{0};
    std::atomic<qint64> m_askedAt{0};
    std::thread m_thread;
    std::thread m_stallReport;
};

} // namespace

class TestLongLyricEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MyApp> app;
    QProcess runner;
    QString runnerBase;
    QList<std::pair<qint64, int>> largeLyrics;   // lrcid, lines: the runner's, in the order asked

    // The runner's answer to the text of a lyric, asked as any client asks it.
    QByteArray runnerAnswer(qint64 lrcid)
    {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(runnerBase + u"/api/lyric/get/src?lrcid="_s
                                                                         + QString::number(lrcid)))));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 60000))
            return {};
        return reply->readAll();
    }
    // What reading the answer takes on this thread, done as plainly as it can be: its envelope,
    // the lyric text inside and the cache's text of it. With `fromCache`, reading the text alone
    // (what the cache row holds). The least of two goes: the yardstick of what the program's GUI
    // thread must not spend itself while such a lyric arrives.
    double readingCost(const QByteArray &answer, bool fromCache, qsizetype lines)
    {
        double least = 1e9;
        for (int round = 0; round < 2; ++round) {
            const double start = threadCpuSeconds();
            const MyResponse_c envelope = MyResponse_c::fromJsonStr(QString::fromUtf8(answer));
            const std::string &inner = envelope.data.get_ref<const std::string &>();
            const double textStart = threadCpuSeconds();
            const LyricSrcEntity_c text = LyricSrcEntity_c::fromJson(myjson::parse(inner));
            const QString cached = fromCache ? QString() : text.toJsonStr();
            const double end = threadCpuSeconds();
            if (text.lrc.size() != lines || (!fromCache && cached.size() < largeTextBytes / 2))
                return -1;
            least = std::min(least, fromCache ? end - textStart : end - start);
        }
        return least;
    }

    // Plays `name`.wav (its side-car becomes the lyric) and waits for its `lines` lines. A song
    // playing before is paused first: the playing state waited for is the new song's.
    void play(const QString &name, int lines)
    {
        if (GlobalStore::audio_s()->player()->state() == MyAudioState_e::Play) {
            myDetach(GlobalStore::audio_s()->player()->pause(false), u"pause"_s);
            QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Pause, 20000);
        }
        myDetach(GlobalStore::playlist_s()->playShareList({root() + u'/' + name + u".wav"_s}), u"hand the song over"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->lineCount(), lines, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Play, 20000);
        // Paused at 0 ms the player stops (its state machine): a caller's pause waits for the sound.
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::audio_s()->player()->currentMs() > 0, 20000);
    }
    void seek(int ms, int line)
    {
        myDetach(GlobalStore::audio_s()->player()->setCurrent(ms), u"seek"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->slrcIndex(), line, 20000);
    }
    void openTab(int index)
    {
        if (MyRoute_c::currentRoute() != u"/musicWarp"_s) {
            myDetach(MyRoute_c::toNamed(u"/musicWarp"_s), u"open the page"_s);
            QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/musicWarp"_s, 10000);
        }
        MusicWarp::instance()->setCurrentIndex(index);
        QTRY_COMPARE_WITH_TIMEOUT(MusicWarp::instance()->currentIndex(), index, 10000);
    }

    // The lyric whose second line wraps over many rows of text, paused, on the lyric tab. The song
    // is handed over unless it is the current one: play() waits for the new lyric's lines, which
    // the current song's lyric would answer before the new load has ended.
    void playPausedOnTheLyricTab()
    {
        const LyricStore *lyric = GlobalStore::lyric_s();
        if (lyric->lineCount() != 6 || lyric->slrc()->src.lrc[1].content != QString(500, u'字'))
            play(u"k"_s, 6);
        openTab(1);
        if (GlobalStore::audio_s()->player()->state() != MyAudioState_e::Pause)
            myDetach(GlobalStore::audio_s()->player()->pause(false), u"pause"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Pause, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(window(*engine), u"lyricListBase"_s) != nullptr, 20000);
    }
    // Resizes the window and waits for its content to take the size (the window's size reads the
    // size asked for at once, its content follows the X server's answer): whether it did. It
    // waits after a failure too, when it puts the window back for the next case.
    bool resizeWindow(const QSize &size)
    {
        QQuickWindow *w = window(*engine);
        w->resize(size);
        return QTest::qWaitFor([&] { return w->contentItem()->size() == QSizeF(size); }, 10000);
    }
    // The row of `line`, lit, comes to rest in view in the shown lyric list with its bottom at the
    // scroll alignment of the view (a lyric without translations puts the next row's top there;
    // the last row's own bottom), and stays there. `when` goes into the failure's text.
    void restsInPlace(int line, const QString &when)
    {
        const LyricScrollController *scroll = GlobalStore::lyric_s()->lyricScrollController();
        QString where;
        const auto placed = [&] {
            QQuickItem *list = shown(window(*engine), u"lyricListBase"_s);
            QQuickItem *lit = row(list, line);
            if (!list || list->property("highlightIndex").toInt() != line || !lit || !lit->isVisible() || !lit->property("lit").toBool()) {
                where = u"%1: line %2 is not lit in view"_s.arg(when).arg(line);
                return false;
            }
            const qreal alignment = scroll->adaptAlignment() ? 0.6 : 0.45;
            const qreal top = lit->mapToItem(list, QPointF(0, 0)).y();
            const qreal bottom = lit->mapToItem(list, QPointF(0, lit->height())).y();
            where = u"%1: line %2, the lit row from %3 to %4 px, its bottom expected at %5 of %6 px"_s.arg(when).arg(line).arg(top)
                        .arg(bottom).arg(alignment).arg(list->height());
            return qAbs(bottom - alignment * list->height()) < 2 && top < bottom;
        };
        // At rest there, not passing by: there at every look for 600 ms.
        QElapsedTimer there;
        const auto atRest = [&] {
            if (!placed()) {
                there.invalidate();
                return false;
            }
            if (!there.isValid())
                there.start();
            return there.elapsed() >= 600;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(atRest(), qPrintable(where), 10000);
    }

    // Chooses the service lyric as the song's lyric (read again, with `reload`) and waits for its
    // lines, MPRIS asked all along: it answers, and the GUI thread spends less than half the
    // yardstick in CPU time meanwhile.
    void arrivesOffTheGuiThread(qint64 lrcid, int lines, bool reload, double yardstick, const char *how)
    {
        MprisWatch watch;
        const double before = threadCpuSeconds();
        myDetach(GlobalStore::lyric_s()->set_slrc(serviceLyric(lrcid), reload), u"choose the lyric"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->lineCount(), lines, 120000);
        const double spent = threadCpuSeconds() - before;
        watch.stop();
        QVERIFY(watch.answers() > 0);
        QCOMPARE(watch.errors(), 0);
        // The program routes Qt's messages into its log: the figures go to the error stream.
        const QString figures = u"the GUI thread spent %1 s of CPU while the lyric %2, reading it takes %3 s; the longest MPRIS "
                                u"answer took %4 ms"_s.arg(spent, 0, 'f', 3).arg(QLatin1String(how)).arg(yardstick, 0, 'f', 3)
                                    .arg(watch.longestMs());
        std::fprintf(stderr, "%s\n", qPrintable(figures));
        QVERIFY2(spent < yardstick / 2, qPrintable(figures));
        QVERIFY2(watch.longestMs() < 1500, qPrintable(figures));
        QCOMPARE(GlobalStore::lyric_s()->slrc()->src.lrc.constLast().content, u"第%1行"_s.arg(lines));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        // The runner with two large lyrics, and the program pointed at it.
        runner.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s,
                     {u"--large-lyric=%1"_s.arg(largeTextBytes), u"--large-lyric=%1"_s.arg(pastTheLimitTextBytes)});
        QVERIFY(runner.waitForStarted(10000));
        for (int i = 0; i < 1200 && runnerBase.isEmpty(); ++i) {
            runner.waitForReadyRead(100);
            while (runner.canReadLine()) {
                const QString line = QString::fromUtf8(runner.readLine()).trimmed();
                if (line.startsWith(u"listening "_s))
                    runnerBase = line.mid(10);
                else if (line.startsWith(u"large lyric "_s))
                    largeLyrics.append({line.section(u' ', 2, 2).toLongLong(), line.section(u' ', 3, 3).toInt()});
            }
        }
        QVERIFY(runnerBase.startsWith(u"http://127.0.0.1:"_s));
        QCOMPARE(largeLyrics.size(), 2);
        qputenv("TESSELO_SERVICE_URL", (runnerBase + u'/').toUtf8());
        // Lines far apart: each stays the playing line long after a seek, however slow the machine.
        QList<std::pair<int, QString>> dense;
        for (int i = 0; i < denseLines; ++i)
            dense.append({50 * (i + 1), u"第%1行"_s.arg(i)});
        QVERIFY(songWithLyric(u"dense"_s, dense, denseSeconds));
        QVERIFY(songWithLyric(u"k"_s, {{kMs[0], u"one"_s}, {kMs[1], QString(500, u'字')}, {kMs[2], u"two"_s}, {kMs[3], u"three"_s},
                                       {kMs[4], u"four"_s}, {kMs[5], u"five"_s}}));
        QVERIFY(songWithLyric(u"long"_s, {{1000, u"第一行 冬天"_s}, {15000, QString(longChars, u'z')}, {30000, u"第三行 夏雨"_s},
                                          {45000, u"第四行 秋叶"_s}}));
        startAgreedProgram(engine, app);
        QVERIFY(window(*engine));
    }
    void cleanupTestCase()
    {
        if (app)
            app->closeStores();
        stopProcess(runner);
    }

    // The lyric tab first shown while the song is past the long line comes to rest at the playing
    // line, not at the first, and stays there while its rows lay out (paused: nothing moves on).
    void firstShownPastTheLongLine()
    {
        play(u"long"_s, 4);
        openTab(0);
        myDetach(GlobalStore::audio_s()->player()->pause(false), u"pause"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Pause, 20000);
        seek(35000, 2);
        openTab(1);
        QQuickWindow *w = window(*engine);
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shown(w, u"lyricListBase"_s)) != nullptr, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 2, 20000);
        // A lyric without translations scrolls to the line after the playing one: its top at 0.45
        // (0.6 in a small view) of the height down, the playing line right above it. The view
        // scrolls again 300 ms and 1 s after it is shown; the place holds after those too.
        qreal playingTop = -1;
        qreal nextTop = -1;
        const auto placed = [&] {
            QQuickItem *playing = row(list, 2);
            QQuickItem *next = row(list, 3);
            playingTop = playing && playing->isVisible() ? playing->mapToItem(list, QPointF(0, 0)).y() / list->height() : -1;
            nextTop = next && next->isVisible() ? next->mapToItem(list, QPointF(0, 0)).y() / list->height() : -1;
            return (qAbs(nextTop - 0.45) < 0.02 || qAbs(nextTop - 0.6) < 0.02) && playingTop > 0 && playingTop < nextTop;
        };
        const auto where = [&] { return u"the playing row's top at %1, the next row's at %2 of the height"_s.arg(playingTop).arg(nextTop); };
        QTRY_VERIFY2_WITH_TIMEOUT(placed(), qPrintable(where()), 10000);
        QTest::qWait(1500);
        QVERIFY2(placed(), qPrintable(where()));
    }

    // The line of a million characters on the lyric tab before, while and after it is the
    // playing line, and in the one-line lyric of another tab: the program answers MPRIS all
    // along; a row and the one-line lyric lay out a bounded text, the lyric keeps the line.
    void longLineKeepsTheProgramAnswering()
    {
        MprisWatch watch;
        play(u"long"_s, 4);
        QCOMPARE(GlobalStore::lyric_s()->slrc()->src.lrc[1].content, QString(longChars, u'z'));
        seek(8000, 0);
        openTab(1);
        QQuickWindow *w = window(*engine);
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shown(w, u"lyricListBase"_s)) != nullptr, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 0, 20000);

        seek(20000, 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(row(list, 1) && row(list, 1)->property("lit").toBool(), 20000);
        const QString laidOut = rowText(list, 1);
        // A bounded start of the line.
        QVERIFY2(laidOut.size() <= 1000 && laidOut.startsWith(u"zzz"_s) && laidOut.endsWith(u'…'),
                 qPrintable(u"%1 characters"_s.arg(laidOut.size())));
        QTest::qWait(1000);   // the change of look eases out

        // Another tab: its one-line lyric shows the playing line.
        openTab(0);
        QQuickItem *mini = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((mini = shown(w, u"musicWarpMiniLyric"_s)) != nullptr, 20000);
        QCOMPARE(mini->property("line").toString(), laidOut);
        QTest::qWait(1000);

        openTab(1);
        QTRY_VERIFY_WITH_TIMEOUT((list = shown(w, u"lyricListBase"_s)) != nullptr, 20000);
        seek(35000, 2);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 2, 20000);
        QTest::qWait(1000);
        QCOMPARE(GlobalStore::lyric_s()->slrc()->src.lrc[1].content.size(), longChars);

        watch.stop();
        QVERIFY(watch.answers() > 10);
        QCOMPARE(watch.errors(), 0);
        QVERIFY2(watch.longestMs() < 2000, qPrintable(u"the longest MPRIS answer took %1 ms"_s.arg(watch.longestMs())));
    }

    // Past a line that wraps over many rows of text the lyric tab follows on: after each change of
    // the playing line (one by one, a jump back, a walk of two lines through the long one, and a
    // jump from the first line over the long one) the lit row comes to rest in view with its
    // bottom at the scroll alignment of the view (a lyric without translations puts the next
    // row's top there; the last row's own bottom).
    void followsPastALongLine()
    {
        playPausedOnTheLyricTab();
        QTest::qWait(1500);   // the view's own scrolls of its first second end
        const auto followTo = [&](int line) {
            seek(kMs[line] + 500, line);
            restsInPlace(line, u"the line changed"_s);
        };
        // The first line stands as high as the list's top inset lets it: where it goes is not
        // asked here.
        seek(kMs[0] + 500, 0);
        for (const int line : {1, 2, 3, 4, 5, 1, 3}) {
            followTo(line);
            if (QTest::currentTestFailed())
                return;
        }
        seek(kMs[0] + 500, 0);
        followTo(4);
    }

    // A change of the window's size lays the lyric tab's rows out anew (the line of 500 characters
    // over more or fewer rows of text, the sizes of the text with the window's): the line after
    // the long one, lit and at rest, comes back to where a change of line puts it, although no
    // line changes (paused; the next line 3 s on). Scrolled by hand just before, the list is left
    // where the listener put it.
    void resizeKeepsTheLitLineInPlace_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<bool>("byHand");
        QTest::addRow("narrower") << QSize(960, 540) << QSize(560, 540) << false;
        QTest::addRow("wider") << QSize(560, 540) << QSize(1200, 540) << false;
        QTest::addRow("taller") << QSize(960, 540) << QSize(960, 780) << false;
        QTest::addRow("shorter") << QSize(960, 780) << QSize(960, 540) << false;
        QTest::addRow("narrower, scrolled by hand") << QSize(960, 540) << QSize(560, 540) << true;
    }
    void resizeKeepsTheLitLineInPlace()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(bool, byHand);
        QQuickWindow *w = window(*engine);
        const QSize was = w->size();
        const auto back = qScopeGuard([&] { resizeWindow(was); });
        QVERIFY(resizeWindow(from));
        playPausedOnTheLyricTab();
        QTest::qWait(1500);   // the view's own scrolls of its first second end
        seek(kMs[2] + 500, 2);
        restsInPlace(2, u"at %1×%2"_s.arg(from.width()).arg(from.height()));
        if (QTest::currentTestFailed())
            return;

        const LyricScrollController *scroll = GlobalStore::lyric_s()->lyricScrollController();
        if (byHand) {
            // A turn of the wheel over the list: the listener browses.
            QQuickItem *list = shown(w, u"lyricList"_s);
            QVERIFY(list);
            const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
            QWheelEvent turn(at, w->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(w, &turn);
            QTRY_VERIFY_WITH_TIMEOUT(!scroll->autoScroll(), 5000);
        }
        // Whether the listener was browsing at each scroll asked for.
        QList<bool> browsing;
        const auto asked = connect(scroll, &LyricScrollController::scrollRequested, this, [&] { browsing << !scroll->autoScroll(); });
        const auto stopAsking = qScopeGuard([&] { disconnect(asked); });
        QVERIFY(resizeWindow(to));
        if (byHand) {
            // Auto-scroll comes back 5 s after the turn; until then no scroll is asked for.
            QTRY_VERIFY_WITH_TIMEOUT(scroll->autoScroll(), 20000);
            QVERIFY2(!browsing.contains(true), qPrintable(u"%1 scrolls asked for"_s.arg(browsing.size())));
            return;
        }
        restsInPlace(2, u"resized to %1×%2"_s.arg(to.width()).arg(to.height()));
        QCOMPARE(GlobalStore::lyric_s()->slrcIndex(), 2);
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(w->grabWindow().save(folder + u"/longlyric-resized-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                         + u".png"_s));
        }
    }

    // Paused inside a lyric of lines 50 ms apart with the lyric tab shown, and moved far on and
    // far back while paused: once the scroll and the eased change of look have ended, the window
    // draws nothing.
    void pausedOnADenseLyricDrawsNothing()
    {
        play(u"dense"_s, denseLines);
        openTab(1);
        QQuickWindow *w = window(*engine);
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shown(w, u"lyricListBase"_s)) != nullptr, 20000);
        const int shownAt = GlobalStore::lyric_s()->slrcIndex();
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::lyric_s()->slrcIndex() > shownAt + 20, 20000);   // a second played on
        myDetach(GlobalStore::audio_s()->player()->pause(false), u"pause"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Pause, 20000);

        // Line i starts at 50 × (i + 1) ms.
        for (const int line : {13999, 1999}) {
            seek(50 * (line + 1) + 25, line);
            QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), line, 20000);
            QTest::qWait(2000);   // the scroll (300 ms) and the change of look (150 ms) end
            const int frames = quickFramesOver(w, 5000);
            QVERIFY2(frames == 0, qPrintable(u"paused on line %1: %2 frames in 5 s"_s.arg(line).arg(frames)));
            QCOMPARE(GlobalStore::lyric_s()->slrcIndex(), line);
        }
    }

    // A lyric of 12 MiB of text from the service, some 300,000 lines, chosen as the song's lyric:
    // it arrives whole, and meanwhile the program answers MPRIS and its GUI thread spends less
    // than half of what reading the answer once costs on this machine (measured just before, in
    // CPU time, which a loaded machine does not stretch): the envelope, the lyric inside it and
    // the text its cache row gets are made on worker threads. The row then holds the lyric.
    void serviceLyricOfMegabytes()
    {
        const auto [lrcid, lines] = largeLyrics.value(0);
        const QByteArray answer = runnerAnswer(lrcid);
        QVERIFY2(answer.size() > largeTextBytes && answer.size() < 16 * 1024 * 1024, qPrintable(QString::number(answer.size())));
        const double yardstick = readingCost(answer, false, lines);
        QVERIFY(yardstick > 0);
        arrivesOffTheGuiThread(lrcid, lines, false, yardstick, "arrived");
        if (QTest::currentTestFailed())
            return;

        // The cache row, written by a task of its own.
        std::optional<LyricSrcEntityDB> row;
        QTRY_VERIFY_WITH_TIMEOUT((row = QCoro::waitFor(GlobalStore::database_s()->lyricSrc->gets(lrcid)).value(0))
                                     && row->info.data, 60000);
        QCOMPARE(LyricSrcEntity_c::fromJsonStr(*row->info.data), GlobalStore::lyric_s()->slrc()->src);
    }

    // A lyric whose answer is past the 16 MiB the client reads into memory: the request is
    // refused with a toast saying the answer was too large, no lyric is shown, and the program
    // keeps answering MPRIS.
    void serviceLyricPastTheLimit()
    {
        QStringList toasts;
        const auto c = connect(MyPopup::instance(), &MyPopup::changed, this, [&toasts] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                toasts << MyPopup::instance()->text();
        });
        MprisWatch watch;
        myDetach(GlobalStore::lyric_s()->set_slrc(serviceLyric(largeLyrics.value(1).first)), u"choose the lyric"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->lineCount(), 0, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), 30000);
        watch.stop();
        disconnect(c);
        QCOMPARE(toasts, QStringList{u"返回的数据过大"_s});
        QCOMPARE(watch.errors(), 0);
        QVERIFY2(watch.longestMs() < 1500, qPrintable(u"the longest MPRIS answer took %1 ms"_s.arg(watch.longestMs())));
    }

    // The service gone (the runner ended), the large lyric comes from its cache row: again the
    // GUI thread spends less than half of what reading the text costs.
    void cachedLyricOfMegabytes()
    {
        const auto [lrcid, lines] = largeLyrics.value(0);
        const double yardstick = readingCost(runnerAnswer(lrcid), true, lines);
        QVERIFY(yardstick > 0);
        stopProcess(runner);
        QCOMPARE(runner.state(), QProcess::NotRunning);
        arrivesOffTheGuiThread(lrcid, lines, true, yardstick, "was read from its cache");
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestLongLyricEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_longlyric_e2e.moc"
