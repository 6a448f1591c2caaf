/*
 * Turns catalogue rows into the entities sent at sync, and afterwards records what was sent.
 * Building can also write: works, norms, memberships, materials and sections met without a uuid
 * are given one and stored, so that the next upload names them the same way. Those jobs run on the
 * database worker in one immediate transaction, while plain reads such as the steps run without
 * it. After an upload the mark methods store the sent version as the new base, which later builds
 * read back as baseVersion, and clear the edit mark if the row has not moved on.
 */
#include "data/dao/catalogue_wire_dao.h"

#include "data/dao/catalogue_writes.h"
#include "data/dao/connection_records.h"
#include "data/dao/project_wire_dao.h"
#include "data/dao/sync_base_dao.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "ground/date_time_value.h"
#include "ground/uuid_generator.h"

#include <nlohmann/json.hpp>

#include <QHash>

namespace {

using ConnectionRecords::idValue;

// An empty uuid counts as missing, just like a null one.
bool lacksUuid(const std::optional<QString>& uuid)
{
    return !uuid || uuid->isEmpty();
}

// Norms follow row order. Mapping one may store a uuid for it or for its material, so this needs a
// connection that may write.
std::vector<SyncSettingWorkMaterialEntity> normsOf(Connection& c, qint64 workId)
{
    std::vector<SyncSettingWorkMaterialEntity> norms;
    for (const SettingWorkMaterialFields& norm : ConnectionRecords::readFields<SettingWorkMaterialFields>(
             c, QStringLiteral(" WHERE settingWork = ? ORDER BY id"), {idValue(workId)}))
        norms.push_back(CatalogueWireDao::_mapWorkMaterialToSync(c, norm));
    return norms;
}

// Both lists are taken by value so that their items can be moved into the wire entity. Sealing
// comes last, because it copies the lists as they stand at that moment.
SyncSettingWorkEntity wireOf(const SettingWorkFields& work, std::vector<SyncSettingWorkMaterialEntity> norms,
    std::vector<SyncSettingWorkGroupEntity> members)
{
    SyncSettingWorkEntity wire = *ProjectWireDao::getSettingWork(work);
    for (SyncSettingWorkMaterialEntity& norm : norms)
        wire.materials->emplace_back(std::move(norm));
    for (SyncSettingWorkGroupEntity& member : members)
        wire.groups->emplace_back(std::move(member));
    CatalogueWireDao::seal(wire);
    return wire;
}

// The saves counted of each row of a stage or section table (its version, which the
// record's fields do not hold), by the text of its key column.
QHash<QString, qint64> savesOf(Connection& c, const QString& table, const QString& key)
{
    // Keys are kept as text so that one map type serves both uuids and numeric ids: step id 5 is
    // found under "5". If a key occurs twice, the row read last wins.
    QHash<QString, qint64> versions;
    // Table and column names cannot be bound as parameters, so they are put into the text; callers
    // must pass fixed names, not user input.
    for (const SqlRow& row :
        c.query(QStringLiteral("SELECT %1 AS k, COALESCE(version, 0) AS v FROM %2").arg(key, table)))
        versions.insert(row.value(QStringLiteral("k")).toString(), row.value(QStringLiteral("v")).toLongLong());
    return versions;
}

// T cannot be void, since the result is held in a variable; jobs with nothing to return give a
// bool instead. The immediate lock is taken up front because many of these jobs read rows first
// and then write to them.
template <typename T>
QCoro::Task<T> runOnWorker(DatabaseProvider& provider, std::function<T(Connection&)> job)
{
    auto inTransaction = [job = std::move(job)](Connection& c) {
        return c.transaction([&](Connection& t) { return job(t); }, Connection::Lock::Immediate);
    };
    T result = co_await provider.run(std::move(inTransaction));
    co_return result;
}

} // namespace

// Stores the work's JSON as its source, with the two lists written from each child's own toJson.
// The source is a snapshot: a field changed after this call is not reflected in it, so seal again
// after changing the lists.
void CatalogueWireDao::seal(SyncSettingWorkEntity& work)
{
    SyncJson::Json json = SyncSettingWorkEntity::description().toJson(work);
    SyncJson::Json materials = SyncJson::Json::array();
    // A list that is absent becomes JSON null, while an empty one becomes []. A null item keeps
    // its place as null, so positions do not shift.
    if (work.materials)
        for (const auto& norm : *work.materials)
            materials.push_back(norm ? norm->toJson() : SyncJson::Json(nullptr));
    SyncJson::Json groups = SyncJson::Json::array();
    if (work.groups)
        for (const auto& member : *work.groups)
            groups.push_back(member ? member->toJson() : SyncJson::Json(nullptr));
    json["materials"] = work.materials ? std::move(materials) : SyncJson::Json(nullptr);
    json["groups"] = work.groups ? std::move(groups) : SyncJson::Json(nullptr);
    work.source = std::make_shared<const SyncJson::Json>(std::move(json));
}

