#pragma once

#include "MyHeldKeys.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// The tab frame's rules and its one item of state, the current tab (kept by the navigator,
// MyNavigator_c::tabsIndex: 0 home, 1 music; never stored), for the view TabsPage.qml.
//
// Layout, in design units unless said otherwise:
//   body        the row body (side rail) from a view ratio of 1.0 up, the column body (bottom bar)
//               below it — the adaptive layout's rule with its default ranges
//   rail button B = H − 500, less a further 150 when H > 1200, at most 400, H the height of the
//               frame's main screen; the button's side is B − 30 logical pixels, in a cell of that
//               side plus 30 units
//   drawer      the main screen slides aside by 0.8 of the view width when the view is taller than
//               wide, else by 0.5; a horizontal drag moves it when it starts left of 0.6 of the
//               view width with the drawer closed, or right of it with the drawer open
//
// Keys (the page's table; the first rule whose keys are held wins, on presses and auto-repeats
// only, see MyHeldKeys):
//   Ctrl + Enter  open the now-playing page "/musicWarp"
//   F12           switch between the light and the night theme (a choice of the user's)
//   /             open the search page "/search"
//   Escape        open or close the drawer
//
// Seen by QML as the singleton "TabsPageState" (Tesselo.Tabs).
class TabsPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TabsPageState)
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex WRITE toTabsPage NOTIFY currentIndexChanged)
    Q_PROPERTY(QString homePicture READ homePicture CONSTANT)
    Q_PROPERTY(bool noticeSelected READ noticeSelected NOTIFY noticeChanged)
    Q_PROPERTY(double rowNavigationBarWidth READ rowNavigationBarWidthUnits CONSTANT)
    Q_PROPERTY(double columnNavigationBarHeight READ columnNavigationBarHeightUnits CONSTANT)

public:
    static constexpr double rowNavigationBarWidth = 400;
    static constexpr double columnNavigationBarHeight = 320;
    // The playing-song button's side in the bottom bar.
    static constexpr double defaultIconSide = 270;

    enum class Key_e { None, OpenMusicWarp, SwitchTheme, OpenSearch, ToggleDrawer };
    Q_ENUM(Key_e)

    static TabsPage *instance();
    static TabsPage *create(QQmlEngine *, QJSEngine *);

    // Selects tab 0 or 1; any other index leaves the tab as it is.
    static void toTabsPage(int index);
    static int currentIndex();
    // The home button's picture: "home_1", "home_2" or "home_3", drawn once per run.
    static QString homePicture();

    Q_INVOKABLE static bool isRowBody(double viewWidth, double viewHeight);
    // B in design units for a main-screen height in design units.
    Q_INVOKABLE static double railButtonBase(double heightUnits);
    Q_INVOKABLE static double drawerSlideWidth(double viewWidth, double viewHeight);
    Q_INVOKABLE static bool dragMovesDrawer(bool open, double startX, double viewWidth);

    static Key_e keyAction(const MyHeldKeys &keys);
    // The page's key events (QML: event.key, event.modifiers, event.isAutoRepeat). A press runs
    // the action of the table and answers whether one ran; a release runs nothing.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void keyReleased(int key, int modifiers, bool autoRepeat);
    // The page lost the keyboard focus: the releases go elsewhere.
    Q_INVOKABLE void clearKeys() { m_keys.clear(); }
    // What an action does (the program's by default; tests put theirs in place).
    std::function<void(Key_e)> runKey;

    // The notice button: drawn selected while a notice newer than the ignored one is known.
    bool noticeSelected() const;
    // Fetches the latest notice even when it was ignored, then shows it (or that there is none).
    Q_INVOKABLE void noticeTap();

    double rowNavigationBarWidthUnits() const { return rowNavigationBarWidth; }
    double columnNavigationBarHeightUnits() const { return columnNavigationBarHeight; }

signals:
    void currentIndexChanged();
    void noticeChanged();

private:
    explicit TabsPage(QObject *parent = nullptr);
    static void runDefault(Key_e action);
    void followSettings();

    MyHeldKeys m_keys;
    bool m_followsSettings = false;
};
