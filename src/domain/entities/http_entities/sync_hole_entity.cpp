/*
 * Reads and writes an opening through one static table of keys and members, shared by both
 * directions.
 */
#include "domain/entities/http_entities/sync_hole_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncHoleEntity>& SyncHoleEntity::description()
{
    using T = SyncHoleEntity;
    // The member's type picks the reader: type, doorType and sill are read as whole numbers, the
    // other sizes as reals. Changing a member's type therefore changes which JSON values are
    // accepted for its key.
    static const SyncRecordDescription<T> description("SyncHoleEntity",
                                                      {
                                                          {"type", &T::type},
                                                          {"doorType", &T::doorType},
                                                          {"length", &T::length},
                                                          {"width", &T::width},
                                                          {"height", &T::height},
                                                          {"doorWidth", &T::doorWidth},
                                                          {"doorHeight", &T::doorHeight},
                                                          {"sill", &T::sill},
                                                          {"uuid", &T::uuid},
                                                          {"dateUpdate", &T::dateUpdate},
                                                      });
    return description;
}

SyncHoleEntity SyncHoleEntity::fromJson(const SyncJson::Json& json)
{
    // Starts from an empty record, so a missing or null key leaves its member empty and does not
    // throw.
    return description().fromJson(json);
}

SyncJson::Json SyncHoleEntity::toJson() const
{
    return description().toJson(*this);
}
