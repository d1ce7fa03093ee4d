#include "MyQmlListStore.h"

MyQmlListStore::MyQmlListStore(QObject *parent) : MyListStore<QVariant>({}, Options(), parent) {}

void MyQmlListStore::setLayoutArg(int arg)
{
    if (m_complete || m_layoutArg == arg)
        return;
    m_layoutArg = arg;
}

void MyQmlListStore::setAddScroll(bool on)
{
    if (!m_complete)
        setEnableAddScroll(on);
}

void MyQmlListStore::setStartShimmer(bool on)
{
    setIsAllShimmer(on);
}

void MyQmlListStore::componentComplete()
{
    m_complete = true;
    if (m_layoutArg == UserDefault)
        settleLayout(MyListLayoutArg_c::userDefault());
    else if (auto type = MyListLayoutType_c::toEnum(m_layoutArg))
        settleLayout(MyListLayoutArg_c::of(*type));
}
