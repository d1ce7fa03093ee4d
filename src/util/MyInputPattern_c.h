#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// A rule that a typed value must pass (a playlist name, a password …), with the text of the rule
// as written for the editors.
//
// The rules are single-line and without Unicode mode, as the editors have always read them:
// lengths count UTF-16 code units (an emoji outside the basic plane counts 2), and a rule written
// "^…$" must match the whole text up to its very end, so a trailing line break is one more
// character and never slips past "$". QRegularExpression counts code points and lets "$" match
// before a final line break, so the length rules are checked as lengths and the anchored
// expressions run as \A(?:…)\z.
class MyInputPattern_c {
public:
    // "^[\w\W]{min,max}$": any text of min to max UTF-16 code units.
    static MyInputPattern_c lengths(int min, int max);
    // An expression over ASCII classes. Written "^…$" it must match the whole text; otherwise a
    // match anywhere in the text counts.
    static MyInputPattern_c expression(const QString &pattern);

    // The rule as written.
    const QString &pattern() const { return m_pattern; }
    bool hasMatch(const QString &text) const;
    // The first match in the text (the whole text for the anchored rules); none without one.
    std::optional<QString> firstMatch(const QString &text) const;

private:
    MyInputPattern_c() = default;

    QString m_pattern;
    int m_min = 0;
    int m_max = -1;   // -1: an expression rule
    QRegularExpression m_expression;
};
