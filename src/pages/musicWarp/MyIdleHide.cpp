/*
 * Keeps two deadlines, one for hiding and one for the guard, and serves both with a single
 * one-shot timer. Each change of a deadline ends in schedule(), which arms the timer for the
 * nearer one; the timer calls expire(), which acts on what is due and arms it again.
 */
#include "MyIdleHide.h"

#include <QElapsedTimer>

#include <algorithm>

MyIdleHide::MyIdleHide(QObject *parent) : QObject(parent)
{
    clock = [] {
        static QElapsedTimer steady = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return steady.elapsed();
    };
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &MyIdleHide::expire);
}

void MyIdleHide::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
}

void MyIdleHide::setIsHideMax(bool hide)
{
    if (hide) {
        if (!m_held)
            setHidden(true);
        return;
    }
    // The wake-up may come late, so a guard that has run out is cleared here first. After a show
    // at 0, a request at 400 is ignored, while one at 600 moves the hide time to 3600.
    expire();
    if (guardPending())
        return;
    const qint64 now = clock();
    m_hideAt = now + hideMs;
    m_guardUntil = now + guardMs;
    setHidden(false);
    schedule();
}

void MyIdleHide::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    if (held)
        return;
    // The release counts as a show: the controls stay 3 s from it.
    const qint64 now = clock();
    m_hideAt = now + hideMs;
    setHidden(false);
    schedule();
}

void MyIdleHide::expire()
{
    const qint64 now = clock();
    if (m_guardUntil && now >= *m_guardUntil)
        m_guardUntil.reset();
    if (m_hideAt && now >= *m_hideAt) {
        m_hideAt.reset();
        // A deadline that passes during a hold is dropped without hiding; setHeld(false) sets a
        // new one.
        if (!m_held)
            setHidden(true);
    }
    schedule();
}

void MyIdleHide::schedule()
{
    std::optional<qint64> next;
    for (const std::optional<qint64> &at : {m_guardUntil, m_hideAt})
        if (at && (!next || *at < *next))
            next = at;
    if (!next) {
        m_wake.stop();
        return;
    }
    m_wake.start(int(std::max<qint64>(0, *next - clock())));
}

void MyIdleHide::reset()
{
    m_held = false;
    m_hideAt.reset();
    m_guardUntil.reset();
    m_wake.stop();
    setHidden(true);
}
