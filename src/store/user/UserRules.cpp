#include "UserRules.h"

#include <algorithm>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// JavaScript's \s: its white space and line terminators.
bool isJsSpace(char16_t c)
{
    switch (c) {
    case u'\t': case u'\n': case 0x0b: case 0x0c: case u'\r': case u' ':
    case 0x00a0: case 0x1680: case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200a;
    }
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }

bool digits(const QString &text, qsizetype min, qsizetype max)
{
    if (text.size() < min || text.size() > max)
        return false;
    return std::all_of(text.cbegin(), text.cend(), isDigit);
}

bool name(const QString &text)
{
    if (text.isEmpty() || text.size() > 20 || digits(text, 1, text.size()))
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return isJsSpace(c.unicode()) || c == u'"' || c == u'\'' || c == u'`' || c == u'\\' || c == u'@';
    });
}

// ".+@.+\..+" over the whole text: some "@" has a character before it, and after it some "."
// that has a character on either side; no line break anywhere.
bool email(const QString &text)
{
    if (text.size() < 5 || std::any_of(text.cbegin(), text.cend(), isLineBreak))
        return false;
    // The first "@" after the first character and the last "." before the last character serve
    // best: between them at least one character.
    const qsizetype at = text.indexOf(u'@', 1);
    const qsizetype dot = text.lastIndexOf(u'.', text.size() - 2);
    return at > 0 && dot >= at + 2;
}

bool passwd(const QString &text)
{
    if (text.size() < 8 || text.size() > 20)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'.';
    });
}

} // namespace

bool UserRule_c::hasMatch(const QString &text) const
{
    switch (m_kind) {
    case Kind::EmailCode: return digits(text, 6, 6);
    case Kind::Email: return email(text);
    case Kind::Name: return name(text);
    case Kind::Passwd: return passwd(text);
    case Kind::Uid: return digits(text, 1, 10);
    case Kind::LoginName: return digits(text, 1, 10) || name(text) || email(text);
    }
    return false;
}

QString UserRule_c::pattern() const
{
    switch (m_kind) {
    case Kind::EmailCode: return QStringLiteral(R"(^\d{6}$)");
    case Kind::Email: return QStringLiteral(R"(^.+\@.+\..+$)");
    case Kind::Name: return QStringLiteral(R"(^(?!\d+$)[^\s\"\'\`\\\@]{1,20}$)");
    case Kind::Passwd: return QStringLiteral(R"(^[0-9a-zA-Z_.]{8,20}$)");
    case Kind::Uid: return QStringLiteral(R"(^\d{1,10}$)");
    case Kind::LoginName:
        return QStringLiteral(R"((^\d{1,10}$)|(^(?!\d+$)[^\s\"\'\`\\\@]{1,20}$)|(^.+\@.+\..+$))");
    }
    return QString();
}
