/*
 * Stores the scroll state it is given and signals only real changes, so writing a value back from
 * its own handler ends there.
 */
#include "MyListScrollCtrl.h"

void MyListScrollCtrl::setAttached(bool on)
{
    if (m_attached == on)
        return;
    m_attached = on;
    emit attachedChanged();
}

void MyListScrollCtrl::setOffset(double px)
{
    if (m_offset == px)
        return;
    m_offset = px;
    emit offsetChanged();
}

void MyListScrollCtrl::setRowExtent(double px)
{
    if (m_rowExtent == px)
        return;
    m_rowExtent = px;
    emit rowExtentChanged();
}
