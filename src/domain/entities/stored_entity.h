#pragma once

#include "ground/date_time_value.h"
#include "ground/uuid_generator.h"

#include <QString>

#include <optional>

namespace StoredEntity {

// What `save` does for most stored entities: a fresh version-4 uuid when it has
// none, and the current local time as its last change.
inline void stampSave(std::optional<QString>& uuid, std::optional<DateTimeValue>& dateUpdate)
{
    UuidGenerator::ensure(uuid);
    dateUpdate = DateTimeValue::now();
}

} // namespace StoredEntity
