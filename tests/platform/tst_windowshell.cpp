// The window frame as the user drives it: title bar buttons, the close behaviours with the
// ask-on-close dialog, the pin and its snack bar, immersion mode, moving and resizing.
// Each function runs in a process of its own: quitting ends the event loop for good.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyDesktop.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QCoroTask>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Loads a small QML window around MyWindowBase, connects it to real store objects and a database,
// and drives it with synthetic mouse and key events. The results are read back from QML items
// found by objectName, from the stores, from database rows and from the window itself.
// initTestCase builds all this once, and nothing resets it between functions, so each function
// starts from that state or sets what it needs. Tests that end the program go through exitCodeOf,
// which turns the quit into an exit code.
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ExitAppBtnClickEventType_e)

namespace {

// Lets the tests set store fields directly, without a settings page.
class TestSettingStore : public SettingStore {
public:
    // Started offline: the start-up makes no availability check of the service.
    TestSettingStore() { m_offlineInitApp = true; }
    void setImmersion(bool on)
    {
        m_immersionModel = on;
        update();
    }
};

// The object names are what item() searches for. "base" provides the unit of length, and the scene
// position of "content" shows how far the frame pushes the page down.
const char *kScene = R"(
import QtQuick
import QtQuick.Window
import Tesselo.Components
Window {
    width: 960; height: 540; visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    MyWindowBase {
        objectName: "base"
        anchors.fill: parent
        Rectangle { objectName: "content"; anchors.fill: parent; color: "#ddeeff" }
        // The layers of the application frame that show popups and snack bars.
        MyPopupLayer { anchors.fill: parent }
        MySnackBarLayer { anchors.fill: parent }
    }
}
)";

} // namespace

class TestWindowShell : public QObject {
    Q_OBJECT

    DataBaseStore *m_database = nullptr;
    GlobalStore m_global;
    TestSettingStore m_setting;
    ThemeStore m_theme;
    QQmlApplicationEngine *m_engine = nullptr;
    // The root object of the scene. The engine owns it, so it is not deleted here.
    QQuickWindow *m_window = nullptr;

    // Gives null when no item has that name. Several callers use the result at once, so a renamed
    // item in the QML ends the run there instead of failing a check.
    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(QLatin1String(name)); }
    // For objects looked up without needing an item, such as "exitAsk" and "windowMover".
    QObject *object(const char *name) const { return m_window->findChild<QObject *>(QLatin1String(name)); }
    // Scene coordinates are the window's own, which is what the QTest mouse functions expect.
    QPoint centreOf(QQuickItem *it) const { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
    void click(const char *name)
    {
        QQuickItem *it = item(name);
        // A failed check returns from this helper only: the test is marked as failed, but its
        // caller carries on with the next line.
        QVERIFY2(it, name);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(it));
    }
    qreal unit() const { return item("base")->property("unit").toReal(); }
    // An empty optional stands for a missing row, which the tests keep apart from a row with some
    // text.
    std::optional<QString> row(qint64 id) const
    {
        return QCoro::waitFor(m_database->singletion->getValues(QList<qint64>{id})).value(0);
    }
    // An empty optional removes the row, so a "no row" case holds even when an earlier case stored
    // a value.
    void setRow(qint64 id, const std::optional<QString> &value)
    {
        if (value)
            QCoro::waitFor(m_database->singletion->setValue(id, *value));
        else
            QCoro::waitFor(m_database->singletion->removes(QList<qint64>{id}));
    }
    bool dialogOpen() const
    {
        // A dialog that cannot be found counts as closed.
        QQuickItem *dialog = item("alertDialog");
        return dialog && dialog->isVisible();
    }
    QString pinIcon() const { return item("titleBarPin")->findChild<QQuickItem *>("icon")->property("source").toUrl().fileName(); }

    // Runs `act` inside an event loop and returns that loop's exit code: 0 when the program
    // quit, 99 when nothing ended it within 10 s.
    static int exitCodeOf(std::function<void()> act)
    {
        // `act` is queued with a zero timer so that it runs inside exec(); a quit before that
        // would find no running loop to end. Both timers have the loop as context, so neither
        // fires after this function has returned.
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(99); });
        QTimer::singleShot(0, &loop, act);
        return loop.exec();
    }