SyncSettingWorkMaterialEntity CatalogueWireDao::_mapWorkMaterialToSync(Connection& c, SettingWorkMaterialFields norm)
{
    // The plain fields are wrapped in an entity to be saved, then copied back and written to the
    // row. Without that write, each upload would send the same norm under a new uuid.
    if (lacksUuid(norm.uuid)) {
        SettingWorkMaterialEntity saved(norm);
        saved.save();
        norm = saved;
        ConnectionRecords::updateFields<SettingWorkMaterialFields>(c, norm);
    }
    // A norm that names no material, or one that is gone, is still mapped, with no material fields
    // to work from.
    std::optional<SettingMaterialFields> material;
    if (norm.settingMaterial)
        material = ConnectionRecords::first<SettingMaterialFields>(
            c, QStringLiteral(" WHERE id = ?"), {idValue(*norm.settingMaterial)});
    // The saved fields replace the ones read, so the wire entity carries the uuid just stored.
    if (material && lacksUuid(material->uuid))
        material = CatalogueWrites::saveMaterial(c, *material);
    SyncSettingWorkMaterialEntity wire;
    wire.settingMaterial = ProjectWireDao::getSettingMaterial(material);
    wire.consumption = norm.consumption;
    wire.unit = norm.unit;
    wire.uuid = norm.uuid;
    wire.dateUpdate = dateTimeToJson(norm.dateUpdate);
    return wire;
}

// Builds one work with its norms and, for a group, its member works. The order matters: the
// memberships may save the group work, so its own fields are read again only after the loop.
std::optional<SyncSettingWorkEntity> CatalogueWireDao::GetSyncSettingWorkBySettingWorkEntity(Connection& c, qint64 id)
{
    static const QString byId = QStringLiteral(" WHERE id = ?");
    std::optional<SettingWorkFields> work = ConnectionRecords::first<SettingWorkFields>(c, byId, {idValue(id)});
    if (!work)
        return std::nullopt;
    std::vector<SyncSettingWorkMaterialEntity> norms = normsOf(c, id);
    std::vector<SyncSettingWorkGroupEntity> members;
    // Each membership is a copy, because it may be given a uuid and a date below before it is
    // sent.
    for (SettingWorkGroupFields membership : ConnectionRecords::readFields<SettingWorkGroupFields>(
             c, QStringLiteral(" WHERE groupId = ? ORDER BY id"), {idValue(id)})) {
        // The group work is read afresh for each such membership. With two of them, the second
        // save starts from the row the first one left rather than undoing it.
        if (lacksUuid(membership.uuid)) {
            // The membership's save is also a save of its group work.
            CatalogueWrites::saveWork(c, *ConnectionRecords::first<SettingWorkFields>(c, byId, {idValue(id)}));
            UuidGenerator::ensure(membership.uuid);
            membership.dateUpdate = DateTimeValue::now();
            ConnectionRecords::updateFields<SettingWorkGroupFields>(c, membership);
        }
        // The link may be empty or point to a deleted work; both end as no member.
        std::optional<SettingWorkFields> member = membership.settingWork
            ? ConnectionRecords::first<SettingWorkFields>(c, byId, {idValue(*membership.settingWork)})
            : std::nullopt;
        if (!member)
            continue; // a link to a work that is gone has nothing to send
        if (lacksUuid(member->uuid))
            member = CatalogueWrites::saveWork(c, *member);
        SyncSettingWorkGroupEntity wire;
        // A member gets its norms but an empty member list, so nesting stops after one level. A
        // group inside a group is sent without its own members, and groups that contain each other
        // cannot cause endless recursion.
        wire.settingWork = std::make_shared<const SyncSettingWorkEntity>(wireOf(*member, normsOf(c, *member->id), {}));
        wire.uuid = membership.uuid;
        wire.dateUpdate = dateTimeToJson(membership.dateUpdate);
        members.push_back(std::move(wire));
    }
    // The copy read at the start may be out of date by now, as saving a membership also saves this
    // work.
    work = ConnectionRecords::first<SettingWorkFields>(c, byId, {idValue(id)});
    // From here on the work has a uuid, which the base version lookup relies on.
    if (lacksUuid(work->uuid))
        work = CatalogueWrites::saveWork(c, *work);
    SyncSettingWorkEntity wire = wireOf(*work, std::move(norms), std::move(members));
    // Set after sealing, so the work's source does not reflect it. Member works get no base
    // version here.
    wire.baseVersion = SyncBaseDao::version(c, SyncBaseDao::Kind::settingWork, *work->uuid);
    return wire;
}

