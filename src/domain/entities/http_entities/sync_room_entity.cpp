#include "domain/entities/http_entities/sync_room_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using RoomRecord = SyncRoomEntity;
constexpr char kRoomRecord[] = "SyncRoomEntity";
constexpr char kWorkApplicabilities[] = "workApplicabilities";
constexpr char kWorks[] = "works";
constexpr char kMaterials[] = "materials";
constexpr char kComplex[] = "complex";
constexpr char kHole[] = "hole";

// A list key of the room: absent stays absent, null entries are dropped. A null work
// line is dropped too: read as an empty line it would be stored, deleted by the next
// sync and made again.
template <typename R, std::optional<std::vector<R>> RoomRecord::*list, const char* key>
SyncNested<RoomRecord> entries()
{
    return {[](RoomRecord& record, const SyncJson::Json& value) {
                record.*list = SyncWire::withoutNulls(
                    SyncWire::readEntries<R>(value, key, kRoomRecord, SyncWire::Nulls::dropped));
            },
        [](const RoomRecord& record, SyncJson::Json& out) { SyncWire::writeEntries(record.*list, out); }};
}
} // namespace

const SyncRecordDescription<SyncRoomEntity>& SyncRoomEntity::description()
{
    static const SyncRecordDescription<RoomRecord> d(kRoomRecord, RoomFields::definition(),
        {{34, {"dateUpdate", &RoomRecord::dateUpdate}}, {35, {"photo", &RoomRecord::photo}},
            {36,
                {kWorkApplicabilities,
                    entries<SyncWorkApplicabilityEntity, &RoomRecord::workApplicabilities, kWorkApplicabilities>()}},
            {37, {kWorks, entries<SyncWorkEntity, &RoomRecord::works, kWorks>()}},
            {38, {kMaterials, entries<SyncMaterialEntity, &RoomRecord::materials, kMaterials>()}},
            {39, {kComplex, entries<SyncComplexEntity, &RoomRecord::complex, kComplex>()}},
            {40, {kHole, entries<SyncHoleEntity, &RoomRecord::hole, kHole>()}}});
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
