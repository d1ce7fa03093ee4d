#pragma once

#include "MyStore.h"

// The in-window message list.
class MsgStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool listVisible READ listVisible NOTIFY listVisibleChanged)

public:
    using MyStore::MyStore;

    QCoro::Task<> initDo() override;
    bool listVisible() const { return m_listVisible; }
    Q_INVOKABLE void hide();
    Q_INVOKABLE void show();

signals:
    void listVisibleChanged();

private:
    bool m_listVisible = true;
};
