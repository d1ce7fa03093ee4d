#pragma once

#include "MyLogger.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// What the sleep timer does outside itself. The defaults (MyClocking_c::defaultEnv) are the
// program's: the wall clock, the in-window message list, the toast, the snack bar, the player's
// pause with its default fade and the settings rows; tests give their own.
struct MyClockingEnv_c {
    std::function<qint64()> nowMs;   // milliseconds since the epoch
    // Inserts the timer's message (label, tap action); its id.
    std::function<int(const QString &label, std::function<void()> onTap)> insertMsg;
    // Relabels the message; false when it is no longer in the list.
    std::function<bool(int id, const QString &label)> setMsgLabel;
    std::function<void(int id)> removeMsg;
    std::function<void(const QString &text)> toast;
    std::function<void(const QString &title, const QString &content)> snackBar;
    std::function<void()> pause;
    std::function<void(qint64 id, const QString &value)> writeSetting;
    // Closes the message panel and opens the sheet again (the message's tap).
    std::function<void()> showSheet;
};

// The sleep timer: pauses playback after a chosen length. At most one runs (to()).
//
//   none    --setClock(L >= 1 s)--> running: one message "L 后停止播放", a 60 s tick, the
//                                   deadline at now - 30 s + L
//   running --setClock(L)--------->  running with the new length, a fresh period and deadline,
//                                   the same message
//   running --tick-----------------> remaining -= 60 s, the message shows it ("29:00 后停止播放");
//                                   when under a whole second remains or the wall clock has passed
//                                   the deadline (a late tick after a suspend): pause, snack bar
//                                   "倒计时结束，停止播放", finish
//   running --finish (cancel)------> none: the message removed, no pause
//
// setClock refuses a length under one whole second with the toast "请选择定时时长". A length other
// than the two quick choices (1800 s, 3600 s) is stored as the last custom length (row 1400002,
// whole seconds). Everything runs on the GUI thread.
class MyClocking_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY remainingChanged)

public:
    static constexpr qint64 kIdLastLength = 1400002;
    static constexpr std::chrono::milliseconds tickPeriod{60000};

    static MyClockingEnv_c &env();
    // The program's env (the stores, the popups, the database).
    static MyClockingEnv_c defaultEnv();

    // The running timer, or none (held by MyClockingState_c, which views watch).
    static MyClocking_c *to();
    // Opens the sheet where the user picks a length or cancels the running timer; completes when
    // it has closed.
    static QCoro::Task<QVariant> showSetClocking();
    // Starts a timer of `length`, or restarts the running one with it; false (after the toast)
    // for a length under one whole second.
    static bool setClock(std::chrono::milliseconds length);

    // Restarts the countdown from the length.
    void init();
    // Ends the timer: its message goes, it ticks no more, to() is none.
    Q_INVOKABLE void finish();
    // One tick of the 60 s period (the timer calls it; tests too).
    void tick();
    bool ticking() const { return m_timer.isActive(); }

    qint64 remainingMs() const { return m_remaining.count(); }
    qint64 lengthMs() const { return m_length.count(); }
    qint64 deadlineMs() const { return m_deadlineMs; }
    int messageId() const { return m_messageId; }

    static const MyLogger &mylog();

signals:
    void remainingChanged();

private:
    MyClocking_c(int messageId, std::chrono::milliseconds length);

    QTimer m_timer;
    int m_messageId = -1;
    std::chrono::milliseconds m_length{0};
    std::chrono::milliseconds m_remaining{0};
    qint64 m_deadlineMs = 0;
};
