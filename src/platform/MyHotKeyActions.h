#pragma once

#include <QObject>
#include <QString>

// The six media actions that the global hot keys, the MPRIS service and the tray menu ask for.
enum class MyMediaAction_e { PlayOrPause, Pause, Play, Stop, Previous, Next };

// The one place where every desktop route of a media action arrives: the X11 key grabs, the
// MPRIS service and the tray menu call trigger(); the program binds `triggered` to the stores.
class MyHotKeyActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static QString name(MyMediaAction_e action);   // "playOrPause", "pause" … for the log

    void trigger(MyMediaAction_e action) { emit triggered(action); }

signals:
    void triggered(MyMediaAction_e action);
};
