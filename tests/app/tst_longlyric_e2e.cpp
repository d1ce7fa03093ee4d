// A lyric with a line of megabytes in the program itself, started in this process with its real
// player on a null sink and its MPRIS service on a private session bus: a tone handed over with a
// side-car ".lrc" beside it.
//  - A line of a million characters (2 MB in memory; one letter, no place to break) shown,
//    highlighted with its eased change of look, then left, on the now-playing page's lyric tab
//    and in its one-line lyric: the program answers MPRIS throughout (asked from a thread of this
//    process over a bus connection of its own), the rows lay out a bounded text, the lyric keeps
//    the line whole.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MusicWarp.h"
#include "PlaylistStore.h"
#include "ProgramStart.h"
#include "RunProcess.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }

// A line of a million characters: the side-car stays under the 1 MiB a local lyric file is read up to.
constexpr qsizetype longChars = 1'000'000;

// A 60 s tone at `name`.wav and its side-car `name`.lrc holding these lines ([mm:ss.00] each).
bool songWithLyric(const QString &name, const QList<std::pair<int, QString>> &lines)
{
    if (runProcess(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, root() + u'/' + name + u".wav"_s, u"synth"_s,
                              u"60"_s, u"sine"_s, u"440"_s}, 60000).code != 0)
        return false;
    QByteArray lrc;
    for (const auto &[seconds, text] : lines)
        lrc += u"[00:%1.00]%2\n"_s.arg(seconds, 2, 10, QChar(u'0')).arg(text).toUtf8();
    QFile side(root() + u'/' + name + u".lrc"_s);
    return side.open(QIODevice::WriteOnly) && side.write(lrc) == lrc.size();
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

    // Plays `name`.wav (its side-car becomes the lyric) and waits for its `lines` lines.
    void play(const QString &name, int lines)
    {
        myDetach(GlobalStore::playlist_s()->playShareList({root() + u'/' + name + u".wav"_s}), u"hand the song over"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->lineCount(), lines, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Play, 20000);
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

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        // Lines far apart: each stays the playing line long after a seek, however slow the machine.
        QVERIFY(songWithLyric(u"long"_s, {{1, u"第一行 冬天"_s}, {15, QString(longChars, u'z')}, {30, u"第三行 夏雨"_s},
                                          {45, u"第四行 秋叶"_s}}));
        startAgreedProgram(engine, app);
        QVERIFY(window(*engine));
    }
    void cleanupTestCase()
    {
        if (app)
            app->closeStores();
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
