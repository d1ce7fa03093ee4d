// The tab frame as a user drives the program itself: real key presses and clicks (xdotool) on an
// X server of its own. "/" opens the search page, Escape opens and closes the drawer, and the
// drawer's quit dialog ends the process with code 0, its settings on disk. What the window shows
// is read from screenshots of the whole screen (ImageMagick's import).
#include "ProgramDatabase.h"
#include "RunProcess.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s; }
QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }

// The window is given this size, so that the places clicked below are where the controls are.
constexpr int windowW = 1000;
constexpr int windowH = 700;

// xdotool on a display under load at times fails to connect: a failed run is tried again.
RunResult xdo(const QStringList &args)
{
    RunResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runProcess(u"xdotool"_s, args);
        if (r.code == 0)
            break;
        QTest::qWait(200);
    }
    return r;
}

// The share of sampled pixels of the window's area that differ clearly between two pictures. The
// theme's light colours are close to each other: the drawer sliding out changes about 3 % of them.
double difference(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1.0;
    int differing = 0, sampled = 0;
    for (int y = 0; y < std::min(windowH, a.height()); y += 4) {
        for (int x = 0; x < std::min(windowW, a.width()); x += 4) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            ++sampled;
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    }
    return sampled ? double(differing) / sampled : 1.0;
}

// How far the window's content of `a` below its title bar (which stays) lies moved right in `b`:
// the smallest shift s (of at least `least` pixels) for which b, s pixels right, shows what a
// showed (but for 1 % of the pixels: the page's background gradient stays too); -1 when there is
// none.
int shiftRight(const QImage &a, const QImage &b, int least)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return -1;
    const int w = std::min(windowW, a.width()), h = std::min(windowH, a.height());
    constexpr int titleBar = 80;
    for (int s = least; s < w - 40; ++s) {
        int differing = 0, sampled = 0;
        for (int y = titleBar; y < h; y += 6)
            for (int x = 0; x + s < w; x += 6) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x + s, y);
                ++sampled;
                if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 48)
                    ++differing;
            }
        if (sampled && double(differing) / sampled < 0.01)
            return s;
    }
    return -1;
}

// The share of sampled pixels of the window's area that are darker in b than in a.
double darkened(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0;
    int darker = 0, sampled = 0;
    for (int y = 0; y < std::min(windowH, a.height()); y += 4)
        for (int x = 0; x < std::min(windowW, a.width()); x += 4) {
            ++sampled;
            if (QColor(b.pixel(x, y)).lightness() + 8 < QColor(a.pixel(x, y)).lightness())
                ++darker;
        }
    return sampled ? double(darker) / sampled : 0;
}

} // namespace

class TestTabsEndToEnd : public QObject {
    Q_OBJECT

    QProcess *m_program = nullptr;
    QString m_window;
    int m_shots = 0;

