#pragma once

#include <QList>
#include <QStringList>

#include <functional>

// Where files handed to the running program arrive (a second start, a drop on the window) before
// they go to the play queue's playShareList, in the order they arrived.
//
// While the program starts, hand-overs are held: the start-up's own steps (restoring the last
// queue, the pause at start, the command line's files) must never undo one that was already
// acknowledged. Those that arrive before the play queue restores its state join the start intent
// after the command line's files (so nothing is restored and nothing is paused); the others go on
// when the start-up has settled, after the first-start agreement and the playback step.
//
//   Open (the default: no start-up to wait for) --hold--> Holding --open--> Open
//   Open: every hand-over goes to the queue at once.
//   Holding: hand-overs wait in arrival order; takeHeld hands them to the start intent.
class MyShareIntake {
public:
    static MyShareIntake &instance();

    // Sends a hand-over on to the play queue; the default is PlaylistStore::playShareList.
    std::function<void(const QStringList &paths)> deliver;

    // From now on hand-overs wait (the start of the run sequence).
    void hold();
    // Delivers what waits, in order, and every later hand-over at once.
    void open();
    bool isOpen() const { return m_open; }

    // A hand-over: delivered now, or held until open().
    void receive(const QStringList &paths);
    // The hand-overs held so far, in arrival order; they are no longer held.
    QList<QStringList> takeHeld();

private:
    void send(const QStringList &paths);

    bool m_open = true;
    QList<QStringList> m_held;
};
