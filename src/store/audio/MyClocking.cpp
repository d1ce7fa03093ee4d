/*
 * Counts a chosen length down in 60 s steps, then pauses playback. setClock creates a clock, or
 * restarts the one to() finds; init sets the remaining time and the deadline, and the timer calls
 * tick until it pauses and hands over to finish, which is also the way out for a cancel. The
 * countdown reaches the player, the messages and the settings only through the functions in env().
 * The message id, fixed at creation, links each relabel and the final removal to the same list
 * entry.
 */
#include "MyClocking.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MsgStore.h"
#include "MyClockingState.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyViewStr.h"

#include <QDateTime>

namespace {

// Words for a length just chosen; tick formats the remaining time with the default options
// instead, as in 29:00.
QString lengthLabel(std::chrono::milliseconds length)
{
    return MyParse_c::formatDurationStr(length, {MySeparatorType_e::Char, MyFormatDurationType_e::AutoHM});
}

// The in-window message list, when the program has one.
MsgStore *msgList() { return MyStoreRegistry::has<MsgStore>() ? MsgStore::to() : nullptr; }

QString stopLabel(const QString &time) { return time + u' ' + MyViewStr_e::tip_setClocking_stop(); }

} // namespace

const MyLogger &MyClocking_c::mylog()
{
    static const MyLogger logger(QStringLiteral("MyClocking_c"));
    return logger;
}

MyClockingEnv_c MyClocking_c::defaultEnv()
{
    MyClockingEnv_c e;
    e.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The timer's entry in the in-window message list; without the list (tests of other parts,
    // before start-up) it keeps no message.
    e.insertMsg = [](const QString &label, std::function<void()> onTap) {
        MsgStore *list = msgList();
        // The id -1 is one that removeMsg skips, so a timer without a message still counts down
        // and pauses.
        if (!list)
            return -1;
        MsgItem_c item;
        item.svg = QStringLiteral("setClocking");
        item.label = label;
        item.flag1 = true;
        item.flag2 = false;
        item.onTap = [onTap = std::move(onTap)](int, MsgItem_c &) { onTap(); };
        return list->insert(std::move(item));
    };
    e.setMsgLabel = [](int id, const QString &label) {
        MsgStore *list = msgList();
        MsgItem_c *item = list ? list->getItem(id) : nullptr;
        if (!item)
            return false;
        item->label = label;
        list->rebuild();
        return true;
    };
    e.removeMsg = [](int id) {
        if (MsgStore *list = msgList(); list && id >= 0)
            list->remove(id);
    };
    e.toast = [](const QString &text) { MyPopup::showSWinToast(text); };
    e.snackBar = [](const QString &title, const QString &content) {
        MyPopup::showSnackBar(title, content, MySnackBarOpt{.icon = QStringLiteral("setClocking")});
    };
    e.pause = [] {
        // Detached, so tick goes on to its snack bar and finish without waiting for the pause to
        // complete.
        if (MyStoreRegistry::has<AudioStore>())
            myDetach(GlobalStore::audio_s()->player()->pause(), QStringLiteral("sleep timer pause"), mylog());
    };
    e.writeSetting = [](qint64 id, const QString &value) {
        myDetach(GlobalStore::setSettingValue(id, value), QStringLiteral("write setting %1").arg(id), mylog());
    };
    e.showSheet = [] {
        if (MsgStore *list = msgList())
            list->spreadClose();
        myDetach(showSetClocking(), QStringLiteral("showSetClocking"), mylog());
    };
    return e;
}

// Looked up again at each use, so a replaced function takes effect even for a running timer.
// showSheet is checked before its call; the other functions must be set.
MyClockingEnv_c &MyClocking_c::env()
{
    static MyClockingEnv_c e = defaultEnv();
    return e;
}

MyClocking_c *MyClocking_c::to() { return MyClockingState_c::instance()->clock(); }

QCoro::Task<QVariant> MyClocking_c::showSetClocking()
{
    QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(MyClockingState_c::sheetUrl(),
                                                             MyViewStr_e::labelText_setClocking());
    QVariant closed = co_await std::move(showing);
    co_return closed;
}

MyClocking_c::MyClocking_c(int messageId, std::chrono::milliseconds length)
    : m_messageId(messageId)
    , m_length(length)
{
    // Nothing ticks yet: init sets the remaining time and the deadline and starts the timer.
    m_timer.setInterval(tickPeriod);
    connect(&m_timer, &QTimer::timeout, this, &MyClocking_c::tick);
}

bool MyClocking_c::setClock(std::chrono::milliseconds length)
{
    MyClockingEnv_c &e = env();
    // Fractions are cut off: 999 ms gives 0 and is refused, and a timer already running goes on
    // unchanged.
    const qint64 seconds = length.count() / 1000;
    if (seconds < 1) {
        e.toast(MyViewStr_e::tip_setClocking_length0());
        return false;
    }
    // 2700 s is stored as "2700"; the two quick choices leave the row alone, so the last custom
    // length outlives them.
    if (seconds != 1800 && seconds != 3600)
        e.writeSetting(kIdLastLength, QString::number(seconds));
    const QString label = lengthLabel(length);
    MyClocking_c *running = to();
    if (!running) {
        const int id = e.insertMsg(stopLabel(label), [] {
            if (env().showSheet)
                env().showSheet();
        });
        auto *clock = new MyClocking_c(id, length);
        // init comes before the registration, so the change MyClockingState_c announces already
        // carries the full length. The clock has no parent; finish schedules its deletion.
        clock->init();
        MyClockingState_c::instance()->setClock(clock);
    } else {
        running->m_length = length;
        running->m_remaining = length;
        e.setMsgLabel(running->m_messageId, stopLabel(label));
        // This restarts the period too: the next tick comes a full 60 s from now, not after the
        // rest of the old period.
        running->init();
    }
    e.snackBar(MyViewStr_e::labelText_setClocking(), label + u' ' + MyViewStr_e::tip_setClocking_start());
    return true;
}

// For 1800 s the deadline lies 29:30 after the start: tick 29, at about 29:00, still comes before
// it, and tick 30 ends the timer because nothing remains.
void MyClocking_c::init()
{
    m_remaining = m_length;
    // The deadline lies 30 s before the length runs out: a tick that comes that late stops.
    m_deadlineMs = env().nowMs() - 30000 + m_length.count();
    m_timer.start();
    emit remainingChanged();
}

void MyClocking_c::tick()
{
    MyClockingEnv_c &e = env();
    m_remaining -= tickPeriod;
    emit remainingChanged();
    // The remaining time can fall below 0 when the length is no whole number of minutes: 100 s
    // leaves 40 s after one tick and -20 s after the next, shown as 0.
    e.setMsgLabel(m_messageId, stopLabel(MyParse_c::formatDurationStr(std::max(m_remaining, std::chrono::milliseconds(0)))));
    if (m_remaining.count() / 1000 >= 1 && e.nowMs() < m_deadlineMs)
        return;
    mylog().info(MyLogItem(QStringLiteral("sleep timer"), QStringList{QStringLiteral("pausing"),
                                                                       QString::number(m_remaining.count())}));
    e.pause();
    e.snackBar(MyViewStr_e::labelText_setClocking(), MyViewStr_e::tip_setClocking_doStop());
    finish();
}

void MyClocking_c::finish()
{
    m_timer.stop();
    env().removeMsg(m_messageId);
    // A clock that is no longer the current one must not clear its successor.
    if (to() == this)
        MyClockingState_c::instance()->setClock(nullptr);
    // Deferred because tick may be the caller, and that runs from the timeout signal of m_timer, a
    // member of this object.
    deleteLater();
}
