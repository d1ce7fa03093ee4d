#pragma once

#include "MyQmlTask.h"
#include "MyTextHolder.h"
#include "SettingEntity.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The version publishing form ("/serverManage/app/version"): one set of inputs becomes one
// version record per build whose links were given, each posted to the service in turn
// (SettingStore::postAddVersion): the Android main build (all three of its links), the Android
// "QRB7" build, and this system's desktop build (type "linux", branch "Main"). The records carry
// the maker's download site as their link, access 200, and important/necessary as 100 (on) or
// 200 (off).
//
// fields: [{label, holder, multiline}] in the form's order; the holders keep what was typed
// until the page closes. important starts on, necessary off.
//
// doAddVersion: a version code that is not an integer shows "version to Int error" and sends
// nothing; a build with a missing link shows its "… need linke" toast and the next build goes
// on; a failed post ends the action with the service client's message alone. "添加成功" shows
// only when something was posted and every post succeeded; with nothing to post the form says
// "没有可发布的版本". Answers how many records were posted.
class ServerAppVersionCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(bool important READ important WRITE setImportant NOTIFY flagsChanged)
    Q_PROPERTY(bool necessary READ necessary WRITE setNecessary NOTIFY flagsChanged)

public:
    explicit ServerAppVersionCtrl(QObject *parent = nullptr);

    MyTextHolder name{QStringLiteral(TESSELO_VERSION_STR " 正式版")};
    MyTextHolder version{QString::number(TESSELO_VERSION_CODE)};
    MyTextHolder versionStr{QStringLiteral(TESSELO_VERSION_STR)};
    MyTextHolder depict;
    MyTextHolder androidArm64;
    MyTextHolder androidArm32;
    MyTextHolder androidX64;
    MyTextHolder androidQrb7;
    MyTextHolder desktop;
    MyTextHolder log;

    QVariantList fields();
    bool important() const { return m_important; }
    bool necessary() const { return m_necessary; }
    void setImportant(bool on);
    void setNecessary(bool on);

    QCoro::Task<int> doAddVersion();
    Q_INVOKABLE MyQmlTask doAddVersionTask();

signals:
    void flagsChanged();

private:
    bool m_important = true;
    bool m_necessary = false;
};
