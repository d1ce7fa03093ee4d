/*
 * Runs one sleep timer at a time: it counts down in ticks, keeps a message label at the time left
 * and pauses playback at the end. setClock creates the object or restarts the one that runs, init
 * sets the deadline and starts the ticks, and tick hands over to finish, which takes the message
 * away and deletes the object. The clock, messages, settings and player are reached through the
 * functions in env. g_instance points at the running timer and is null when there is none.
 */
#include "MyClocking.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyViewStr.h"

#include <QDateTime>
#include <QPointer>

namespace {

QPointer<MyClocking_c> g_instance;

QString lengthLabel(std::chrono::milliseconds length)
{
    return MyParse_c::formatDurationStr(length, {MySeparatorType_e::Char, MyFormatDurationType_e::AutoHM});
}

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
    // The in-window message list comes with the page kit; until then the timer keeps no message.
    e.insertMsg = [](const QString &, std::function<void()>) { return -1; };
    e.setMsgLabel = [](int, const QString &) { return false; };
    e.removeMsg = [](int) {};
    e.toast = [](const QString &text) { MyPopup::showSWinToast(text); };
    e.snackBar = [](const QString &title, const QString &content) { MyPopup::showSWinToast(title + u' ' + content); };
    e.pause = [] {
        if (MyStoreRegistry::has<AudioStore>())
            myDetach(GlobalStore::audio_s()->player()->pause(), QStringLiteral("sleep timer pause"), mylog());
    };
    e.writeSetting = [](qint64 id, const QString &value) {
        myDetach(GlobalStore::setSettingValue(id, value), QStringLiteral("write setting %1").arg(id), mylog());
    };
    e.showSheet = [] {};
    return e;
}

MyClockingEnv_c &MyClocking_c::env()
{
    // Built on first use and returned by reference, so a function replaced in it takes effect for
    // a timer that already runs.
    static MyClockingEnv_c e = defaultEnv();
    return e;
}

MyClocking_c *MyClocking_c::to() { return g_instance.data(); }

MyClocking_c::MyClocking_c(int messageId, std::chrono::milliseconds length)
    : m_messageId(messageId)
    , m_length(length)
{
    m_timer.setInterval(tickPeriod);
    connect(&m_timer, &QTimer::timeout, this, &MyClocking_c::tick);
}

bool MyClocking_c::setClock(std::chrono::milliseconds length)
{
    MyClockingEnv_c &e = env();
    // Whole seconds, cut off: 999 ms gives 0 and is refused, 1500 ms gives 1.
    const qint64 seconds = length.count() / 1000;
    if (seconds < 1) {
        e.toast(MyViewStr_e::tip_setClocking_length0());
        return false;
    }
    // Lengths of 1800 s and 3600 s leave the stored last length as it was.
    if (seconds != 1800 && seconds != 3600)
        e.writeSetting(kIdLastLength, QString::number(seconds));
    const QString label = lengthLabel(length);
    if (!g_instance) {
        // The message comes first because the constructor needs its id. The callback captures
        // nothing and asks env when it runs.
        const int id = e.insertMsg(stopLabel(label), [] {
            if (env().showSheet)
                env().showSheet();
        });
        g_instance = new MyClocking_c(id, length);
        g_instance->init();
    } else {
        // A running timer keeps its object and its message id; only the length, the label and the
        // deadline change.
        g_instance->m_length = length;
        g_instance->m_remaining = length;
        e.setMsgLabel(g_instance->m_messageId, stopLabel(label));
        g_instance->init();
    }
    e.snackBar(MyViewStr_e::labelText_setClocking(), label + u' ' + MyViewStr_e::tip_setClocking_start());
    return true;
}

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
    e.setMsgLabel(m_messageId, stopLabel(MyParse_c::formatDurationStr(std::max(m_remaining, std::chrono::milliseconds(0)))));
    // Two ways to end: less than a whole second is left (999 ms counts as 0), or the clock has
    // reached the deadline although ticks were held up and the count lags behind.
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
    // Cleared now and not at deletion, so that a setClock before the event loop runs again builds
    // a new timer.
    if (g_instance == this)
        g_instance = nullptr;
    // finish runs inside the timeout signal of m_timer, a member of this object, so the object
    // must outlive the call.
    deleteLater();
}