    QImage shot()
    {
        const QString file = root() + u"/shot%1.png"_s.arg(++m_shots);
        if (runProcess(u"import"_s, {u"-window"_s, u"root"_s, file}, 30000).code != 0)
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    // The screen once it has come to rest (two pictures 400 ms apart alike).
    QImage settled()
    {
        QImage last = shot();
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(400);
            QImage next = shot();
            if (difference(last, next) < 0.002)
                return next;
            last = next;
        }
        return last;
    }
    // The screen once it has changed clearly from a picture and come to rest: a loaded machine may
    // take a while to build a page, and two alike pictures before the change are not its end.
    // The last picture when nothing changes within the time-out.
    QImage changedFrom(const QImage &before)
    {
        for (int i = 0; i < 60; ++i) {
            if (difference(before, shot()) > 0.015)
                return settled();
            QTest::qWait(500);
        }
        return settled();
    }
    // The screen once it is back to a picture (within a few pixels), else the last one.
    QImage backTo(const QImage &before)
    {
        for (int i = 0; i < 60; ++i) {
            if (difference(before, shot()) < 0.005)
                return settled();
            QTest::qWait(500);
        }
        return settled();
    }
    void key(const QString &name)
    {
        QCOMPARE(xdo({u"key"_s, name}).code, 0);
    }
    void click(int x, int y)
    {
        QCOMPARE(xdo({u"mousemove"_s, QString::number(x), QString::number(y)}).code, 0);
        QTest::qWait(200);
        QCOMPARE(xdo({u"click"_s, u"1"_s}).code, 0);
    }
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display");
        if (runProcess(u"xdotool"_s, {u"version"_s}).code != 0 || runProcess(u"import"_s, {u"-version"_s}).code != 0)
            QSKIP("needs xdotool and ImageMagick's import");
        QVERIFY(QFile::exists(program()));
        agreedBefore();
        // The display takes clients (a server just started under load may refuse the first ones).
        // (QTRY evaluates its condition again once it holds: the conditions below stay true once
        // reached, whatever a later xdotool run says.)
        bool served = false;
        QTRY_VERIFY_WITH_TIMEOUT(served = served || xdo({u"getmouselocation"_s}).code == 0, 30000);
        // The program's window, once it is mapped; a start that cannot reach the display is tried
        // again.
        for (int attempt = 0; attempt < 3 && m_window.isEmpty(); ++attempt) {
            delete m_program;
            m_program = new QProcess(this);
            m_program->setProcessChannelMode(QProcess::ForwardedChannels);
            m_program->start(program(), {});
            QVERIFY(m_program->waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(
                [this] {
                    if (m_program->state() != QProcess::Running || !m_window.isEmpty())
                        return true;
                    const RunResult found = xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(m_program->processId())});
                    m_window = QString::fromLatin1(found.out).split(u'\n', Qt::SkipEmptyParts).value(0);
                    return !m_window.isEmpty();
                }(),
                60000);
            if (m_window.isEmpty())
                QTest::qWait(1000);
        }
        QVERIFY2(m_program->state() == QProcess::Running, "the program ended before it showed its window");
        // At the top left corner, in the size the places below are measured in (the program sets
        // its own size while it starts: the size is given again until it stays).
        bool placed = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            placed = placed || [this] {
                xdo({u"windowmove"_s, m_window, u"0"_s, u"0"_s});
                xdo({u"windowsize"_s, m_window, QString::number(windowW), QString::number(windowH)});
                QTest::qWait(500);
                const QByteArray geometry = xdo({u"getwindowgeometry"_s, u"--shell"_s, m_window}).out;
                return geometry.contains("X=0\n") && geometry.contains("Y=0\n")
                       && geometry.contains("WIDTH=" + QByteArray::number(windowW) + "\n")
                       && geometry.contains("HEIGHT=" + QByteArray::number(windowH) + "\n");
            }(),
            30000);
        QCOMPARE(xdo({u"windowfocus"_s, u"--sync"_s, m_window}).code, 0);
        // Parked off the controls, so that no hover changes what is seen.
        QCOMPARE(xdo({u"mousemove"_s, u"1270"_s, u"790"_s}).code, 0);
    }

    void cleanupTestCase()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

    void escapeTogglesTheDrawer()
    {
        // The first frame and the start-up's pages settle first.
        QTest::qWait(2000);
        const QImage closed = settled();
        key(u"Escape"_s);
        const QImage open = changedFrom(closed);
        // The main screen slid right, whole, by the drawer's width: what lies left of it is new.
        const int slid = shiftRight(closed, open, windowW / 5);
        QVERIFY2(slid > 0, "the drawer did not open: the main screen did not slide aside");
        QVERIFY2(difference(closed.copy(0, 0, slid, windowH), open.copy(0, 0, slid, windowH)) > 0.03, "nothing shows beside the main screen");
        key(u"Escape"_s);
        const QImage closedAgain = backTo(closed);
        QVERIFY2(difference(closed, closedAgain) < 0.005, "the drawer did not close");
    }

    void slashOpensTheSearch()
    {
        const QImage tabs = settled();
        QVERIFY(!storedRow(1300001));
        key(u"slash"_s);
        const QImage search = changedFrom(tabs);
        // A page over the tab frame; its guard below tells that it is the search page.
        QVERIFY2(difference(tabs, search) > 0.015, "no page opened");
        // The search page's guard restored the type: without the Bilibili plugin, local songs.
        QTRY_COMPARE_WITH_TIMEOUT(storedRow(1300001), std::optional<QString>(u"2"_s), 10000);
        // Escape goes back to the tab frame, and only that: the drawer stays closed.
        key(u"Escape"_s);
        QVERIFY2(difference(tabs, backTo(tabs)) < 0.005, "the search page did not close");
        QTest::qWait(1000);   // a drawer opened by the same press would be sliding out by now
        QVERIFY2(difference(tabs, settled()) < 0.005, "the Escape that closed the search page also opened the drawer");
    }

    void quitDialogEndsTheProgram()
    {
        const QImage tabs = settled();
        key(u"Escape"_s);
        const QImage drawer = changedFrom(tabs);
        QVERIFY2(shiftRight(tabs, drawer, windowW / 5) > 0, "the drawer did not open");
        // The drawer's row "退出应用", then the dialog's confirm button.
        click(quitRow.x(), quitRow.y());
        const QImage dialog = changedFrom(drawer);
        // A dialog on its barrier: the window darkens nearly everywhere.
        QVERIFY2(darkened(drawer, dialog) > 0.6, "the quit dialog did not show");
        click(confirm.x(), confirm.y());
        QVERIFY(m_program->state() == QProcess::NotRunning || m_program->waitForFinished(30000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        // What was chosen during the run is on disk.
        QCOMPARE(storedRow(1300001), std::optional<QString>(u"2"_s));
    }

private:
    // Places in the window of windowW × windowH at the screen's corner.
    const QPoint quitRow{101, 474};
    const QPoint confirm{553, 421};
};

QTEST_GUILESS_MAIN(TestTabsEndToEnd)
#include "tst_tabs_e2e.moc"
