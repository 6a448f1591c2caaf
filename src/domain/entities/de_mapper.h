#pragma once

#include "core/helpers/date_time_value.h"
#include "core/helpers/uuid_generator.h"

#include <QString>

#include <optional>

// The contract of a stored entity: it converts itself to its storage record, and
// `save` prepares it for writing (a fresh version-4 uuid when it has none, and
// the current local time as its last change). Entities with other save rules
// override saveEntity.
template <typename E, typename M>
class DeMapper {
public:
    virtual ~DeMapper() = default;
    virtual M deMap(const E& entity) const = 0;

protected:
    static void applyCommonSave(std::optional<QString>& uuid, std::optional<DateTimeValue>& dateUpdate)
    {
        UuidGenerator::ensure(uuid);
        dateUpdate = DateTimeValue::now();
    }
};
