/*
 * Keeps the picked colour and the recent colours in step. Typed codes go through setColorText()
 * into setColor(), which updates both before it signals the views and starts the change handler.
 */
#include "MyColorSheet.h"

#include "MyTask.h"

#include <QRegularExpression>

MyColorSheet_c::MyColorSheet_c(QColor initial, MyHandler_c<QColor> onChange, QList<QColor> recent, QObject *parent)
    : MySheet_c(QVariant(QUrl(QStringLiteral("qrc:/Tesselo/Components/global/popup/MyColorPickerContent.qml"))), parent)
    , m_color(initial)
    , m_onChange(std::move(onChange))
    , m_recent(recent.mid(0, maxRecent))
{
}

QVariantList MyColorSheet_c::recentVariant() const
{
    QVariantList out;
    for (const QColor &c : m_recent)
        out << QVariant::fromValue(c);
    return out;
}

void MyColorSheet_c::setColor(const QColor &color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    // Removing the colour first moves a repeated pick to the front instead of listing it twice.
    m_recent.removeAll(color);
    m_recent.prepend(color);
    while (m_recent.size() > maxRecent)
        m_recent.removeLast();
    emit colorChanged();
    // Detached, so setColor() returns without waiting for the handler's work.
    if (m_onChange)
        myDetach(m_onChange.run(color), QStringLiteral("colour sheet onChange"));
}

bool MyColorSheet_c::setColorText(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QRegularExpressionMatch m = code.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QString hex = m.captured(1);
    // Six digits mean an opaque colour: "#66CCFF" becomes FF66CCFF. Eight digits already start
    // with the alpha.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    setColor(QColor::fromRgba(hex.toUInt(nullptr, 16)));
    return true;
}

QString MyColorSheet_c::colorText(const QColor &color)
{
    // Padding to eight digits keeps a small alpha's leading zeros, so setColorText() can read the
    // text back.
    return u'#' + QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}
