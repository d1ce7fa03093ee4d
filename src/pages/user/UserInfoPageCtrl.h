#pragma once

#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The profile page "/user/info": everything it shows is the user store's current record; this
// is what the page does besides showing it.
//
// reflush (pull to refresh): without a signed-in user the toast "请登录账号" and failure; else
// the record from the service (no snack bar), then the favourites playlist; true when both load.
//
// onImagePicked: the new avatar goes into the record at once and to the service with the record's
// motto and sex (not waited for). When the service refuses it, the avatar before it comes back
// (unless the avatar changed again meanwhile).
class UserInfoPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit UserInfoPageCtrl(QObject *parent = nullptr) : QObject(parent) {}

    QCoro::Task<bool> reflush();
    Q_INVOKABLE MyQmlTask reflushTask() { return reflush(); }
    QCoro::Task<bool> changeIcon(QString iconText);
    // The avatar picker's result (a picture reference's text form).
    Q_INVOKABLE void onImagePicked(const QString &iconText);
    // The tag of the level's experience: "<experience> / <needed>".
    Q_INVOKABLE static QString expText(qint64 experience, qint64 level);
    // The progress of the level: experience / needed, 0 below 1 experience, at most 1.
    Q_INVOKABLE static double expProgress(qint64 experience, qint64 level);
    // The sex tag's text: "男" for 1, "女" for 2, "" (no tag) otherwise.
    Q_INVOKABLE static QString sexText(qint64 sex);
};
