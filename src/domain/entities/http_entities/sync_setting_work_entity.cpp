/*
 * Reads a catalogue work into typed fields and keeps the JSON it came from. The description covers
 * the plain keys, readList the materials and groups. Writing returns the kept object and does not
 * consult the typed fields, so changing a field leaves the output as it was.
 */
#include "domain/entities/http_entities/sync_setting_work_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {

// A list of records whose null elements are absent; a null or missing list is absent.
template <typename R>
std::optional<std::vector<std::optional<R>>> readList(const SyncJson::Json& json, const char* key, const char* record)
{
    // Three cases stay apart: a missing or null key gives no list, [] gives an empty one, and
    // another kind of value throws.
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw SyncReadError(std::string(record) + "." + key + ": expected a list");
    std::vector<std::optional<R>> list;
    // A null element keeps its slot, so [a, null, b] gives three entries and positions match the
    // JSON.
    for (const SyncJson::Json& element : *it)
        list.push_back(element.is_null() ? std::nullopt : std::optional<R>(R::fromJson(element)));
    return list;
}

} // namespace

const SyncRecordDescription<SyncSettingWorkEntity>& SyncSettingWorkEntity::description()
{
    using S = SyncSettingWorkEntity;
    // "uuid" before "version", so that a bad uuid is the error named first.
    static const SyncRecordDescription<S> d("SyncSettingWorkEntity",
        {{"isGroup", &S::isGroup}, {"title", &S::title}, {"step", &S::step}, {"type", &S::type},
            {"applicability", &S::applicability}, {"applicability_uuid", &S::applicability_uuid},
            {"measurement", &S::measurement}, {"price", &S::price}, {"priceExec", &S::priceExec}, {"isTop", &S::isTop},
            {"sill", &S::sill}, {"materialCount", &S::materialCount}, {"worksCount", &S::worksCount},
            {"uuid", &S::uuid}, {"dateUpdate", &S::dateUpdate}, {"version", &S::version}});
    return d;
}

SyncSettingWorkEntity SyncSettingWorkEntity::fromJson(const SyncJson::Json& json)
{
    static constexpr const char* kRecord = "SyncSettingWorkEntity";
    // Runs before the lists are read, so an error in a plain key is reported ahead of one in
    // "materials" or "groups".
    SyncSettingWorkEntity entity = description().fromJson(json);
    entity.materials = readList<SyncSettingWorkMaterialEntity>(json, "materials", kRecord);
    entity.groups = readList<SyncSettingWorkGroupEntity>(json, "groups", kRecord);
    // A full copy, held as shared and const: copies of the entity point to the same object.
    entity.source = std::make_shared<const SyncJson::Json>(json);
    return entity;
}

SyncJson::Json SyncSettingWorkEntity::toJson() const
{
    // An entity not made by fromJson has no source unless one is set, and is written as {}.
    return source ? *source : SyncJson::Json::object();
}