std::vector<SyncSettingApplicabilityEntity> CatalogueWireDao::GetSyncApplicabilityBySettingApplicabilityEntity(
    Connection& c)
{
    // Sections without a uuid are found by rowid, the one handle they surely have. All of them
    // share this one time, but a section that already has a dateUpdate keeps it.
    const QString now = dateTimeToText(DateTimeValue::now());
    for (const SqlRow& row :
        c.query(QStringLiteral("SELECT rowid AS row FROM SettingApplicability WHERE uuid IS NULL OR uuid = ''")))
        c.execute(QStringLiteral("UPDATE SettingApplicability SET uuid = ?, dateUpdate = COALESCE(dateUpdate, ?) "
                                 "WHERE rowid = ?"),
            {UuidGenerator::v4(), now, row.value(QStringLiteral("row"))});
    // Read only after the uuids are filled in, because the map is keyed by them; earlier, a
    // section just given a uuid would not be found and would get version 0.
    const QHash<QString, qint64> versions = savesOf(c, QStringLiteral("SettingApplicability"), QStringLiteral("uuid"));
    std::vector<SyncSettingApplicabilityEntity> sections;
    for (const SettingApplicabilityEntity& section :
        ConnectionRecords::readFields<SettingApplicabilityEntity>(c, QStringLiteral(" ORDER BY sort"))) {
        SyncSettingApplicabilityEntity wire;
        wire.title = section.title;
        wire.sort = section.sort;
        wire.uuid = section.uuid;
        wire.dateUpdate = dateTimeToJson(section.dateUpdate);
        wire.calc = section.calc;
        // A key that is not in the map gives 0.
        wire.version = versions.value(section.uuid.value_or(QString()));
        wire.baseVersion
            = SyncBaseDao::version(c, SyncBaseDao::Kind::settingApplicability, section.uuid.value_or(QString()));
        sections.push_back(std::move(wire));
    }
    return sections;
}

// Steps are only read: one without a uuid is sent as it is, unlike a section. Versions are
// therefore looked up by id, which does not depend on the uuid.
std::vector<SyncStepEntity> CatalogueWireDao::GetSyncStepBySettingStepEntity(Connection& c)
{
    const QHash<QString, qint64> versions = savesOf(c, QStringLiteral("Steps"), QStringLiteral("id"));
    std::vector<SyncStepEntity> steps;
    for (const SettingStepFields& step :
        ConnectionRecords::readFields<SettingStepFields>(c, QStringLiteral(" ORDER BY sort"))) {
        SyncStepEntity wire;
        // The shared fields are copied in one assignment to the base part; the date is then set
        // separately in its JSON form.
        static_cast<SettingStepFields&>(wire) = step;
        wire.dateUpdate = dateTimeToJson(step.dateUpdate);
        wire.version = versions.value(QString::number(step.id.value_or(0)));
        // Base versions are kept by uuid, so a step without one has none to look up.
        if (step.uuid && !step.uuid->isEmpty())
            wire.baseVersion = SyncBaseDao::version(c, SyncBaseDao::Kind::settingStep, *step.uuid);
        steps.push_back(std::move(wire));
    }
    return steps;
}

// Works come in the order of the ids, and an unknown id is skipped: for 4, 9 and 12 with 9 gone,
// the result holds two works. Do not match results to ids by position. One transaction covers the
// whole list, so a failure on one work also takes back the uuids given to the others.
QCoro::Task<std::vector<SyncSettingWorkEntity>> CatalogueWireDao::works(QList<qint64> ids)
{
    // The type is spelled out because runOnWorker cannot deduce T from a bare lambda.
    std::function<std::vector<SyncSettingWorkEntity>(Connection&)> job = [ids](Connection& c) {
        std::vector<SyncSettingWorkEntity> works;
        for (qint64 id : ids)
            if (auto work = GetSyncSettingWorkBySettingWorkEntity(c, id))
                works.push_back(std::move(*work));
        return works;
    };
    std::vector<SyncSettingWorkEntity> works = co_await runOnWorker(m_provider, std::move(job));
    co_return works;
}

QCoro::Task<std::vector<SyncSettingApplicabilityEntity>> CatalogueWireDao::applicabilities()
{
    std::function<std::vector<SyncSettingApplicabilityEntity>(Connection&)> job
        = [](Connection& c) { return GetSyncApplicabilityBySettingApplicabilityEntity(c); };
    std::vector<SyncSettingApplicabilityEntity> sections = co_await runOnWorker(m_provider, std::move(job));
    co_return sections;
}

