#pragma once

#include "ground/date_time_value.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The JSON object stored under "user".
struct UserModel {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> api_token;
    std::optional<qint64> type;
    std::optional<DateTimeValue> created_at;
    std::optional<QString> auth_type;

    // Throws StoredRecordError (or the date reader's error) for a value of the wrong kind.
    static UserModel fromJson(const nlohmann::ordered_json& json);
    // "id", "name", "email", "phone", "api_token", "type", "created_at", "auth_type".
    nlohmann::ordered_json toJson() const;

    bool operator==(const UserModel&) const = default;
};
