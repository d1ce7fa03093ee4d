/*
 * Gives views one lasting object to bind to while the clocks behind it come and go. Calls from the
 * sheet go to MyClocking_c, which reports a new or ended clock back through setClock, and that
 * clock's remainingChanged is passed on as changed. Lengths from QML and from the settings row are
 * checked here, with 0 standing for an unusable one.
 */
#include "MyClockingState.h"

#include "GlobalStore.h"
#include "MyClocking.h"
#include "MyParse_c.h"

#include <cmath>

MyClockingState_c::MyClockingState_c(QObject *parent)
    : QObject(parent)
{
}

MyClockingState_c *MyClockingState_c::instance()
{
    static MyClockingState_c *const s = new MyClockingState_c();
    return s;
}

void MyClockingState_c::setClock(MyClocking_c *clock)
{
    if (m_clock == clock)
        return;
    // An ended clock is deleted later, from the event loop. If it stayed connected, its destroyed
    // signal would clear a new clock set in the meantime.
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock;
    if (clock) {
        connect(clock, &MyClocking_c::remainingChanged, this, &MyClockingState_c::changed);
        connect(clock, &QObject::destroyed, this, [this] { setClock(nullptr); });
    }
    emit changed();
}

qint64 MyClockingState_c::remainingMs() const { return m_clock ? m_clock->remainingMs() : 0; }

QUrl MyClockingState_c::sheetUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/audio/SetClockingSheet.qml")); }

MyQmlTask MyClockingState_c::open() { return MyClocking_c::showSetClocking(); }

bool MyClockingState_c::setClock(double seconds)
{
    // NaN and infinity become 0, which MyClocking_c refuses with its toast. The clamp comes before
    // the cast because a double outside the range of qint64 has no defined conversion.
    const double ms = std::isfinite(seconds) ? seconds * 1000.0 : 0.0;
    return MyClocking_c::setClock(std::chrono::milliseconds(qint64(std::clamp(ms, 0.0, 1e15))));
}

void MyClockingState_c::cancel()
{
    // finish clears m_clock through setClock during this call; the object itself lives on until
    // the event loop deletes it.
    if (m_clock)
        m_clock->finish();
}

QCoro::Task<qint64> MyClockingState_c::readLastLength()
{
    QCoro::Task<std::optional<QString>> reading = GlobalStore::settingValue(MyClocking_c::kIdLastLength);
    const std::optional<QString> text = co_await std::move(reading);
    bool ok = false;
    const qint64 seconds = text ? text->trimmed().toLongLong(&ok) : 0;
    co_return ok && seconds > 0 ? seconds : 0;
}

MyQmlTask MyClockingState_c::lastLength()
{
    // The lambda captures nothing, since its closure is gone after this statement while the
    // coroutine may still be waiting; a parameter is copied into the coroutine's frame.
    return [](QPointer<MyClockingState_c>) -> QCoro::Task<QVariant> {
        QCoro::Task<qint64> reading = readLastLength();
        const qint64 seconds = co_await std::move(reading);
        co_return QVariant::fromValue(seconds);
    }(this);
}

QString MyClockingState_c::lengthText(double seconds)
{
    // Fractions are dropped, so 5400.9 reads as 5400 s; zero, negative and non-finite values give
    // the text for 0.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return MyParse_c::formatDurationStr(std::chrono::seconds(whole),
                                        {MySeparatorType_e::Char, MyFormatDurationType_e::AutoHM});
}
