/*
 * Checks the text of single form fields and lays typed digits out as a phone number. The checks
 * test emptiness before anything else and return the key of the first rule that fails, so a field
 * reports one message at a time. The confirmation check runs the password check on its own text
 * before comparing the two.
 */
#include "core/helpers/account_rules.h"

#include <QRegularExpression>

namespace AccountRules {

std::optional<QString> emailError(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("validation_email_empty");
    // The hyphen is escaped so that PCRE2 reads the class as letters, digits, "_",
    // "-" and "." (the unescaped form is a range error there).
    static const QRegularExpression pattern(QStringLiteral("^[\\w.\\-]+@([\\w\\-]+\\.)+[\\w\\-]{2,4}$"));
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("validation_email_format");
    return std::nullopt;
}

std::optional<QString> passwordError(const QString& text, int minimumLength)
{
    if (text.isEmpty())
        return QStringLiteral("validation_password_empty");
    if (text.size() < minimumLength)
        return QStringLiteral("validation_password_length");
    return std::nullopt;
}

std::optional<QString> confirmationError(const QString& password, const QString& confirmation)
{
    if (auto error = passwordError(confirmation, 6))
        return error;
    // Spaces at either end are ignored on both sides, so "secret1 " matches "secret1".
    if (confirmation.trimmed() != password.trimmed())
        return QStringLiteral("auth_passwords_match");
    return std::nullopt;
}

std::optional<QString> phoneError(const QString& text, const char* emptyKey)
{
    if (text.trimmed().isEmpty())
        return QString::fromLatin1(emptyKey);
    return std::nullopt;
}

QString formatPhone(const QString& typed, const QString& mask)
{
    QString digits;
    for (QChar c : typed)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    QString out;
    qsizetype next = 0;
    for (QChar m : mask) {
        // Stopping before the next literal leaves no trailing bracket or space: "7912" gives "+7
        // (912", and no digits give an empty text.
        if (next >= digits.size())
            break;
        if (m == QLatin1Char('0'))
            out += digits.at(next++);
        else
            out += m;
    }
    return out;
}

} // namespace AccountRules
