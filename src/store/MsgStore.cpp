/*
 * Keeps the messages in a map ordered by id and republishes them after each change. A mutator
 * edits the state and then calls rebuild, which decides whether the panel may stay open, syncs the
 * row model and emits changed. Nothing watches a message's fields, so a producer that edits one
 * through getItem has to call rebuild itself.
 */
#include "MsgStore.h"

#include "GlobalStore.h"
#include "MyRoute.h"
#include "OverlayStore.h"

MsgStore::MsgStore(QObject *parent)
    : MyStore(parent)
{
}

MsgStore *MsgStore::to() { return MyStoreRegistry::find<MsgStore>(); }

QUrl MsgStore::viewUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/msg/MyMsgList.qml")); }

QCoro::Task<> MsgStore::initDo()
{
    if (MyStoreRegistry::has<OverlayStore>())
        OverlayStore::to()->insert(viewUrl());
    baseInitDo(true);
    co_return;
}

int MsgStore::insert(MsgItem_c item)
{
    const int id = m_nextId++;
    m_items.emplace(id, std::make_unique<MsgItem_c>(std::move(item)));
    rebuild();
    return id;
}

bool MsgStore::remove(int id)
{
    const bool had = m_items.erase(id) > 0;
    rebuild();
    return had;
}

MsgItem_c *MsgStore::getItem(int id)
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

void MsgStore::rebuild()
{
    // spreadOpen on an empty or hidden list ends up closed, because the flag it has just set is
    // cleared here before changed goes out.
    if (!m_listVisible || m_items.empty())
        m_spread = false;
    QList<MsgListModel::Row> rows;
    for (const auto &[id, item] : m_items)
        rows << MsgListModel::Row{id, item->svg, item->label};
    m_model.sync(rows);
    emit changed();
}

void MsgStore::spreadOpen()
{
    m_spread = true;
    rebuild();
}

void MsgStore::spreadClose()
{
    m_spread = false;
    rebuild();
}

void MsgStore::show()
{
    const bool was = m_listVisible;
    m_listVisible = true;
    rebuild();
    // Sent after rebuild, so listeners find the rows and the panel state already updated.
    if (!was)
        emit listVisibleChanged();
}

void MsgStore::hide()
{
    const bool was = m_listVisible;
    m_listVisible = false;
    rebuild();
    if (was)
        emit listVisibleChanged();
}

void MsgStore::tap(int id)
{
    MsgItem_c *item = getItem(id);
    if (item && item->onTap) {
        // A copy: the action may remove its own message.
        const auto action = item->onTap;
        // The action gets the stored message by reference, so it must not touch it after removing
        // that message.
        action(id, *item);
    }
}

void MsgStore::clear()
{
    m_items.clear();
    rebuild();
}

void MsgStore::releaseTab(double x, double y, double windowWidth, double windowHeight, double topInset)
{
    m_side = x > windowWidth / 2 ? PositionDirection_e::Right : PositionDirection_e::Left;
    const MyNavigator_c *nav = MyNavigator_c::instance();
    if (nav->hasContext()) {
        const double margin = nav->unit(50);
        // With windowHeight 800, topInset 40 and margin 50, y 60 gives 20 and is raised to 40,
        // while y 790 gives 750 and is lowered to 710. The bottom limit is applied last, so it
        // wins in a window too short for both.
        double t = y - topInset;
        if (t <= topInset)
            t = topInset;
        if (t + margin >= windowHeight - topInset)
            t = windowHeight - topInset - margin;
        m_tabTop = t;
    }
    rebuild();
}