QCoro::Task<std::vector<SyncStepEntity>> CatalogueWireDao::steps()
{
    // With nothing to write, the job goes straight to the worker and needs no transaction of its
    // own.
    auto job = [](Connection& c) { return GetSyncStepBySettingStepEntity(c); };
    std::vector<SyncStepEntity> steps = co_await m_provider.run(std::move(job));
    co_return steps;
}

QCoro::Task<std::optional<SyncSettingMaterialEntity>> CatalogueWireDao::material(QString uuid)
{
    std::function<std::optional<SyncSettingMaterialEntity>(Connection&)> job
        = [uuid](Connection& c) -> std::optional<SyncSettingMaterialEntity> {
        std::optional<SettingMaterialFields> material = ConnectionRecords::byUuid<SettingMaterialFields>(c, uuid);
        std::optional<SyncSettingMaterialEntity> wire = ProjectWireDao::getSettingMaterial(material);
        // The base is looked up by the uuid the record holds, not by the argument.
        if (wire && wire->uuid)
            wire->baseVersion = SyncBaseDao::version(c, SyncBaseDao::Kind::settingMaterial, *wire->uuid);
        return wire;
    };
    std::optional<SyncSettingMaterialEntity> material = co_await runOnWorker(m_provider, std::move(job));
    co_return material;
}

QCoro::Task<std::optional<qint64>> CatalogueWireDao::workId(QString uuid)
{
    auto job = [uuid](Connection& c) -> std::optional<qint64> {
        const std::optional<SettingWorkFields> work = ConnectionRecords::byUuid<SettingWorkFields>(c, uuid);
        // None when no work has this uuid.
        return work ? work->id : std::nullopt;
    };
    const std::optional<qint64> id = co_await m_provider.run(std::move(job));
    co_return id;
}

// Call this only once the works have been accepted, with the same entities that were sent, as
// their versions decide which edit marks may go.
QCoro::Task<> CatalogueWireDao::markWorksUploaded(std::vector<SyncSettingWorkEntity> sent)
{
    std::function<bool(Connection&)> job = [sent = std::move(sent)](Connection& c) {
        for (const SyncSettingWorkEntity& work : sent) {
            if (!work.uuid)
                continue;
            // The base is set even when the mark below stays. If version 5 was sent and the work
            // was saved again as version 6 meanwhile, the base becomes 5 and the update matches no
            // row, so the newer edit still waits for its own upload.
            SyncBaseDao::set(c, SyncBaseDao::Kind::settingWork, *work.uuid, work.version);
            c.execute(QStringLiteral("UPDATE SettingWork SET isEdited = 0 "
                                     "WHERE uuid = ? AND version = ? AND isEdited > 0"),
                {*work.uuid, QVariant::fromValue<qint64>(work.version)});
        }
        return true;
    };
    co_await runOnWorker(m_provider, std::move(job));
}

// Only reads the marked materials; their marks stay until markMaterialUploaded, so a failed upload
// offers them again. Materials without a uuid are left out, since both the base version and the
// later clearing go by it.
QCoro::Task<std::vector<SyncSettingMaterialEntity>> CatalogueWireDao::editedMaterials()
{
    std::function<std::vector<SyncSettingMaterialEntity>(Connection&)> job = [](Connection& c) {
        std::vector<SyncSettingMaterialEntity> materials;
        for (const SettingMaterialFields& material : ConnectionRecords::readFields<SettingMaterialFields>(
                 c, QStringLiteral(" WHERE isEdited > 0 AND uuid IS NOT NULL AND uuid != '' ORDER BY id")))
            if (auto wire = ProjectWireDao::getSettingMaterial(material)) {
                wire->baseVersion = SyncBaseDao::version(c, SyncBaseDao::Kind::settingMaterial, *material.uuid);
                materials.push_back(std::move(*wire));
            }
        return materials;
    };
    std::vector<SyncSettingMaterialEntity> materials = co_await runOnWorker(m_provider, std::move(job));
    co_return materials;
}

// The version must be the one that was sent: if 3 was sent and the row is now at 4, the base
// becomes 3 and the material stays marked.
QCoro::Task<> CatalogueWireDao::markMaterialUploaded(QString uuid, qint64 version)
{
    std::function<bool(Connection&)> job = [uuid, version](Connection& c) {
        SyncBaseDao::set(c, SyncBaseDao::Kind::settingMaterial, uuid, version);
        // NOCASE lets the uuid match whatever the case of its ASCII letters.
        c.execute(QStringLiteral("UPDATE SettingMaterial SET isEdited = 0 "
                                 "WHERE uuid = ? COLLATE NOCASE AND version = ? AND isEdited > 0"),
            {uuid, QVariant::fromValue<qint64>(version)});
        return true;
    };
    co_await runOnWorker(m_provider, std::move(job));
}
