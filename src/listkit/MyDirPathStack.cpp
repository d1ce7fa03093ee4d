/*
 * Moves a folder list through its tree by keeping the entries from the root down and refilling the
 * store on each step. The store may be null; then only the stack and path move.
 */
#include "MyDirPathStack.h"

namespace {

QList<MyDirEntity_c> childrenOf(const MyDirEntity_c &entry)
{
    return entry.children().value_or(QList<MyDirEntity_c>());
}

} // namespace

void MyDirPathStack::initDo(const MyDirEntity_c &root, MyDirListStore *store)
{
    // The copy shares its data with the caller's root, so children set here show there too.
    MyDirEntity_c start = root;
    if (!start.children())
        start.setChildren(QList<MyDirEntity_c>());
    m_stack = {start};
    m_currentPath.value = start.path();
    if (store)
        store->update_list(*start.children(), false);
}

void MyDirPathStack::enter(MyDirEntity_c entry, MyDirListStore *store)
{
    if (store)
        entry.setScrollOffset(store->scrollController()->offset());
    m_stack.append(entry);
    m_currentPath.value = entry.path();
    if (store)
        store->update_list(childrenOf(entry));
}

bool MyDirPathStack::up(MyDirListStore *store)
{
    if (m_stack.size() < 2)
        return false;
    MyDirEntity_c left = m_stack.takeLast();
    const MyDirEntity_c &parent = m_stack.constLast();
    m_currentPath.value = parent.path();
    if (store) {
        // Rows come first, because the offset refers to the parent's list.
        store->update_list(childrenOf(parent));
        store->scrollController()->jumpToOffset(left.scrollOffset().value_or(0));
    }
    left.setScrollOffset(std::nullopt);
    return true;
}
