/*
 * Converts a room outline between JSON and the struct through one static table that pairs each key
 * with a member. fromJson and toJson both go through description(), so a row added there is read
 * and written alike, and the order of the rows is the order of the written keys.
 */
#include "domain/entities/http_entities/sync_complex_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncComplexEntity>& SyncComplexEntity::description()
{
    using T = SyncComplexEntity;
    // Built on the first call and shared by later ones. The members are optional, so a key that
    // does not match the server's spelling raises no error: its member just reads as absent.
    static const SyncRecordDescription<T> description("SyncComplexEntity",
                                                      {
                                                          {"data", &T::data},
                                                          {"mScaleFactor", &T::mScaleFactor},
                                                          {"aX", &T::aX},
                                                          {"aY", &T::aY},
                                                          {"rotation", &T::rotation},
                                                          {"height", &T::height},
                                                          {"squareFloor", &T::squareFloor},
                                                          {"squareWall", &T::squareWall},
                                                          {"squareCeiling", &T::squareCeiling},
                                                          {"perimeterFloor", &T::perimeterFloor},
                                                          {"perimeterWall", &T::perimeterWall},
                                                          {"perimeterCeiling", &T::perimeterCeiling},
                                                          {"uuid", &T::uuid},
                                                          {"dateUpdate", &T::dateUpdate},
                                                      });
    return description;
}

SyncComplexEntity SyncComplexEntity::fromJson(const SyncJson::Json& json)
{
    // Looks up only the keys in the table, so extra keys in the object are ignored.
    return description().fromJson(json);
}

SyncJson::Json SyncComplexEntity::toJson() const
{
    // Absent members are written as null instead of being left out, so the object has all 14 keys.
    return description().toJson(*this);
}
