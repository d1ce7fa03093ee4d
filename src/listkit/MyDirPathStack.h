#pragma once

#include "MyDirEntity.h"
#include "MyObj_c.h"

// The path stack of a folder list (the local song folders and the WebDAV folders keep the same
// one): the entries from the root to the shown folder, and the shown folder's path.
//
// Invariants after every move: `currentPath()` is the last entry's path, and the store shows that
// entry's children (the same shared list, or a new empty one when it has none).
class MyDirPathStack {
public:
    // Starts over at `root`: the stack is [root], the path is the root's, and the store shows the
    // root's children themselves (an empty children list is given to a root without one). No redraw.
    void initDo(const MyDirEntity_c &root, MyDirListStore *store);
    // Enters `entry`: it remembers the list's scroll offset, is pushed, and the store shows its
    // children (a new empty list when it has none). The scroll position is not moved.
    void enter(MyDirEntity_c entry, MyDirListStore *store);
    // One folder up: nothing at the root (false). The store shows the parent's children, then the
    // list jumps, without animation, to the offset the left folder was entered at (0 when none),
    // and that offset is cleared.
    bool up(MyDirListStore *store);
    // The stack holds one entry.
    bool isRoot() const { return m_stack.size() == 1; }

    const QList<MyDirEntity_c> &stack() const { return m_stack; }
    // The shown folder; a new empty entry before initDo.
    MyDirEntity_c current() const { return m_stack.isEmpty() ? MyDirEntity_c() : m_stack.constLast(); }
    QString currentPath() const { return m_currentPath.value.value_or(QString()); }
    MyObj_c<QString> &currentPathHolder() { return m_currentPath; }

private:
    QList<MyDirEntity_c> m_stack;
    MyObj_c<QString> m_currentPath{QString()};
};
