#include "MsgStore.h"

QCoro::Task<> MsgStore::initDo()
{
    baseInitDo(true);
    co_return;
}

void MsgStore::hide()
{
    if (!m_listVisible)
        return;
    m_listVisible = false;
    emit listVisibleChanged();
}

void MsgStore::show()
{
    if (m_listVisible)
        return;
    m_listVisible = true;
    emit listVisibleChanged();
}
