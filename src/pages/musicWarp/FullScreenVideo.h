#pragma once

#include "MyHeldKeys.h"
#include "MyIdleHide.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The full-screen video page's process-wide state, kept while the page is closed and opened
// again: the overlay's hidden flag with its two timers, the frame-step switch and the page's keys.
//
// Overlay (isHiddenMax, true at start; the mouse pointer is hidden with it):
//   setIsHideMax(true)   hidden at once; the timers stay as they are
//   setIsHideMax(false)  nothing while the 500 ms guard runs; otherwise shown, the hide timer
//                        restarted at 3 s (its expiry hides) and the guard started
// So pointer moves, however many, restart the hide timer at most once per 500 ms, and the overlay
// hides 3 s after the last honoured show request. The timers run on `clock` (a steady clock in
// milliseconds; tests put theirs in place and call expire() as their time passes).
//   setHeld(true)        while a press on the overlay lasts (the long press at three times the
//                        speed lives in the overlay) nothing hides it; setHeld(false) restarts the
//                        3 s from the release
//
// Keys (the first rule whose keys are held wins, on presses and auto-repeats only):
//   Space play/pause · Escape leave · Left/Right seek by the forward/rewind step (step × 1000 ms,
//   cut to whole milliseconds) · Up previous · Down next · F11 immersion mode · Ctrl + A Anime4K ·
//   keypad + "frame-step" · keypad − "frame-back-step" (the + and − of the main keys do nothing)
//
// Seen by QML as the singleton "FullScreenVideoState" (Tesselo.MusicWarp).
class FullScreenVideo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FullScreenVideoState)
    QML_SINGLETON
    Q_PROPERTY(bool isHiddenMax READ isHiddenMax NOTIFY isHiddenMaxChanged)
    Q_PROPERTY(bool isShowMoreBtn READ isShowMoreBtn WRITE setIsShowMoreBtn NOTIFY isShowMoreBtnChanged)

    // Before `clock`, which refers to its clock.
    MyIdleHide m_idle;

public:
    static constexpr qint64 hideMs = MyIdleHide::hideMs;
    static constexpr qint64 guardMs = MyIdleHide::guardMs;

    enum class Key_e { None, PlayPause, Back, SeekBack, SeekForward, Prev, Next, Immersion, Anime4K, FrameStep, FrameBackStep };
    Q_ENUM(Key_e)
    struct KeyAction {
        Key_e key = Key_e::None;
        qint64 seekMs = 0;   // the seek's amount (negative back)
        bool operator==(const KeyAction &) const = default;
    };

    static FullScreenVideo *instance();
    static FullScreenVideo *create(QQmlEngine *, QJSEngine *);

    bool isHiddenMax() const { return m_idle.isHidden(); }
    Q_INVOKABLE void setIsHideMax(bool hide) { m_idle.setIsHideMax(hide); }
    Q_INVOKABLE void setHeld(bool held) { m_idle.setHeld(held); }
    bool isHeld() const { return m_idle.isHeld(); }
    // Runs the timers whose time has come (the wake-up timer calls it).
    void expire() { m_idle.expire(); }
    bool hidePending() const { return m_idle.hidePending(); }
    bool guardPending() const { return m_idle.guardPending(); }
    std::function<qint64()> &clock;
    // Back to the start state (tests).
    void reset();

    bool isShowMoreBtn() const { return m_showMore; }
    void setIsShowMoreBtn(bool on);

    static KeyAction keyAction(const MyHeldKeys &keys, double seekStepSeconds);
    static qint64 seekMs(double seekStepSeconds);
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void keyReleased(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void clearKeys() { m_keys.clear(); }
    // What an action does (the program's by default; tests put theirs in place).
    std::function<void(KeyAction)> runKey;

    // The mouse pointer over the page is hidden (Qt::BlankCursor) or shown again; it changes at
    // once, without waiting for the pointer to move.
    Q_INVOKABLE void setPointerHidden(bool hidden);
    bool pointerHidden() const { return m_pointerHidden; }

    // A tap on the video: play or pause without the volume fade.
    Q_INVOKABLE void tapPlayOrPause();
    // A frame step of the frame-step block (back or forth), then the overlay is shown again.
    Q_INVOKABLE void frameStep(bool back);

signals:
    void isHiddenMaxChanged();
    void isShowMoreBtnChanged();

private:
    explicit FullScreenVideo(QObject *parent = nullptr);
    static void runDefault(KeyAction action);

    bool m_showMore = false;
    bool m_pointerHidden = false;
    MyHeldKeys m_keys;
};
