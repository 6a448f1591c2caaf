/*
 * Plain record of a login session without behaviour of its own: three texts and a flag have a
 * value at all times, while the rest is optional, so absent differs from empty.
 */
#pragma once

#include "domain/entities/user_entity.h"
#include "ground/date_time_value.h"

#include <QString>

#include <optional>

// A messenger login session as the server reports it.
struct MaxAuthSessionEntity {
    QString sessionId;
    QString intent;
    QString status;
    bool needsProfile = false;
    std::optional<QString> launchUrl;
    std::optional<QString> phoneMasked;
    std::optional<QString> message;
    std::optional<QString> reason;
    std::optional<QString> flowType;
    std::optional<QString> smsSessionId;
    std::optional<DateTimeValue> expiresAt;
    std::optional<UserEntity> user;

    bool operator==(const MaxAuthSessionEntity&) const = default;
};
