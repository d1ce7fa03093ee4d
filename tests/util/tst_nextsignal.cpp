// Waiting for the next emission of a signal that fires several times in a row: the wait ends
// once, emissions after it call into nothing, and a sender going away ends it.
#include "MyNextSignal.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

class Pulse : public QObject {
    Q_OBJECT
signals:
    void changed();
};

namespace {
// Counts its wake-ups; the counter outlives the task so late calls would show.
QCoro::Task<> waitOnce(Pulse *pulse, int *woken)
{
    MyNextSignal next(pulse, &Pulse::changed);
    co_await next.wait();
    ++*woken;
}
} // namespace

class TestNextSignal : public QObject {
    Q_OBJECT
private slots:
    void burstsWakeOnce()
    {
        Pulse pulse;
        int woken = 0;
        QCoro::Task<> task = waitOnce(&pulse, &woken);
        // On and off before the loop runs: both emissions are pending at once.
        emit pulse.changed();
        emit pulse.changed();
        QTRY_COMPARE(woken, 1);
        emit pulse.changed();
        QTest::qWait(50);
        QCOMPARE(woken, 1);
    }

    void senderGoingAwayEndsTheWait()
    {
        auto *pulse = new Pulse;
        int woken = 0;
        QCoro::Task<> task = waitOnce(pulse, &woken);
        delete pulse;
        QTRY_COMPARE(woken, 1);
    }
};

QTEST_GUILESS_MAIN(TestNextSignal)
#include "tst_nextsignal.moc"
