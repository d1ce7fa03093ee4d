#pragma once

#include "MyHandler.h"
#include "MySheet.h"

#include <QColor>
#include <QVariantList>

// The colour sheet: a picker bound to one colour. Every change sets the colour and calls the
// on-change handler at once; the recent colours (at most five, starting from the caller's list)
// take each newly chosen colour at their front. It has no result and closes by dismissal.
class MyColorSheet_c : public MySheet_c {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(QVariantList recent READ recentVariant NOTIFY colorChanged)

public:
    static constexpr int maxRecent = 5;

    MyColorSheet_c(QColor initial, MyHandler_c<QColor> onChange, QList<QColor> recent, QObject *parent = nullptr);

    QColor color() const { return m_color; }
    const QList<QColor> &recent() const { return m_recent; }
    QVariantList recentVariant() const;

    // A change from the picker (swatch, wheel, typed code); the same colour again changes nothing.
    Q_INVOKABLE void setColor(const QColor &color);
    // The colour code as typed ("#RRGGBB" or "#AARRGGBB"; the "#" may be left out); false, and
    // nothing changes, for text that is not a colour.
    Q_INVOKABLE bool setColorText(const QString &text);
    // The code shown for a colour: "#AARRGGBB" upper-case.
    Q_INVOKABLE static QString colorText(const QColor &color);

signals:
    void colorChanged();

private:
    QColor m_color;
    MyHandler_c<QColor> m_onChange;
    QList<QColor> m_recent;
};
