#pragma once

#include "MyListUi.h"


// The list frame's popups: the question is the kit's alert dialog (MyPopup::showGetAlert; its
// confirm runs the list's action while the dialog stays, then closes it); the "更多" menu is a
// bottom sheet whose content (MyListMenuContent.qml) shows the list's menu rows as a settings
// list; toasts go to MyPopup.
class MyListQmlUi : public MyListUi {
public:
    QCoro::Task<bool> askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm) override;
    void showMenu(const QString &title, MyListCtrlBase *list) override;

    static QUrl menuContentUrl();
};

// Installs the popups above and keeps MyListEnv in step with the settings and theme stores (when
// they are registered). Run once the stores exist, before the root view loads.
void myListKitSetup();
