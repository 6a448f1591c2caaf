#pragma once

#include <QString>

#include <optional>

// The field rules of the account screens. Each gives the message key of the failed
// rule ("validation_email_format", …), or nothing when the text passes.
namespace AccountRules {

std::optional<QString> emailError(const QString& text);
// `minimumLength` 0: only emptiness is checked (the login form).
std::optional<QString> passwordError(const QString& text, int minimumLength);
std::optional<QString> confirmationError(const QString& password, const QString& confirmation);
std::optional<QString> phoneError(const QString& text, const char* emptyKey);

// The Russian phone mask "+0 (000) 000 00 00": the typed digits placed into the
// mask, stopping at the last digit typed; extra digits are dropped.
QString formatPhone(const QString& typed, const QString& mask = QStringLiteral("+0 (000) 000 00 00"));

} // namespace AccountRules
