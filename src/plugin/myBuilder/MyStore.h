#pragma once

#include <QObject>
#include <QCoroTask>

// Base of every store: a process-wide object with observable fields.
//
// `hasDo` turns true when the store has restored its state (its initDo). Until then update()
// notifies nobody, so early changes are kept but no view redraws on half-restored state. Fields
// whose views bind to the store's `updated` signal redraw on update(); fields that must be seen
// at once (player position, progress) carry their own NOTIFY signal.
class MyStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasDo READ hasDo NOTIFY hasDoChanged)

public:
    explicit MyStore(QObject *parent = nullptr);

    bool hasDo() const { return m_hasDo; }

    // Restores the store's state. The base only sets hasDo; overrides call baseInitDo(false)
    // first and set hasDo themselves at their end.
    virtual QCoro::Task<> initDo();
    void baseInitDo(bool hasDo = true);

    // Runs once, at registration, without waiting.
    virtual void onInit() {}
    // Runs when the program closes, in reverse registration order.
    virtual void onClose() {}

    // Notifies the listeners (emits `updated`) while hasDo is set; does nothing before.
    Q_INVOKABLE void update();

signals:
    void updated();
    void hasDoChanged();

private:
    bool m_hasDo = false;
};
