/*
 * Edits a private copy of a gain value and hands it to a callback on confirmation. Steps, presets
 * and typed input all end in setTo(), which holds the range.
 */
#include "MyEQGainSheet.h"

#include "MyEQConfig.h"
#include "MyEQInput.h"
#include "MyPopup.h"

#include <algorithm>
#include <cmath>

MyEQGainSheet::MyEQGainSheet(QString title, double value, std::function<void(double)> onConfirm, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_value(value)
    , m_onConfirm(std::move(onConfirm))
{
}

QString MyEQGainSheet::valueText() const { return MyEQConfigItem_c::fixed2(m_value) + QStringLiteral(" db"); }

void MyEQGainSheet::setTo(double value)
{
    // NaN would pass through std::clamp, so it is stopped first.
    if (!std::isfinite(value))
        return;
    const double v = std::clamp(value, MyEQConfigItem_c::minGain, MyEQConfigItem_c::maxGain);
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

void MyEQGainSheet::step(double delta) { setTo(m_value + delta); }

bool MyEQGainSheet::inputValue(const QString &text)
{
    const std::optional<double> v = myParseDecimal(text);
    // Typed numbers are refused, not clamped: 25 fails here, while setTo(25) gives the maximum.
    if (!v || *v < MyEQConfigItem_c::minGain || *v > MyEQConfigItem_c::maxGain) {
        MyPopup::showSWinToast(QStringLiteral("输入值不符合要求，请重新输入"));
        return false;
    }
    setTo(*v);
    return true;
}

void MyEQGainSheet::confirm()
{
    if (m_closed)
        return;
    // Set before the callback, so a confirm() or cancel() made from inside it returns early.
    m_closed = true;
    if (m_onConfirm)
        m_onConfirm(m_value);
    emit closed();
}

void MyEQGainSheet::cancel()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}
