/*
 * Builds a rule as either a length range or an expression, and firstMatch picks the test by m_max,
 * which stays -1 for expressions.
 */
#include "MyInputPattern_c.h"

MyInputPattern_c MyInputPattern_c::lengths(int min, int max)
{
    MyInputPattern_c p;
    p.m_pattern = QStringLiteral("^[\\w\\W]{%1,%2}$").arg(min).arg(max);
    p.m_min = min;
    p.m_max = max;
    return p;
}

MyInputPattern_c MyInputPattern_c::expression(const QString &pattern)
{
    MyInputPattern_c p;
    p.m_pattern = pattern;
    // The size test keeps a lone character from passing as both ends. "^a|b$" becomes
    // "\A(?:a|b)\z"; without the group, \A would bind to a and \z to b only.
    const bool anchored = pattern.size() >= 2 && pattern.startsWith(u'^') && pattern.endsWith(u'$');
    p.m_expression = QRegularExpression(anchored ? QStringLiteral("\\A(?:") + pattern.mid(1, pattern.size() - 2)
                                                       + QStringLiteral(")\\z")
                                                 : pattern);
    return p;
}

bool MyInputPattern_c::hasMatch(const QString &text) const
{
    return firstMatch(text).has_value();
}

std::optional<QString> MyInputPattern_c::firstMatch(const QString &text) const
{
    if (m_max >= 0) {
        if (text.size() < m_min || text.size() > m_max)
            return std::nullopt;
        return text;
    }
    const QRegularExpressionMatch match = m_expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}
