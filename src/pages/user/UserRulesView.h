#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The input rules of the account forms as the fields show them (their patterns, read as a
// JavaScript RegExp, and the hints), seen by QML as the singleton "UserRules".
class UserRulesView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserRules)
    QML_SINGLETON
    Q_PROPERTY(QString emailCode READ emailCode CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString passwd READ passwd CONSTANT)
    Q_PROPERTY(QString loginName READ loginName CONSTANT)
    Q_PROPERTY(QString passwdHint READ passwdHint CONSTANT)
    Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
    Q_PROPERTY(QString loginNameHint READ loginNameHint CONSTANT)

public:
    using QObject::QObject;
    static QString emailCode();
    static QString email();
    static QString name();
    static QString passwd();
    static QString loginName();
    static QString passwdHint();
    static QString nameHint();
    static QString loginNameHint();
};
