#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The text of an input, shared by the page (QML or C++) and the input: the input writes every
// change into it, so the page reads the holder instead of the field.
class MyTextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit MyTextHolder(QObject *parent = nullptr) : QObject(parent) {}
    explicit MyTextHolder(QString text, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};
