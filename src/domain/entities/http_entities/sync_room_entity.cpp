#include "domain/entities/http_entities/sync_room_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using T = SyncRoomEntity;
constexpr char kRecord[] = "SyncRoomEntity";
constexpr char kWorkApplicabilities[] = "workApplicabilities";
constexpr char kWorks[] = "works";
constexpr char kMaterials[] = "materials";
constexpr char kComplex[] = "complex";
constexpr char kHole[] = "hole";

// A list key of the room: absent stays absent, null entries are dropped. A null work
// line is dropped too: read as an empty line it would be stored, deleted by the next
// sync and made again.
template <typename R, std::optional<std::vector<R>> T::*list, const char* key>
SyncNested<T> entries()
{
    return {[](T& record, const SyncJson::Json& value) {
                record.*list
                    = SyncWire::withoutNulls(SyncWire::readEntries<R>(value, key, kRecord, SyncWire::Nulls::dropped));
            },
        [](const T& record, SyncJson::Json& out) { SyncWire::writeEntries(record.*list, out); }};
}
} // namespace

const SyncRecordDescription<SyncRoomEntity>& SyncRoomEntity::description()
{
    static const SyncRecordDescription<T> d(kRecord, RoomFields::definition(),
        {{34, {"dateUpdate", &T::dateUpdate}}, {35, {"photo", &T::photo}},
            {36,
                {kWorkApplicabilities,
                    entries<SyncWorkApplicabilityEntity, &T::workApplicabilities, kWorkApplicabilities>()}},
            {37, {kWorks, entries<SyncWorkEntity, &T::works, kWorks>()}},
            {38, {kMaterials, entries<SyncMaterialEntity, &T::materials, kMaterials>()}},
            {39, {kComplex, entries<SyncComplexEntity, &T::complex, kComplex>()}},
            {40, {kHole, entries<SyncHoleEntity, &T::hole, kHole>()}}});
    return d;
}

SyncRoomEntity SyncRoomEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncRoomEntity::toJson() const
{
    return description().toJson(*this);
}
