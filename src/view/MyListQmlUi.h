#pragma once

#include "MyListUi.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// One yes/no question of a list, as its dialog (MyListAlert.qml) sees it: the dialog calls
// confirm() or cancel(); while the confirmed action runs `busy` is set and the dialog stays.
class MyListAlertRequest : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    QString title;
    QString text;
    bool answered = false;
    bool confirmed = false;

    bool busy() const { return m_busy; }
    void setBusy(bool on)
    {
        m_busy = on;
        emit busyChanged();
    }
    Q_INVOKABLE void confirm() { answer(true); }
    Q_INVOKABLE void cancel() { answer(false); }
    void answer(bool yes)
    {
        if (answered)
            return;
        answered = true;
        confirmed = yes;
        emit answeredChanged();
    }

signals:
    void answeredChanged();
    void busyChanged();

private:
    bool m_busy = false;
};

// The list frame's popups over the navigator: the question dialog (MyListAlert.qml) and the "更多"
// sheet (MyListMenuSheet.qml) are popup entries; toasts go to MyPopup.
class MyListQmlUi : public MyListUi {
public:
    QCoro::Task<bool> askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm) override;
    void showMenu(const QString &title, MyListCtrlBase *list) override;

    static QUrl alertUrl();
    static QUrl menuUrl();
};

// Installs the popups above and keeps MyListEnv in step with the settings and theme stores (when
// they are registered). Run once the stores exist, before the root view loads.
void myListKitSetup();
