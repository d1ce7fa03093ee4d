#pragma once

#include "MyListBaseStore.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>

// How the rows of a list of T show in QML: "item" gives the whole item, and a type may add roles
// of its own (numbered from MyListModel::FirstItemRole). Specialise for a record type.
template <typename T>
struct MyListItemTraits {
    static QVariant item(const T &value) { return QVariant::fromValue(value); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const T &, int) { return {}; }
};

// The typed layer of a list store: the items of type T (which needs operator==).
//
//   list        the items shown: outside edit mode the owner's own QList (shared), in edit mode
//               the working copy (copy-on-write);
//   backupList  the list as it was when edit mode opened (when opened with a backup).
//
// Owners subclass it only to add their own operations; every behaviour of the store is here or in
// MyListBaseStore.
template <typename T>
class MyListStore : public MyListBaseStore {
public:
    using Item = T;
    // A save or cancel hook: the working copy, the backup (none when edit mode opened without one)
    // and the change flag; answers whether the store may leave edit mode.
    using EditHook = std::function<QCoro::Task<bool>(const QList<T> &list, const std::optional<QList<T>> &backupList, bool isChange)>;

    explicit MyListStore(QList<T> list = {}, Options options = Options(), QObject *parent = nullptr)
        : MyListBaseStore(std::move(options), parent), m_list(std::move(list))
    {
        syncChecks();
        setSelectedFun({});
    }

    const QList<T> &list() const { return m_list; }
    const std::optional<QList<T>> &backupList() const { return m_backup; }
    int count() const override { return int(m_list.size()); }
    bool hasBackup() const override { return m_backup.has_value(); }
    const T &at(int index) const { return m_list.at(index); }

    // Shows `newList` (shared, not copied); redraws unless doUpdate is false.
    //  - Outside edit mode: the checks are not touched. Items equal to those shown change no row;
    //    otherwise only the rows between the unchanged head and tail are announced.
    //  - In edit mode, items equal to those edit mode started from (the owner rebuilding on each
    //    song change) leave the working copy, its order and its checks alone. Other items (a reload
    //    after a removal) become the new backup (when edit mode keeps one) and a fresh working
    //    copy; when their number differs from the list's, the checks become all of the new items
    //    if every item was checked, and none otherwise.
    void update_list(QList<T> newList, bool doUpdate = true)
    {
        if (isEditing()) {
            if (newList.isSharedWith(m_origin) || newList == m_origin) {
                if (doUpdate)
                    update();
                return;
            }
            if (newList.size() != m_list.size()) {
                const bool allChecked = m_list.size() > 0 && checkedCount() == m_list.size();
                QList<int> checks;
                if (allChecked)
                    for (int i = 0; i < newList.size(); ++i)
                        checks.append(i);
                replaceChecks(std::move(checks));
            }
            if (m_backup)
                m_backup = newList;
            m_origin = newList;
        }
        replaceList(std::move(newList));
        syncChecks();
        if (doUpdate)
            update();
    }

    // The store's editSave and editCancle with a typed hook (see MyListBaseStore::editSaveWith).
    QCoro::Task<bool> editSave(EditHook onEditSave = {}) { return editSaveWith(bindHook(std::move(onEditSave))); }
    QCoro::Task<bool> editCancle(EditHook onEditCancle = {}) { return editCancleWith(bindHook(std::move(onEditCancle))); }
    std::function<QCoro::Task<bool>()> bindHook(EditHook hook)
    {
        if (!hook)
            return {};
        return [this, hook = std::move(hook)]() { return hook(m_list, m_backup, isChange()); };
    }

