/*
 * Runs two independent routes for the media keys, X11 grabs and MPRIS, which share one
 * MyHotKeyActions. registerAll() tries both, and a failure of the first does not stop the second.
 */
#include "MyHotKeys.h"

#include "MyLogger.h"
#include "MyMprisService.h"
#include "MyX11MediaKeys.h"

namespace {
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyHotKeys"));
    return logger;
}
} // namespace

// m_actions is declared first in the class, so it is set before the two routes that receive it.
MyHotKeys::MyHotKeys(QObject *parent)
    : QObject(parent)
    , m_actions(new MyHotKeyActions(this))
    , m_mpris(new MyMprisService(m_actions, this))
    , m_x11(new MyX11MediaKeys(m_actions, this))
{
}

MyHotKeys::~MyHotKeys() = default;

void MyHotKeys::registerAll()
{
    // The lists are checked separately, so keys held and keys missing can both be logged in one
    // run.
    QStringList problems;
    const QStringList held = m_x11->grab(&problems);
    if (!held.isEmpty())
        mylog().config(MyLogItem(QStringLiteral("X11 media keys"), held));
    if (!problems.isEmpty())
        mylog().info(MyLogItem(QStringLiteral("X11 media keys missing"), problems));

    QString why;
    if (m_mpris->registerOnSessionBus(&why))
        mylog().config(MyLogItem(QStringLiteral("MPRIS"), QStringList{MyMprisService::serviceName}));
    else
        mylog().info(MyLogItem(QStringLiteral("MPRIS media keys missing"), QStringList{why}));
}

void MyHotKeys::unregisterAll()
{
    m_x11->ungrab();
    m_mpris->unregister();
}
