/*
 * Opens a popup with this object as its `call` property, remembers the entry's id, and closes that
 * one entry wherever it lies in the navigator's stack.
 */
#include "MyPopupCall.h"

#include "MyRoute.h"

#include <QCoroSignal>

MyPopupCall_c::MyPopupCall_c(QObject *parent)
    : QObject(parent)
{
    // stackChanged covers the whole stack, so isOpenChanged may also fire while the value stays
    // the same.
    connect(MyNavigator_c::instance(), &MyNavigator_c::stackChanged, this, [this] {
        if (m_opened)
            emit isOpenChanged();
    });
}

bool MyPopupCall_c::isOpen() const { return m_opened && MyNavigator_c::instance()->isOpen(m_entryId); }

bool MyPopupCall_c::close(const QVariant &result)
{
    if (!isOpen())
        return false;
    return MyNavigator_c::instance()->closeEntry(m_entryId, result);
}

bool MyPopupCall_c::dismiss()
{
    if (!m_dismissible)
        return false;
    return close();
}

QCoro::Task<QVariant> MyPopupCall_c::open(QUrl component, QVariantMap extra)
{
    MyNavigator_c *nav = MyNavigator_c::instance();
    if (!nav->hasOverlay())
        co_return QVariant();
    extra.insert(QStringLiteral("call"), QVariant::fromValue<QObject *>(this));
    const QPointer<MyRouteDone> done = nav->openPopup(component, extra);
    if (!done)
        co_return QVariant();
    m_entryId = nav->topId();
    m_opened = true;
    if (!m_dismissible)
        nav->setBackIntercept(m_entryId, [] { return true; });
    // On a first opening, the stackChanged emitted inside openPopup found m_opened still false and
    // was passed over, so the opening is announced here.
    emit isOpenChanged();
    co_return co_await qCoro(done.data(), &MyRouteDone::finished);
}
