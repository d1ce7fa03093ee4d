#pragma once

#include "MyHeldKeys.h"
#include "MyIdleHide.h"
#include "MySettingTypes.h"

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The now-playing page's process-wide state and rules ("/musicWarp"), kept while the page is
// closed and opened again. The QML page (Tesselo.Pages' MusicWarp) is a thin view over it.
//
// Tabs, each keyed by its index: 0 more panel · 1 lyric · 2 cover · 3 play queue · 4 comments.
// currentIndex is the tab stored in settings row 1300000 (read at start-up, 0–4), else — decided
// when the route guard first opens the page — 2 for a portrait (column) layout and 1 otherwise.
// setCurrentIndex stores the decimal index in that row and, unless told not to, asks the
// portrait pager to jump there (scrollPageRequested).
//
// Controls hidden after idle time (isHiddenMax, effective only in immersion mode): MyIdleHide's
// 3 s hide timer and 500 ms repeat guard. The route guard sets it on opening: hidden for a column
// layout, shown (for 3 s) otherwise.
//
// Keys (first rule whose keys are held wins; presses and auto-repeats only):
//   Ctrl+Left previous tab (0 wraps to 4) · Left seek back by the step · Ctrl+Right next tab
//   (4 wraps to 0) · Right seek forward · Space play/pause · Up previous song · Down next song
//   (a user's click) · F11 immersion · Escape close · F12 day/night theme · Enter full-screen
//   video while the cover area shows a video.
//
// Dragging the page down to close it: pageOffset is the page's offset as a fraction of the view
// height (dragUpdate clamps it to [−0.07, 1]); dragEnd decides between closing (animating to 1)
// and springing back (to 0 in 200 ms).
//
// Seen by QML as the singleton "MusicWarpState" (Tesselo.MusicWarp).
class MusicWarp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicWarpState)
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isHiddenMax READ isHiddenMax NOTIFY isHiddenMaxChanged)
    Q_PROPERTY(bool isLockTap READ isLockTap WRITE setIsLockTap NOTIFY isLockTapChanged)
    Q_PROPERTY(double pageOffset READ pageOffset WRITE setPageOffset NOTIFY pageOffsetChanged)
    Q_PROPERTY(double navigationRailWidth READ navigationRailWidth CONSTANT)

