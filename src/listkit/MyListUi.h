#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class MyListCtrlBase;

// What the list frame shows outside the list: toasts, the yes/no question and the "更多" menu sheet.
// The program installs the implementation over its popups (src/view); tests install a fake that
// answers as scripted. Without one, toasts still go to MyPopup and questions answer no.
class MyListUi {
public:
    virtual ~MyListUi() = default;

    // A short message at the top of the window.
    virtual void toast(const QString &text);
    // Asks `title` with the body `text`. When the user confirms, `onConfirm` runs and is awaited
    // while the question stays on screen, then the question closes. Gives whether the user
    // confirmed, and only once `onConfirm` has ended, even when the question was dismissed while
    // it ran: `onConfirm` never outlives the caller's wait.
    virtual QCoro::Task<bool> askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm);
    // Opens the sheet titled `title` over the rows of the list's menu (its store's menuController).
    virtual void showMenu(const QString &title, MyListCtrlBase *list);
    // Closes the menu sheet (the top popup).
    virtual void closeMenu();

    static MyListUi *instance();
    // Installs `ui` (not owned); nullptr goes back to the fallback.
    static void setInstance(MyListUi *ui);
};
