#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The fine-tune sheet of one band's gain: a value of its own, changed by the sheet's buttons and
// its input page, that reaches the band only through confirm(). cancel() drops it.
//
// Sheet (QML) binds: title (the band's frequency with two decimals + " Hz"), value, valueText
// (two decimals + " db"). Calls: step(-1 / +1 / -0.1 / +0.1) for "-1 db" … "+0.1 db", setTo(-10 /
// 0 / 10) for " 置-10 ", " 置零 ", " 置 10 ", inputValue(text) from the value box's input page (false:
// refused with the toast "输入值不符合要求，请重新输入", the input page stays), confirm() for
// " 确定 ", cancel() for " 取消 "; both end with `closed`.
class MyEQGainSheet : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueChanged)

public:
    MyEQGainSheet(QString title, double value, std::function<void(double)> onConfirm, QObject *parent = nullptr);

    QString title() const { return m_title; }
    double value() const { return m_value; }
    QString valueText() const;

    // value + delta, kept within -20 … 20.
    Q_INVOKABLE void step(double delta);
    Q_INVOKABLE void setTo(double value);
    // A decimal number from -20 to 20 (both included) becomes the value.
    Q_INVOKABLE bool inputValue(const QString &text);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void valueChanged();
    void closed();

private:
    QString m_title;
    double m_value;
    std::function<void(double)> m_onConfirm;
    bool m_closed = false;
};
