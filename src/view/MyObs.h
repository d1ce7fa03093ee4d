#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// An observable value that a page owns and views bind to (the on/off rows of settings lists
// flip a MyObs of a bool). Views that show it rebuild when it changes; the owner reacts to
// valueChanged.
class MyObs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit MyObs(QObject *parent = nullptr) : QObject(parent) {}

    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value);
    // Flips a bool value.
    Q_INVOKABLE void toggle() { setValue(!m_value.toBool()); }

signals:
    void valueChanged();

private:
    QVariant m_value;
};
