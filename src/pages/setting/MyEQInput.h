#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// The number typed into the equaliser's input pages: a plain decimal ("12", "-3.5", "20000.",
// ".5"), white space around it allowed. Exponents, "inf" and "nan" are no decimals: a frequency or
// gain must never become not-a-number.
inline std::optional<double> myParseDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
