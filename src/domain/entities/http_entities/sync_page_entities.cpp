/*
 * Reads and writes the download pages, each a JSON object with one or more lists of records and,
 * for most, a total. The fromJson methods pass each list through readSlots, and the toJson methods
 * and comparisons share written(), so equality follows what would be sent. An exception from any
 * record ends the reading of its page.
 */
#include "domain/entities/http_entities/sync_page_entities.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using SyncJson::Json;

// Keeps an absent list apart from an empty one: a missing or null key gives nullopt, while []
// gives an empty vector.
template <typename R>
SyncSlots<R> readSlots(const Json& json, const char* key, const char* page, SyncWire::Nulls nulls)
{
    // Must come before the lookup: find() on a value that is not an object gives end(), so a page
    // without a total would otherwise read as one with no lists.
    SyncJson::requireObject(json, page);
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return SyncWire::readEntries<R>(*it, key, page, nulls);
}

template <typename R>
Json written(const SyncSlots<R>& list)
{
    // writeEntries leaves out untouched for an absent list, so this null is what gets written.
    Json out = nullptr;
    SyncWire::writeEntries(list, out);
    return out;
}

// Builds the JSON of both lists and compares that, so the order of entries counts, null differs
// from [], and whatever a record's toJson throws comes out of the comparison too.
template <typename R>
bool sameWritten(const SyncSlots<R>& a, const SyncSlots<R>& b)
{
    return written(a) == written(b);
}
} // namespace

bool ProjectsEntity::operator==(const ProjectsEntity& other) const
{
    return sameWritten(projects, other.projects);
}

ProjectsEntity ProjectsEntity::fromJson(const Json& json)
{
    constexpr const char* page = "ProjectsEntity";
    ProjectsEntity entity;
    // A null entry stays as an empty slot: [null, {...}] gives two slots with the record at index
    // 1, and is written back with the null in place.
    entity.projects = readSlots<SyncProjectEntity>(json, "projects", page, SyncWire::Nulls::kept);
    entity.deletes = readSlots<SyncSyncEntity>(json, "deletes", page, SyncWire::Nulls::kept);
    // Throwing here discards the entity being built, so a caller gets a whole page or an
    // exception. pageId and replaceFrom are not in the JSON and stay empty.
    entity.total = SyncJson::requireInt(json, "total", page);
    return entity;
}

Json ProjectsEntity::toJson() const
{
    Json out = Json::object();
    out["projects"] = written(projects);
    out["deletes"] = written(deletes);
    out["total"] = total;
    return out;
}

bool WorksEntity::operator==(const WorksEntity& other) const
{
    // pageId is left out, so the same content under two page names compares equal.
    return sameWritten(works, other.works) && sameWritten(steps, other.steps) && sameWritten(deletes, other.deletes)
        && total == other.total;
}

WorksEntity WorksEntity::fromJson(const Json& json)
{
    constexpr const char* page = "WorksEntity";
    WorksEntity entity;
    entity.works = readSlots<SyncSettingWorkEntity>(json, "works", page, SyncWire::Nulls::kept);
    entity.steps = readSlots<SyncStepEntity>(json, "steps", page, SyncWire::Nulls::kept);
    entity.deletes = readSlots<SyncSyncEntity>(json, "deletes", page, SyncWire::Nulls::kept);
    entity.total = SyncJson::requireInt(json, "total", page);
    return entity;
}

Json WorksEntity::toJson() const
{
    Json out = Json::object();
    out["works"] = written(works);
    out["steps"] = written(steps);
    out["deletes"] = written(deletes);
    out["total"] = total;
    return out;
}

bool StepsEntity::operator==(const StepsEntity& other) const
{
    // total counts here, unlike in ProjectsEntity: equal lists with totals 10 and 0 differ.
    return sameWritten(steps, other.steps) && sameWritten(deletes, other.deletes) && total == other.total;
}

StepsEntity StepsEntity::fromJson(const Json& json)
{
    constexpr const char* page = "StepsEntity";
    StepsEntity entity;
    entity.steps = readSlots<SyncStepEntity>(json, "steps", page, SyncWire::Nulls::kept);
    entity.deletes = readSlots<SyncSyncEntity>(json, "deletes", page, SyncWire::Nulls::kept);
    entity.total = SyncJson::requireInt(json, "total", page);
    return entity;
}

Json StepsEntity::toJson() const
{
    Json out = Json::object();
    out["steps"] = written(steps);
    out["deletes"] = written(deletes);
    out["total"] = total;
    return out;
}

MaterialsEntity MaterialsEntity::fromJson(const Json& json)
{
    constexpr const char* page = "MaterialsEntity";
    MaterialsEntity entity;
    entity.materials = readSlots<SyncSettingMaterialEntity>(json, "materials", page, SyncWire::Nulls::kept);
    entity.deletes = readSlots<SyncSyncEntity>(json, "deletes", page, SyncWire::Nulls::kept);
    entity.total = SyncJson::requireInt(json, "total", page);
    return entity;
}

Json MaterialsEntity::toJson() const
{
    Json out = Json::object();
    out["materials"] = written(materials);
    out["deletes"] = written(deletes);
    out["total"] = total;
    return out;
}

ApplicabilitiesEntity ApplicabilitiesEntity::fromJson(const Json& json)
{
    constexpr const char* page = "ApplicabilitiesEntity";
    ApplicabilitiesEntity entity;
    // With refused, a null entry throws inside readSlots, so withoutNulls has none to drop and
    // only unwraps the slots into plain records. An absent list skips this and stays nullopt.
    if (auto list = readSlots<SyncSettingApplicabilityEntity>(json, "applicabilities", page, SyncWire::Nulls::refused))
        entity.applicabilities = SyncWire::withoutNulls(std::move(*list));
    entity.deletes = readSlots<SyncSyncEntity>(json, "deletes", page, SyncWire::Nulls::kept);
    return entity;
}

Json ApplicabilitiesEntity::toJson() const
{
    Json out = Json::object();
    // This null stays when the list is absent. written() takes lists of optional slots, so this
    // list of plain records goes to writeEntries directly.
    out["applicabilities"] = nullptr;
    SyncWire::writeEntries(applicabilities, out["applicabilities"]);
    out["deletes"] = written(deletes);
    return out;
}
