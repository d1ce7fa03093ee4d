/*
 * Settles the alert's button texts and dismissibility once, in the constructor, and then runs its
 * buttons. confirm() and cancel() wrap the tasks that C++ code can await directly, and both tasks
 * leave the choice of handler to press().
 */
#include "MyAlert.h"

#include "MyViewStr.h"

MyAlert_c::MyAlert_c(QString title, MyAlertOpt opt, QObject *parent)
    : MyPopupCall_c(parent)
    , m_title(std::move(title))
    , m_opt(std::move(opt))
{
    if (m_opt.textConfirm.isEmpty())
        m_opt.textConfirm = MyViewStr_e::btn_dialog_defaultConfirm();
    if (m_opt.textCancel.isEmpty())
        m_opt.textCancel = MyViewStr_e::btn_dialog_defalutCancle();
    setDismissible(m_opt.dismissible);
}

// The handlers are taken by value, so the coroutine owns its copies for as long as it is
// suspended.
QCoro::Task<> MyAlert_c::press(MyHandler_c<MyAlert_c *> async, MyHandler_c<MyAlert_c *> plain)
{
    // Kept alive while the handler runs, even when the dialog is dismissed meanwhile.
    const std::shared_ptr<MyPopupCall_c> keep = weak_from_this().lock();
    if (async)
        co_await async.run(this);
    else if (plain)
        co_await plain.run(this);
    else
        close();
}

QCoro::Task<> MyAlert_c::confirmTask() { return press(m_opt.onConfirmAsync, m_opt.onConfirm); }
QCoro::Task<> MyAlert_c::cancelTask() { return press(m_opt.onCancleAsync, m_opt.onCancel); }
MyQmlTask MyAlert_c::confirm() { return confirmTask(); }
MyQmlTask MyAlert_c::cancel() { return cancelTask(); }