    // Changes of the shown list for hooks (add, remove) and owners; each announces its rows.
    void insertItems(int at, const QList<T> &items)
    {
        at = std::clamp(at, 0, count());
        rowsInsert(at, int(items.size()), [&] {
            if (at == count()) {
                m_list.append(items);
                return;
            }
            QList<T> next;
            next.reserve(m_list.size() + items.size());
            next.append(m_list.mid(0, at));
            next.append(items);
            next.append(m_list.mid(at));
            m_list = std::move(next);
        });
        shiftChecksForInsert(at, int(items.size()));
    }
    void appendItems(const QList<T> &items) { insertItems(count(), items); }
    // Items the owner's list took from elsewhere while this store shows it (songs stored into
    // the same playlist by another view): inserted at `at` into the shown list and, in edit mode,
    // into the backup and into what edit mode started from as well. A save or a cancel keeps
    // them, and the owner's list, which holds them now, is still the one edit mode started from.
    void insertFromOwner(int at, const QList<T> &items)
    {
        if (isEditing()) {
            const auto inserted = [&items](const QList<T> &into, int pos) {
                pos = std::clamp(pos, 0, int(into.size()));
                return into.mid(0, pos) + items + into.mid(pos);
            };
            if (m_backup)
                m_backup = inserted(*m_backup, at);
            m_origin = inserted(m_origin, at);
        }
        insertItems(at, items);
    }
    // Removes the rows at `indexes` (any order, duplicates ignored); checks follow their items.
    void removeAt(QList<int> indexes)
    {
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
            const int at = *it;
            if (at < 0 || at >= count())
                continue;
            rowsRemove(at, 1, [&] { m_list.removeAt(at); });
            QList<int> checks;
            for (int c : checkIndexList())
                if (c != at)
                    checks.append(c > at ? c - 1 : c);
            replaceChecks(std::move(checks));
        }
        syncChecks();
        emit updated();
    }
    // An edit of the shown items as a whole (a sort): outside edit mode as update_list; in edit
    // mode only the working copy changes (the backup and what edit mode started from stay). The
    // checks are emptied: they named positions.
    void setItems(QList<T> items)
    {
        if (!isEditing()) {
            update_list(std::move(items));
            return;
        }
        replaceChecks({});
        replaceList(std::move(items));
        syncChecks();
        update();
    }
    void setItem(int index, T value)
    {
        if (index < 0 || index >= count())
            return;
        rowsChange(index, 1, [&] { m_list[index] = std::move(value); });
    }

    // Moves the item at `from` so that it lands before position `to`, counted before it is taken
    // out (the drag's report). Checks follow the item when `remapChecks`. Gives false for a move
    // in place or out of range.
    bool moveItem(int from, int to, bool remapChecks)
    {
        const int n = count();
        if (from < 0 || from >= n || to < 0 || to > n)
            return false;
        const int dest = from < to ? to - 1 : to;
        if (!rowsMove(from, to, [&] { m_list.move(from, dest); }))
            return false;
        if (remapChecks)
            remapChecksForMove(from, dest);
        syncChecks();
        return true;
    }

    // Scrolls to the first item passing the test (see scrollToIndex); nothing when none passes.
    QCoro::Task<> scrollToFirstWhen(std::function<bool(const T &, int)> test, std::optional<int> shift = std::nullopt)
    {
        for (int i = 0; i < count(); ++i) {
            if (test(m_list.at(i), i)) {
                co_await scrollToIndex(i, std::nullopt, std::nullopt, shift);
                co_return;
            }
        }
    }

protected:
    QVariant itemData(int row, int role) const override
    {
        const T &value = m_list.at(row);
        if (role == MyListModel::ItemRole)
            return MyListItemTraits<T>::item(value);
        return MyListItemTraits<T>::data(value, role);
    }
    QHash<int, QByteArray> itemRoleNames() const override { return MyListItemTraits<T>::roleNames(); }

    void keepBackup() override { m_backup = m_list; }
    void restoreBackup() override
    {
        QList<T> backup = std::move(*m_backup);
        m_backup.reset();
        replaceList(std::move(backup));
        syncChecks();
    }
    void dropBackup() override { m_backup.reset(); }
    void markEditOrigin() override { m_origin = m_list; }
    void clearEditOrigin() override { m_origin = QList<T>(); }

    // Shows `next` with the fewest row announcements: the rows between the unchanged head and tail
    // are announced as one insert or remove at the end of that middle, then one dataChanged over
    // the rows both lists have there. At every announcement the rows match what was announced.
    void replaceList(QList<T> next)
    {
        if (next.isSharedWith(m_list))
            return;
        const int n = count();
        const int m = int(next.size());
        int head = 0;
        while (head < n && head < m && m_list.at(head) == next.at(head))
            ++head;
        int tail = 0;
        while (tail < n - head && tail < m - head && m_list.at(n - 1 - tail) == next.at(m - 1 - tail))
            ++tail;
        const int oldMid = n - head - tail;
        const int newMid = m - head - tail;
        const int both = std::min(oldMid, newMid);
        if (newMid > oldMid) {
            // old head + old middle + new extra rows + tail
            rowsInsert(head + oldMid, newMid - oldMid, [&] {
                if (both == 0) {
                    m_list = next;
                    return;
                }
                QList<T> stage;
                stage.reserve(m);
                stage.append(m_list.mid(0, head + oldMid));
                stage.append(next.mid(head + oldMid, newMid - oldMid));
                stage.append(m_list.mid(n - tail));
                m_list = std::move(stage);
            });
        } else if (newMid < oldMid) {
            // old head + the first newMid old middle rows + tail
            rowsRemove(head + newMid, oldMid - newMid, [&] {
                if (both == 0) {
                    m_list = next;
                    return;
                }
                QList<T> stage;
                stage.reserve(m);
                stage.append(m_list.mid(0, head + newMid));
                stage.append(m_list.mid(n - tail));
                m_list = std::move(stage);
            });
        }
        rowsChange(head, both, [&] { m_list = std::move(next); });
    }

private:
    void replaceChecks(QList<int> checks) { setCheckIndexList(std::move(checks), false); }
    void shiftChecksForInsert(int at, int n)
    {
        if (n <= 0 || checkIndexList().isEmpty())
            return;
        QList<int> checks = checkIndexList();
        for (int &c : checks)
            if (c >= at)
                c += n;
        replaceChecks(std::move(checks));
    }

    QList<T> m_list;
    std::optional<QList<T>> m_backup;
    QList<T> m_origin;   // the items edit mode started from
};