private slots:
    void initTestCase()
    {
        // QML reports errors in bindings and scripts as warnings that begin with the file's URL.
        // While this pattern is in force, such a warning is a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        // A desktop with a tray, where a hidden window can be brought back (see closeWithoutTray).
        MyDesktop::setTrayAvailable(true);
        m_database = MyStoreRegistry::put(new DataBaseStore());
        // The database is ready before the stores start, because GlobalStore takes its remembered
        // values from there.
        QCoro::waitFor(m_database->initDataBase());
        m_global.baseInitDo(true);
        // Registered under the base type, so that a lookup of SettingStore finds this instance.
        MyStoreRegistry::put<SettingStore>(&m_setting);
        m_setting.baseInitDo(true);
        m_theme.baseInitDo(true);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "GlobalStore", &m_global);
        // The cast makes SettingStore the registered type; without it the template would deduce
        // the test's subclass. The registrations come before loadData, which resolves the scene's
        // imports.
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "SettingStore", static_cast<SettingStore *>(&m_setting));
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "ThemeStore", &m_theme);
        myRegisterRouteQml();
        // The tests compare Chinese texts, so the locale must not depend on the machine.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        m_engine = new QQmlApplicationEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*m_engine);
        m_engine->loadData(kScene);
        // loadData returns nothing; a scene that fails to load shows up as an empty list of root
        // objects.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        MyDesktop::setMainWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, myWindowWaitMs));
    }

    void titleBarAboveContent()
    {
        QQuickItem *bar = item("titleBar");
        QVERIFY(bar->isVisible());
        // Sizes are given in units of the base item, so the expectation holds at whatever scale
        // the scene has.
        QCOMPARE(bar->height(), 150 * unit());
        QCOMPARE(item("content")->mapToScene(QPointF(0, 0)).y(), bar->height());
    }

    void immersionHidesTitleBar()
    {
        m_setting.setImmersion(true);
        QTRY_VERIFY(!item("titleBar")->isVisible());
        // With the bar hidden the content moves up but not to the top: it goes from 150 units down
        // to 50.
        QCOMPARE(item("content")->mapToScene(QPointF(0, 0)).y(), 50 * unit());
        m_setting.setImmersion(false);
        QTRY_VERIFY(item("titleBar")->isVisible());
    }

    void pinToggledTwice()
    {
        QSignalSpy toggled(&m_global, &GlobalStore::alwaysTopToggled);
        QCOMPARE(pinIcon(), QStringLiteral("pin_d.svg"));
        click("titleBarPin");
        // wait() sees only later emissions, so a signal already sent during the click is caught by
        // the count.
        QVERIFY(toggled.count() == 1 || toggled.wait(2000));
        QVERIFY(m_global.isAlwaysTop());
        QVERIFY(m_window->flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(pinIcon(), QStringLiteral("pin_l.svg"));
        QQuickItem *snack = item("snackBar");
        QTRY_VERIFY(snack->isVisible());
        QCOMPARE(item("snackBarTitle")->property("text").toString(), QStringLiteral("窗口已置顶"));
        QVERIFY(!item("snackBarContent")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!snack->isVisible(), 4000);   // shown for 1.5 s

        click("titleBarPin");
        QVERIFY(toggled.count() == 2 || toggled.wait(2000));
        QVERIFY(!m_global.isAlwaysTop());
        QVERIFY(!(m_window->flags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(pinIcon(), QStringLiteral("pin_d.svg"));
        // Unpinning shows no snack bar. The pause gives an unwanted one time to appear before the
        // check.
        QTest::qWait(200);
        QVERIFY(!snack->isVisible());
    }

    // A night theme's dark title bar takes the light drawings of the icons (a pinned pin keeps its
    // blue one); each of them loads.
    void titleBarIconsFollowTheTheme()
    {
        // A status of 1 is Image.Ready. An icon whose file is missing yields "not loaded", so a
        // correct file name alone does not pass. QTRY_COMPARE calls this again on each try, which
        // allows for icons that load late.
        const auto icons = [this] {
            QStringList names;
            for (const char *button : {"titleBarPin", "titleBarMinimise", "titleBarMaximise", "titleBarClose"}) {
                QQuickItem *icon = item(button)->findChild<QQuickItem *>("icon");
                names << (icon->property("status").toInt() == 1 ? icon->property("source").toUrl().fileName() : QStringLiteral("not loaded"));
            }
            return names;
        };
        m_theme.setIndex(MyThemeIndex_e::NormalNight);
        QTRY_COMPARE(icons(), (QStringList{"pin_d_night.svg", "subtract_night.svg", "expand_night.svg", "cancel_night.svg"}));
        click("titleBarPin");
        QTRY_COMPARE(pinIcon(), QStringLiteral("pin_l.svg"));
        // Unpinned again before the theme changes, because the list for the light theme expects
        // the unpinned drawing.
        click("titleBarPin");
        m_theme.setIndex(MyThemeIndex_e::GlassLight);
        QTRY_COMPARE(icons(), (QStringList{"pin_d.svg", "subtract.svg", "expand.svg", "cancel.svg"}));
    }

    void minimiseAndMaximise()
    {
        click("titleBarMaximise");
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        click("titleBarMaximise");
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        // Minimising comes last, as nothing here restores the window afterwards.
        click("titleBarMinimise");
        QTRY_COMPARE(m_window->visibility(), QWindow::Minimized);
    }

    void logoMovesEdgesResize()
    {
        // A fixed start makes the later numbers exact: a drag by (40, 30) takes the position from
        // (100, 100) to (140, 130).
        m_window->setGeometry(100, 100, 960, 540);
        QTRY_COMPARE(m_window->geometry(), QRect(100, 100, 960, 540));
        const QPoint logo = centreOf(item("titleBarDrag"));
        QTest::mousePress(m_window, Qt::LeftButton, {}, logo);
        QTest::mouseMove(m_window, logo + QPoint(40, 30));
        // The window followed the pointer: in its own coordinates the pointer is back on the logo.
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, logo);
        QTRY_COMPARE(m_window->position(), QPoint(140, 130));

        // Two pixels inside the window, within the strip that resizes. Dragging it by 50 turns a
        // width of 960 into 1010, while the height and the position stay.
        const QPoint rightEdge(m_window->width() - 2, m_window->height() / 2);
        QTest::mousePress(m_window, Qt::LeftButton, {}, rightEdge);
        QTest::mouseMove(m_window, rightEdge + QPoint(50, 0));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, rightEdge + QPoint(50, 0));
        QTRY_COMPARE(m_window->size(), QSize(1010, 540));
        QCOMPARE(m_window->position(), QPoint(140, 130));
    }

    void hideAppHides()
    {
        QCoro::waitFor(m_global.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::HideApp));
        click("titleBarClose");
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!dialogOpen());
    }

    // Asked, remembered, "后台播放": hidden now, and the next close hides without asking.
    void askRememberAndHide()
    {
        QSignalSpy asked(&m_global, &GlobalStore::exitAskRequested);
        click("titleBarClose");
        // Compared without waiting: the signal has to be sent while the click is being handled.
        QCOMPARE(asked.count(), 1);
        QTRY_VERIFY(dialogOpen());
        QVERIFY(!object("exitAsk")->property("remember").toBool());
        click("exitRememberText");   // the text toggles the switch too
        QVERIFY(item("exitRememberSwitch")->property("value").toBool());
        click("alertConfirm");   // "后台播放"
        QTRY_VERIFY(!m_window->isVisible());
        QCOMPARE(m_global.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::HideApp);
        // "3" is the stored form of HideApp, the same text that storedCloseBehaviour feeds back in
        // at a start.
        QCOMPARE(row(GlobalStore::rowExitAppBtnClickEventType), QStringLiteral("3"));

        MyDesktop::showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window, myWindowWaitMs));
        QTRY_VERIFY(!dialogOpen());
        click("titleBarClose");
        QTRY_VERIFY(!m_window->isVisible());
        // Still one: the second close went by the remembered choice and did not ask.
        QCOMPARE(asked.count(), 1);
    }

    // Asked, not remembered, "退出应用": the program ends and the behaviour stays "ask".
    void askQuitWithoutRemembering()
    {
        click("titleBarClose");
        QTRY_VERIFY(dialogOpen());
        // The click is made inside the loop, so the quit has something to end. If the button does
        // nothing, the result is 99 and the comparison fails.
        const int code = exitCodeOf([this] { click("alertCancel"); });
        QCOMPARE(code, 0);
        QCOMPARE(m_global.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::AskForUser);
    }

    void askQuitRemembered()
    {
        click("titleBarClose");
        QTRY_VERIFY(dialogOpen());
        // The one step that differs from askQuitWithoutRemembering; because of it the choice is
        // kept as CloseApp.
        click("exitRememberSwitch");
        const int code = exitCodeOf([this] { click("alertCancel"); });
        QCOMPARE(code, 0);
        QCOMPARE(m_global.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::CloseApp);
    }

    void closeAppQuits()
    {
        QCoro::waitFor(m_global.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::CloseApp));
        const int code = exitCodeOf([this] { click("titleBarClose"); });
        QCOMPARE(code, 0);
        QVERIFY(!dialogOpen());
    }

    // What the close button does after a start with each stored value.
    void storedCloseBehaviour_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<ExitAppBtnClickEventType_e>("expected");
        QTest::addRow("no row") << std::optional<QString>() << ExitAppBtnClickEventType_e::AskForUser;
        QTest::addRow("3 hides") << std::optional<QString>("3") << ExitAppBtnClickEventType_e::HideApp;
        QTest::addRow("2 quits") << std::optional<QString>("2") << ExitAppBtnClickEventType_e::CloseApp;
        QTest::addRow("1 asks") << std::optional<QString>("1") << ExitAppBtnClickEventType_e::AskForUser;
        QTest::addRow("0 is ignored") << std::optional<QString>("0") << ExitAppBtnClickEventType_e::AskForUser;
        QTest::addRow("4 is ignored") << std::optional<QString>("4") << ExitAppBtnClickEventType_e::AskForUser;
        QTest::addRow("x is ignored") << std::optional<QString>("x") << ExitAppBtnClickEventType_e::AskForUser;
    }
    void storedCloseBehaviour()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(ExitAppBtnClickEventType_e, expected);
        // Puts the store in a known state before the row is written, so that nothing this call
        // stores can replace the value under test. The ignored values expect this same AskForUser:
        // with "4" stored, initDo must not move the store away from it.
        QCoro::waitFor(m_global.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::AskForUser));
        setRow(GlobalStore::rowExitAppBtnClickEventType, stored);
        QCoro::waitFor(m_global.initDo());
        QCOMPARE(m_global.exitAppBtnClickEventType(), expected);
        // Only hiding is carried through to a click. A real quit would end the event loop that the
        // remaining rows still need.
        if (expected == ExitAppBtnClickEventType_e::HideApp) {
            MyDesktop::showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(m_window, myWindowWaitMs));
            click("titleBarClose");
            QTRY_VERIFY(!m_window->isVisible());
            QVERIFY(!dialogOpen());
        }
    }

    // Stored "true" puts the window on top at start and writes back what the window has.
    void storedAlwaysTop_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("onTop");
        QTest::addRow("no row") << std::optional<QString>() << false;
        QTest::addRow("false") << std::optional<QString>("false") << false;
        QTest::addRow("TRUE is not true") << std::optional<QString>("TRUE") << false;
        // Last on purpose or not, this row has to stay at the end: nothing unpins the window
        // between rows, and the others expect it not on top.
        QTest::addRow("true") << std::optional<QString>("true") << true;
    }
    void storedAlwaysTop()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, onTop);
        setRow(GlobalStore::rowAlwaysTop, stored);
        QCoro::waitFor(m_global.initDo());
        QTRY_COMPARE(m_global.isAlwaysTop(), onTop);
        QCOMPARE(bool(m_window->flags() & Qt::WindowStaysOnTopHint), onTop);
        // The write-back may finish after the flag has changed, hence the retry. In the other
        // cases the row must be as it was: "TRUE" stays "TRUE" and a missing row stays missing.
        if (onTop)
            QTRY_COMPARE(row(GlobalStore::rowAlwaysTop), QStringLiteral("true"));
        else
            QCOMPARE(row(GlobalStore::rowAlwaysTop), stored);   // not touched
    }

    // The pin writes the state the window has.
    void pinIsStored()
    {
        click("titleBarPin");
        // Waiting for the first write before the second click keeps the two stored states apart.
        QTRY_COMPARE(row(GlobalStore::rowAlwaysTop), QStringLiteral("true"));
        click("titleBarPin");
        QTRY_COMPARE(row(GlobalStore::rowAlwaysTop), QStringLiteral("false"));
    }

    // Without a tray nothing could show a hidden window again: the dialog offers only quitting,
    // and a remembered "后台播放" quits.
    void closeWithoutTray()
    {
        // Overrides what initTestCase set; the close button is then tried with both the asking and
        // the hiding behaviour.
        MyDesktop::setTrayAvailable(false);
        click("titleBarClose");
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(item("alertCancel")->property("text").toString(), QStringLiteral("退出应用"));
        QVERIFY(item("alertCancel")->isVisible());
        QVERIFY(!item("alertConfirm")->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialogOpen());

        QCoro::waitFor(m_global.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::HideApp));
        const int code = exitCodeOf([this] { click("titleBarClose"); });
        QCOMPARE(code, 0);
        // Shows that the program quit without hiding the window first.
        QVERIFY(m_window->isVisible());
    }

    // The window keeps a size at which its title bar works, also without a window manager.
    void minimumSize()
    {
        QCoro::waitFor(MyDesktop::initDesktopWindow());
        QTRY_COMPARE(m_window->size(), QSize(960, 540));
        m_window->resize(10, 10);
        QTRY_COMPARE(m_window->size(), MyDesktop::minimumSize);
        // Dragging the right edge far to the left stops there too.
        const QPoint rightEdge(m_window->width() - 2, m_window->height() / 2);
        // The drag starts at the minimum size already, so any shrinking at all would show in the
        // comparison.
        QTest::mousePress(m_window, Qt::LeftButton, {}, rightEdge);
        QTest::mouseMove(m_window, rightEdge - QPoint(400, 0));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, rightEdge - QPoint(400, 0));
        // The expected result is that nothing changes, so there is no condition to wait for; the
        // pause lets a late resize arrive.
        QTest::qWait(100);
        QCOMPARE(m_window->size(), MyDesktop::minimumSize);
        // At that size the four buttons are within the window and large enough to hit.
        for (const char *name : {"titleBarPin", "titleBarMinimise", "titleBarMaximise", "titleBarClose"}) {
            QQuickItem *button = item(name);
            // Mapped to the scene because a button's own coordinates say nothing about its place
            // in the window.
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(box), name);
            QVERIFY2(box.width() >= 24 && box.height() >= 24, name);
        }
    }

    // The start-up places the window again after its first frame: a window moved and resized
    // in between stays where the user put it.
    void placedOnlyOnce()
    {
        QCoro::waitFor(MyDesktop::initDesktopWindow());
        m_window->setGeometry(40, 30, 1000, 700);
        QTRY_COMPARE(m_window->geometry(), QRect(40, 30, 1000, 700));
        // The second call must leave the geometry alone. The wait after it gives a delayed
        // placement time to show.
        QCoro::waitFor(MyDesktop::initDesktopWindow());
        QTest::qWait(200);
        QCOMPARE(m_window->geometry(), QRect(40, 30, 1000, 700));
        QVERIFY(m_window->isVisible());
    }

    // A click on the title bar, however quick, starts no move: only a press that moves does.
    void clickStartsNoMove()
    {
        m_window->setGeometry(100, 100, 960, 540);
        QTRY_COMPARE(m_window->geometry(), QRect(100, 100, 960, 540));
        // Counts the moves it has started, which tells a press without a move apart from a move
        // that ended where it began.
        QObject *mover = object("windowMover");
        QVERIFY(mover);
        const QPoint logo = centreOf(item("titleBarDrag"));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, logo);
        QTest::mousePress(m_window, Qt::LeftButton, {}, logo);
        QTest::mouseMove(m_window, logo + QPoint(2, 1));   // a hand's tremble, under the drag distance
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, logo + QPoint(2, 1));
        // Covers both the plain click and the press that trembled by (2, 1); the real drag below
        // then brings the count to 1.
        QCOMPARE(mover->property("movesStarted").toInt(), 0);
        QCOMPARE(m_window->position(), QPoint(100, 100));

        QTest::mousePress(m_window, Qt::LeftButton, {}, logo);
        QTest::mouseMove(m_window, logo + QPoint(40, 30));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, logo);
        QCOMPARE(mover->property("movesStarted").toInt(), 1);
        QTRY_COMPARE(m_window->position(), QPoint(140, 130));
    }

    // Escape closes the dialog without quitting or hiding.
    void escapeOnlyCloses()
    {
        click("titleBarClose");
        QTRY_VERIFY(dialogOpen());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialogOpen());
        QVERIFY(m_window->isVisible());
        // Dismissing the dialog is not an answer, so the next close would ask again.
        QCOMPARE(m_global.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::AskForUser);
    }
};

QTEST_MAIN(TestWindowShell)
#include "tst_windowshell.moc"
