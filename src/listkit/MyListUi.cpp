/*
 * Gives the list frame's default UI: toasts and closing the menu are passed on to the popup and
 * route code, while a question or a menu request only leaves a warning in the log.
 */
#include "MyListUi.h"

#include "MyLogger.h"
#include "MyPopup.h"
#include "MyRoute.h"

namespace {

MyListUi *g_installed = nullptr;

} // namespace

void MyListUi::toast(const QString &text)
{
    MyPopup::showSWinToast(text);
}

QCoro::Task<bool> MyListUi::askAlert(QString title, QString, std::function<QCoro::Task<>()>)
{
    MyLogger::_instance().warning(MyLogItem(QStringLiteral("列表询问没有界面"), QStringList{title}));
    // False means not confirmed, so the confirm callback is dropped without being run.
    co_return false;
}

void MyListUi::showMenu(const QString &title, MyListCtrlBase *)
{
    MyLogger::_instance().warning(MyLogItem(QStringLiteral("列表菜单没有界面"), QStringList{title}));
}

void MyListUi::closeMenu()
{
    MyRoute_c::back();
}

MyListUi *MyListUi::instance()
{
    static MyListUi fallback;
    return g_installed ? g_installed : &fallback;
}

void MyListUi::setInstance(MyListUi *ui)
{
    g_installed = ui;
}
