#pragma once

#include "MyTextHolder.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRegularExpression>
#include <QtQml/qqmlregistration.h>

// The state of one text input: its holder, the format check and the character counter.
//
// When the input is created (componentComplete, or start() from C++) flushInput runs once with
// the holder's text, so the check, the count and the on-change listeners see the initial text.
// flushInput(text), on every change of the field: the holder takes the text; formatOk becomes
// whether the pattern finds a match anywhere in it (true without a pattern; an anchored pattern
// anchors itself); the count becomes its length in UTF-16 units; inputChanged(text) is emitted.
// The limit only shows in the counter: longer text is kept. A text put into the holder from
// elsewhere is checked the same way (without inputChanged).
class MyInputState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(MyTextHolder *holder READ holder WRITE setHolder NOTIFY holderChanged)
    Q_PROPERTY(QRegularExpression regex READ regex WRITE setRegex NOTIFY regexChanged)
    Q_PROPERTY(int countMaxLimit READ countMaxLimit WRITE setCountMaxLimit NOTIFY countMaxLimitChanged)
    Q_PROPERTY(bool formatOk READ formatOk NOTIFY formatOkChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY countChanged)

public:
    explicit MyInputState(QObject *parent = nullptr) : QObject(parent) {}

    MyTextHolder *holder() const { return m_holder; }
    void setHolder(MyTextHolder *holder);
    const QRegularExpression &regex() const { return m_regex; }
    void setRegex(const QRegularExpression &regex);
    int countMaxLimit() const { return m_limit; }   // -1: no counter
    void setCountMaxLimit(int limit);
    bool formatOk() const { return m_formatOk; }
    int count() const { return m_count; }
    // "count/limit", "" without a limit.
    QString counterText() const;

    Q_INVOKABLE void flushInput(const QString &text);
    // The first flush, with the holder's text (once).
    void start();

    static bool matches(const QRegularExpression &regex, const QString &text);

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void holderChanged();
    void regexChanged();
    void countMaxLimitChanged();
    void formatOkChanged();
    void countChanged();
    void inputChanged(const QString &text);

private:
    // formatOk and count of the text.
    void check(const QString &text);

    QPointer<MyTextHolder> m_holder;
    QRegularExpression m_regex;
    int m_limit = -1;
    bool m_formatOk = true;
    int m_count = 0;
    bool m_started = false;
};
