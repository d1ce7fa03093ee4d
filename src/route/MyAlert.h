#pragma once

#include "MyHandler.h"
#include "MyPopupCall.h"

#include "MyQmlTask.h"

class MyAlert_c;

// The named arguments of MyPopup::showGetAlert.
struct MyAlertOpt {
    QVariant content;     // a QML component or file shown in place of contentStr
    QString contentStr;
    MyHandler_c<MyAlert_c *> onConfirm;
    MyHandler_c<MyAlert_c *> onConfirmAsync;
    MyHandler_c<MyAlert_c *> onCancel;
    MyHandler_c<MyAlert_c *> onCancleAsync;
    QString textConfirm;  // empty: "确定" (btn_dialog_defaultConfirm)
    QString textCancel;   // empty: "取消" (btn_dialog_defalutCancle)
    bool dismissible = true;   // false: a tap outside and the back action leave it open
    bool showConfirm = true;   // false: the dialog offers its cancel button alone
};

// The alert dialog: a title, a content (a view or a text), a cancel and a confirm button. Each
// button runs its asynchronous handler when there is one, else its plain one; with neither it
// closes the dialog with nothing. Handlers do not close the dialog by themselves: they call
// close(result) on the dialog they are given. A tap outside closes it with nothing.
class MyAlert_c : public MyPopupCall_c {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString contentStr READ contentStr CONSTANT)
    Q_PROPERTY(QVariant content READ content CONSTANT)
    Q_PROPERTY(QString textConfirm READ textConfirm CONSTANT)
    Q_PROPERTY(QString textCancel READ textCancel CONSTANT)
    Q_PROPERTY(bool showConfirm READ showConfirm CONSTANT)

public:
    MyAlert_c(QString title, MyAlertOpt opt, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString contentStr() const { return m_opt.contentStr; }
    QVariant content() const { return m_opt.content; }
    QString textConfirm() const { return m_opt.textConfirm; }
    QString textCancel() const { return m_opt.textCancel; }
    bool showConfirm() const { return m_opt.showConfirm; }

    QCoro::Task<> confirmTask();
    QCoro::Task<> cancelTask();
    // The buttons' taps; the task completes when the handler's work has.
    Q_INVOKABLE MyQmlTask confirm();
    Q_INVOKABLE MyQmlTask cancel();

private:
    QCoro::Task<> press(MyHandler_c<MyAlert_c *> async, MyHandler_c<MyAlert_c *> plain);

    QString m_title;
    MyAlertOpt m_opt;
};
