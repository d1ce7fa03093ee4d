#pragma once

#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The system permissions page ("/setting/systemPermission"). Rows 1–3 show whether their
// permissions are granted, as the latest finished refresh found: notifications; the floating
// lyric (whose overlay answers granted without asking); storage, or else audio files, or else
// video files (asked in that order, no further than the first granted). A tap asks and refreshes.
// On the desktop every permission counts as granted, so a refresh marks all three.
class PermissionSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [notification, overlay, storage] once refreshed; empty before the first refresh ends.
    Q_PROPERTY(QVariantList marks READ marks NOTIFY marksChanged)

public:
    explicit PermissionSettingCtrl(QObject *parent = nullptr) : QObject(parent) {}

    QVariantList marks() const { return m_marks; }

    QCoro::Task<> refresh();
    // Row 1, 2 or 3: asks for what the row stands for, then refreshes.
    QCoro::Task<> request(int row);
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startRequest(int row);

signals:
    void marksChanged();

private:
    QVariantList m_marks;
};
