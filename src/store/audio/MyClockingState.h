#pragma once

#include "MyClocking.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

// The running sleep timer as views see it (QML singleton "MyClocking" of Tesselo.Stores): whether
// one runs and how much of it remains, rebuilt whenever either changes, and what the sheet does.
// It holds the one running MyClocking_c (MyClocking_c::to()).
//
// The sheet is one view (SetClockingSheet.qml) opened by open() wherever the program offers it:
// the message of a running timer, the playing-song button, the drawer and the now-playing page's
// more panel.
class MyClockingState_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY changed)

public:
    static MyClockingState_c *instance();

    MyClocking_c *clock() const { return m_clock; }
    // The running timer changes (MyClocking_c only).
    void setClock(MyClocking_c *clock);
    bool running() const { return m_clock; }
    qint64 remainingMs() const;

    // The sheet's view.
    static QUrl sheetUrl();
    // Opens the sheet; completes when it has closed.
    Q_INVOKABLE MyQmlTask open();
    // MyClocking_c::setClock with a length in seconds (the sheet's choices).
    Q_INVOKABLE bool setClock(double seconds);
    // Ends the running timer without pausing (the sheet's cancel).
    Q_INVOKABLE void cancel();
    // The last custom length (row 1400002) in whole seconds; 0 when it is missing, not a whole
    // number or not above 0 (the sheet then shows no last-custom button).
    static QCoro::Task<qint64> readLastLength();
    Q_INVOKABLE MyQmlTask lastLength();
    // A length as the sheet writes it: hours and minutes in words ("1小时30分钟").
    Q_INVOKABLE static QString lengthText(double seconds);

signals:
    void changed();

private:
    explicit MyClockingState_c(QObject *parent = nullptr);
    QPointer<MyClocking_c> m_clock;
};
