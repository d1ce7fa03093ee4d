#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// The hiding of a page's controls after idle time: a hidden flag with a 3 s hide timer and a
// 500 ms repeat guard.
//
//   setIsHideMax(true)   hidden at once; the timers stay as they are
//   setIsHideMax(false)  nothing while the 500 ms guard runs; otherwise shown, the hide timer
//                        restarted at 3 s (its expiry hides) and the guard started
//   setHeld(true)        nothing hides the controls (a press on them lasts); setHeld(false) shows
//                        them and restarts the 3 s hide timer
// So pointer moves, however many, restart the hide timer at most once per 500 ms, and the
// controls hide 3 s after the last honoured show request or the end of a held press. The timers run on `clock` (a steady
// clock in milliseconds; tests put theirs in place and call expire() as their time passes).
class MyIdleHide : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 hideMs = 3000;
    static constexpr qint64 guardMs = 500;

    explicit MyIdleHide(QObject *parent = nullptr);

    bool isHidden() const { return m_hidden; }
    void setIsHideMax(bool hide);
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    // Runs the timers whose time has come (the wake-up timer calls it).
    void expire();
    bool hidePending() const { return m_hideAt.has_value(); }
    bool guardPending() const { return m_guardUntil.has_value(); }
    // Back to hidden with no timer running.
    void reset();
    std::function<qint64()> clock;

signals:
    void hiddenChanged();

private:
    void setHidden(bool hidden);
    void schedule();

    bool m_hidden = true;
    bool m_held = false;
    std::optional<qint64> m_hideAt;
    std::optional<qint64> m_guardUntil;
    QTimer m_wake;
};
