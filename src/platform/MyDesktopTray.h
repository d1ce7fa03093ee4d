#pragma once

#include "MyHotKeyActions.h"

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu:
//   上一曲 | 播放/暂停 | 下一曲 | ---- | 显示窗口 | 隐藏窗口 | 退出Tesselo
// A left click shows the window; a right click opens the menu.
class MyDesktopTray : public QObject {
    Q_OBJECT

public:
    explicit MyDesktopTray(MyHotKeyActions *actions, QObject *parent = nullptr);
    ~MyDesktopTray() override;

    // Creates the icon, builds and attaches the menu and shows the icon (once).
    void initDesktopSystemTray();

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

signals:
    // "退出Tesselo": the program ends.
    void quitRequested();

private:
    MyHotKeyActions *m_actions;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
