#pragma once

#include "MyQmlTask.h"
#include "MySongListItem.h"
#include "PlaylistSongsTypes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PlaylistStore;
class QQmlEngine;
class QJSEngine;
template <typename T>
class MyDebounce_c;

// The queue tab's process-wide state (ListWarp.qml): the list store of the play queue and what
// the tab does with it.
//
// `controller()` is created on first use with an empty list and lives until the process ends,
// also while the now-playing page is closed; every queue tab shown uses it. When it starts (the
// first view starts it) it adds two watchers of the play queue to its workers:
//   the current playlist changes  -> the list becomes that playlist's songs (update_list), and
//                                    queuePlaylist() that playlist;
//   the current song changes      -> the rows are redrawn (the playing mark moves), and a 500 ms
//                                    debouncer is fed: 500 ms after the last change, when the
//                                    queue's "scroll to the playing song" setting is on, the
//                                    list scrolls to the first row of the playing song.
//
// Removals:
//   the checked rows (edit mode)  removed from the queue list, the last first; then the
//                                 frame's own save, awaited (within the removal, before its
//                                 question closes): the current playlist's songs become the
//                                 list (saveEdit) and edit mode ends. Answers true.
//   one row (its menu)            removed from the list it was chosen in. Chosen in the queue
//                                 list, only that row goes. Chosen in a list shown over the
//                                 queue (a search result), the queue's first row with the same
//                                 sid goes too. Answers true when the chosen row existed.
//   saveEdit                      the current playlist's songs become the queue list, in memory
//                                 (PlaylistStore::updateSlist); answers true.
//
// Seen by QML as the singleton "ListWarpState" (Tesselo.MusicWarp).
class ListWarp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ListWarpState)
    QML_SINGLETON
    Q_PROPERTY(MyListBaseStore *controller READ controllerObject CONSTANT)
    // The list controller of the queue tab's list view (a ListWarpCtrl), started on first use.
    Q_PROPERTY(QObject *listCtrl READ listCtrl CONSTANT)
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY changed)

public:
    static constexpr int scrollDebounceMs = 500;
    static constexpr int firstScrollMs = 700;

    static ListWarp *instance();
    static ListWarp *create(QQmlEngine *, QJSEngine *);

    // The queue's list store (see the class comment).
    static MySongListStore *controller();
    MyListBaseStore *controllerObject() const { return controller(); }
    static QObject *listCtrl();
    // The current playlist as the queue list plays from it, kept in step with the play queue.
    static PlaylistRef queuePlaylist();

    // A playlist is chosen: the current playlist's pid is 1 or more.
    bool hasPlaylist() const;
    // At each build of the tab and whenever the play queue notifies: the list becomes the current
    // playlist's songs, without a redraw. The first call starts the list (its watchers).
    Q_INVOKABLE void syncList();
    // Scrolls the list to the first row of the playing song.
    Q_INVOKABLE void scrollToPlaying();

    static QCoro::Task<bool> removeRows(QList<int> rows);
    static bool removeOneRow(MySongListStore *chosenIn, int row);
    Q_INVOKABLE bool removeRow(int row) { return removeOneRow(controller(), row); }
    static QCoro::Task<bool> saveEdit(QList<SongEntity_c> list);

signals:
    void changed();

private:
    explicit ListWarp(QObject *parent = nullptr);
    // The store's start hook: the watchers of the class comment.
    static void initController(MyListBaseStore *store);
    static PlaylistStore *queue();
};
