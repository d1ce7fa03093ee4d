#pragma once

#include <QCoroTask>
#include <QObject>

// The floating lyric (a window of lyric lines over other windows). It does not show on this
// platform: `isShowOverlay` stays false for the whole run, every line sent to it is dropped,
// and its permission questions answer granted without asking. What is left is the start-up step
// that reads the stored switch (row 1110001) and the caption of a new song, both without effect.
class MyBarrageOverlay {
public:
    // false, always.
    static bool isShowOverlay() { return false; }
    static bool isShow() { return isShowOverlay(); }
    // Would show the overlay; it only reads isShow.
    static void show();
    static QCoro::Task<bool> hasPermission() { co_return true; }
    static QCoro::Task<bool> getPermission() { co_return true; }
    // Once per run: reads row 1110001; when it holds the JSON value true and the permission is
    // there, calls show. A value that is not a JSON boolean ends it quietly.
    static QCoro::Task<> init();
    // A song's source is ready: the caption "-- " + name + "•" + artist of the play queue's
    // current song, handed to the overlay, which drops it.
    static void sendDesktopAppendInfo();
    static QString appendInfoText(const QString &name, const QString &artist);

    // A style of the floating lyric may have changed (its style page closed): the overlay would
    // redraw; here it only counts the notifications (for the tests).
    static void notifyStyleChanged();
    static int styleNotifications();

    // Whether init ran in this run, and whether it found the switch on (for the tests).
    static bool initDone();
    static bool storedOn();
};
