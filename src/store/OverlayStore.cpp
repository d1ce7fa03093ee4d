/*
 * Keeps the views inserted into the navigator's overlay, refuses new ones while no overlay is
 * attached, and hands the list out as variants.
 */
#include "OverlayStore.h"

#include "GlobalStore.h"
#include "MyRoute.h"

OverlayStore *OverlayStore::to() { return MyStoreRegistry::find<OverlayStore>(); }

QObject *OverlayStore::getState() const { return MyNavigator_c::instance()->overlay(); }

bool OverlayStore::insert(const QUrl &entry)
{
    if (!getState())
        return false;
    m_entries << entry;
    emit entriesChanged();
    return true;
}

QVariantList OverlayStore::entries() const
{
    QVariantList out;
    for (const QUrl &url : m_entries)
        out << url;
    return out;
}
