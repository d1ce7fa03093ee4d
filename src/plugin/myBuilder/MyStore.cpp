/*
 * Gates `updated` behind the hasDo flag; an update() made too early is dropped, not replayed
 * later.
 */
#include "MyStore.h"

MyStore::MyStore(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> MyStore::initDo()
{
    baseInitDo(true);
    co_return;
}

void MyStore::baseInitDo(bool hasDo)
{
    if (m_hasDo == hasDo)
        return;
    m_hasDo = hasDo;
    emit hasDoChanged();
}

void MyStore::update()
{
    if (m_hasDo)
        emit updated();
}
