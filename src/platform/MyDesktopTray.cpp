/*
 * Builds the tray menu and icon once, in initDesktopSystemTray(), and routes what the user picks.
 * The media entries go through the shared MyHotKeyActions::trigger(), the window entries call
 * MyDesktop directly, and the quit entry is passed on as quitRequested. Before that call icon()
 * and menu() are null.
 */
#include "MyDesktopTray.h"

#include "MyDesktop.h"
#include "MyLogger.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDesktopTray"));
    return logger;
}
} // namespace

MyDesktopTray::MyDesktopTray(MyHotKeyActions *actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
{
}

MyDesktopTray::~MyDesktopTray()
{
    // The icon goes first because it still refers to the menu, which setContextMenu() does not
    // take over. If the tray was never set up, both are null and delete does nothing.
    delete m_icon;
    delete m_menu;   // a QMenu is a widget: it has no QObject parent here
}

void MyDesktopTray::initDesktopSystemTray()
{
    if (m_icon)
        return;
    m_menu = new QMenu();
    const auto media = [this](const QString &text, MyMediaAction_e action) {
        m_menu->addAction(text, this, [this, action] { m_actions->trigger(action); });
    };
    media(QStringLiteral("上一曲"), MyMediaAction_e::Previous);
    media(QStringLiteral("播放/暂停"), MyMediaAction_e::PlayOrPause);
    media(QStringLiteral("下一曲"), MyMediaAction_e::Next);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("显示窗口"), this, [] { MyDesktop::showWindow(); });
    m_menu->addAction(QStringLiteral("隐藏窗口"), this, [] { MyDesktop::hideWindow(); });
    m_menu->addAction(QStringLiteral("退出Tesselo"), this, [this] { emit quitRequested(); });

    m_icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/app_icon.ico")), this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            MyDesktop::showWindow();
    });
    // This is only logged: Qt adds a visible icon by itself once a tray appears, so show() runs
    // either way.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        mylog().info(MyLogItem(QStringLiteral("no system tray"),
                               QStringList{QStringLiteral("the icon shows when the desktop offers a tray")}));
    m_icon->show();
}
