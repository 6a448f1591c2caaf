#pragma once

#include "core/helpers/date_time_value.h"

#include <QString>

#include <optional>

// The base of every storage record: the uuid exactly as the record was built with
// it (absent or empty included). Records never make up a uuid.
struct UuidClass {
    std::optional<QString> uuid;

    // The date writer every record uses for its date columns.
    static std::optional<QString> dateTimeToJson(const std::optional<DateTimeValue>& value)
    {
        return ::dateTimeToJson(value);
    }
};
