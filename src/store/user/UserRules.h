#pragma once

#include <QString>

// The input rules of the account forms, as the pages test them before they call the user store,
// and their patterns as the pages' fields show the format check (a JavaScript RegExp there).
//
// Each rule matches the whole text, case-sensitively, with the meaning the patterns have in
// JavaScript: lengths count UTF-16 code units (an emoji outside the basic plane counts 2), "\d"
// is an ASCII digit, "\s" any of JavaScript's white space (the ideographic space U+3000 too) and
// "." any character but a line break.
class UserRule_c {
public:
    enum class Kind { EmailCode, Email, Name, Passwd, Uid, LoginName };

    explicit constexpr UserRule_c(Kind kind) : m_kind(kind) {}

    bool hasMatch(const QString &text) const;
    QString pattern() const;

private:
    Kind m_kind;
};

namespace UserRules {
// "^\d{6}$": exactly six digits.
inline constexpr UserRule_c reg_emailcode{UserRule_c::Kind::EmailCode};
// "^.+\@.+\..+$": text, "@", text, ".", text.
inline constexpr UserRule_c reg_email{UserRule_c::Kind::Email};
// 1 to 20 characters, not all digits, no white space and none of " ' ` \ @.
inline constexpr UserRule_c reg_name{UserRule_c::Kind::Name};
// 8 to 20 of digits, ASCII letters, "_" and ".".
inline constexpr UserRule_c reg_passwd{UserRule_c::Kind::Passwd};
// 1 to 10 digits.
inline constexpr UserRule_c reg_uid{UserRule_c::Kind::Uid};
// A uid, a user name or an e-mail address by the three rules above.
inline constexpr UserRule_c reg_loginName{UserRule_c::Kind::LoginName};

// The hints the forms show while a field does not match, and in their toasts.
inline const QString passwdHint = QStringLiteral("限制8 ~ 20个字符,仅限数字、字母和. _");
inline const QString nameHint = QStringLiteral("限制1 ~ 20个字符,不允许全数字或包含空白和'\"`\\@");
inline const QString loginNameHint = QStringLiteral("请输入格式正确的用户名或UID或邮箱");
} // namespace UserRules
