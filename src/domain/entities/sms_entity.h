#pragma once

#include <QString>

#include <optional>

// The context of an SMS confirmation: a registration's answer or a messenger
// login's SMS fallback.
struct SmsEntity {
    std::optional<int> code; // the answer's HTTP status; 200 for a messenger fallback
    std::optional<int> smsCode; // 0 when a registration answer has none
    QString data; // the confirmation token, or the messenger SMS session id
    std::optional<QString> flowType;
    std::optional<QString> sessionId;
    std::optional<QString> phoneMasked;

    bool operator==(const SmsEntity&) const = default;
};
