#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The reports of a progress track: a tap reports at once; a drag reports at most once per
// interval (200 ms), always with its newest position, and its last position within one interval
// of the last movement. A movement to the position last stored reports nothing.
//
//   ready --dragTo(new)--> pending (store, schedule) --interval--> report(stored, true), ready
//   pending --dragTo(new)--> pending (store only)
class MyDragThrottle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int intervalMs READ intervalMs WRITE setIntervalMs NOTIFY intervalMsChanged)

public:
    // Runs fn after ms milliseconds on this object's thread (tests drive their own clock).
    using Scheduler = std::function<void(int ms, std::function<void()> fn)>;

    explicit MyDragThrottle(QObject *parent = nullptr);

    int intervalMs() const { return m_interval; }
    void setIntervalMs(int ms);
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }

    Q_INVOKABLE void tapDown(double fx, double fy);
    Q_INVOKABLE void dragTo(double fx, double fy);
    bool isReady() const { return m_ready; }

signals:
    void report(double fx, double fy, bool dragging);
    void intervalMsChanged();

private:
    int m_interval = 200;
    double m_x = 0, m_y = 0;
    bool m_ready = true;
    Scheduler m_schedule;
};
