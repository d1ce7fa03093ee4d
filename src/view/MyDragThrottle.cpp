/*
 * Passes taps straight on and thins out drags: dragTo() stores the newest position, and at most
 * one scheduled callback reports whatever is stored when it runs.
 */
#include "MyDragThrottle.h"

#include <QPointer>
#include <QTimer>

MyDragThrottle::MyDragThrottle(QObject *parent)
    : QObject(parent)
{
    m_schedule = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
}

void MyDragThrottle::setIntervalMs(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    emit intervalMsChanged();
}

void MyDragThrottle::tapDown(double fx, double fy) { emit report(fx, fy, false); }

void MyDragThrottle::dragTo(double fx, double fy)
{
    if (fx == m_x && fy == m_y)
        return;
    m_x = fx;
    m_y = fy;
    if (!m_ready)
        return;
    m_ready = false;
    QPointer<MyDragThrottle> self(this);
    m_schedule(m_interval, [self] {
        if (!self)
            return;
        emit self->report(self->m_x, self->m_y, true);
        // A receiver of report may have deleted this object, so the pointer is checked again.
        if (self)
            self->m_ready = true;
    });
}