public:
    static constexpr double railWidth = 150;   // design units: the title bar's height, the rail's width
    static constexpr qint64 musicWarpTabRow = 1300000;

    enum class Key_e { None, PrevTab, SeekBack, NextTab, SeekForward, PlayPause, Prev, Next, Immersion, Back,
                       SwitchTheme, FullScreenVideo };
    Q_ENUM(Key_e)
    struct KeyAction {
        Key_e key = Key_e::None;
        qint64 seekMs = 0;
        bool operator==(const KeyAction &) const = default;
    };
    struct Range {
        int min = 0;
        int max = 4;
        bool operator==(const Range &) const = default;
    };
    struct DragEnd {
        bool close = false;
        int durationMs = 200;
    };

    static MusicWarp *instance();
    static MusicWarp *create(QQmlEngine *, QJSEngine *);

    // ---- tabs
    // Decides the start tab by the layout's direction unless it is known (the route guard calls
    // it on every opening); before that the current tab reads as 1.
    Q_INVOKABLE void ensureIndex(bool column);
    int currentIndex() const { return m_index.value_or(1); }
    Q_INVOKABLE void setCurrentIndex(int index, bool doScrollPage = true);
    Q_INVOKABLE void addCurrentIndex(int maxIndex = 4, int minIndex = 0);
    Q_INVOKABLE void subCurrentIndex(int maxIndex = 4, int minIndex = 0);
    std::optional<int> index() const { return m_index; }
    // What a stored row gives at start-up (a settings text, 0–4; anything else is ignored).
    static std::optional<int> parseStoredIndex(const QString &text);
    // The tab read from settings row 1300000 at start-up becomes the current tab (not written back);
    // any other text is ignored.
    void applyStoredIndex(const std::optional<QString> &text);
    // Reads the row and applies it.
    static QCoro::Task<> loadStoredIndex();

    // ---- idle hiding
    bool isHiddenMax() const { return m_idle.isHidden(); }
    Q_INVOKABLE void setIsHideMax(bool hide) { m_idle.setIsHideMax(hide); }
    MyIdleHide &idle() { return m_idle; }
    // Immersion on without switching the window to full screen (the menu's "仅隐藏").
    Q_INVOKABLE static void hideOnly();
    bool isLockTap() const { return m_lockTap; }
    void setIsLockTap(bool on);

    // ---- swipes: the range of the portrait or landscape body's horizontal swipes, none when it
    // has none
    static std::optional<Range> swipeRange(MusicWarpType_e type, bool column);
    // The end of a horizontal drag on a layout's content (velocity in logical px/s, right > 0).
    Q_INVOKABLE void swipeEnd(int layoutType, bool column, double velocityX);
    // The end of a horizontal drag on the landscape cover area.
    Q_INVOKABLE void rowIconSwipeEnd(double velocityX);

    // ---- drag to close
    double pageOffset() const { return m_offset; }
    void setPageOffset(double value);
    static double dragUpdate(double value, double deltaPx, double viewHeightPx);
    static DragEnd dragEnd(double value, double velocityPxPerS);
    Q_INVOKABLE void dragBy(double deltaPx, double viewHeightPx);
    // {close, durationMs} for the drag's end at the current offset.
    Q_INVOKABLE QVariantMap dragRelease(double velocityPxPerS) const;

    // ---- keys
    static KeyAction keyAction(const MyHeldKeys &keys, double seekStepSeconds, bool video);
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void keyReleased(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void clearKeys() { m_keys.clear(); }
    std::function<void(KeyAction)> runKey;   // tests put theirs in place

    // ---- sizes, in design units unless named otherwise
    double navigationRailWidth() const { return railWidth; }
    // Whether the control bar collapses completely in immersion mode for this style and direction.
    static bool hideAll(ImmersionModelType_e style, bool column);
    Q_INVOKABLE static bool hideAllFor(int style, bool column) { return hideAll(ImmersionModelType_e(style), column); }
    Q_INVOKABLE static double ctrlBarHeight(bool immersion, bool hideAll, bool hidden, bool column, double viewHeight);
    // The video frame for a cover view of size `side` in a space `maxWidth` wide (logical px).
    Q_INVOKABLE static QSizeF videoFrame(double side, double maxWidth);
    // The cover side of the landscape cover area (logical px; `unitPx` is one design unit).
    Q_INVOKABLE static double rowIconSide(double width, double height, double unitPx);

    // ---- backgrounds
    // The radial gradient's colours, in order. `portrait`: the layout is a column.
    struct CoverColors {
        std::optional<QColor> dominant, lightVibrant, darkVibrant, lightMuted, darkMuted;
    };
    static QList<QColor> radialColors(bool night, bool portrait, const CoverColors &colors);
    static QList<QColor> bandColors(bool night, const CoverColors &colors);
    // Over the theme store's current colours (a list of colours for QML).
    Q_INVOKABLE static QVariantList radialGradientColors(bool portrait);
    // The blurred band's picture over the theme store's current colours (MusicWarpBlur).
    Q_INVOKABLE static QString bandImageUrl();
    // The tags of the playing source: its kind and its quality.
    Q_INVOKABLE static QStringList tagTexts();
    // The theme store's weather kind, picked from the theme's set when none is set yet.
    Q_INVOKABLE static int ensureWeather();

    // The automatic full-screen rule and the guard's other hooks point here from now on.
    static void installGuardHooks();
    // Back to the start state (tests).
    void reset();

signals:
    void currentIndexChanged();
    void scrollPageRequested(int index);
    void isHiddenMaxChanged();
    void isLockTapChanged();
    void pageOffsetChanged();

private:
    explicit MusicWarp(QObject *parent = nullptr);
    static void runDefault(KeyAction action);

    std::optional<int> m_index;
    MyIdleHide m_idle;
    bool m_lockTap = false;
    double m_offset = 0;
    MyHeldKeys m_keys;
};
