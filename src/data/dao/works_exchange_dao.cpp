/*
 * Reads the works catalogue from SQLite into nested models and writes an import back into the same
 * tables. Both reads go through readWorksWith, which loads works, norms and member links in turn
 * and joins them in memory by row id. The write goes through apply, where the order of steps
 * matters: the inserts collect new row ids that later steps use as references, and the section
 * deletes look at the tables as the import leaves them. Every public method runs as one job of the
 * database provider.
 */
#include "data/dao/works_exchange_dao.h"

#include "data/dao/record_statements.h"
#include "data/dao/settings_applicability_dao.h"
#include "data/sqlite/database_provider.h"
#include "ground/date_time_value.h"

#include <stdexcept>

namespace {

QVariant exchangeInt(qint64 v)
{
    return QVariant::fromValue<qint64>(v);
}

template <typename T>
QVariantList updateArgs(const RecordDefinition<T>& definition, const T& record, qint64 id)
{
    QVariantList args = RecordStatements::values(RecordStatements::toRow(definition, record));
    args << exchangeInt(id);
    return args;
}

QList<SettingMaterialFields> readMaterials(Connection& c)
{
    const auto& definition = SettingMaterialFields::definition();
    QList<SettingMaterialFields> materials;
    for (const SqlRow& row : c.query(RecordStatements::select(definition) + QStringLiteral(" ORDER BY id")))
        materials.push_back(definition.fromRow(row));
    return materials;
}

// Joins three queries in memory instead of asking the database once per work. byId maps a row id
// to a list position: ids 3, 8 and 9 become 0, 1 and 2. The position is good for both works and
// plain because each row is appended to both.
QList<SettingWorkModel> readWorksWith(Connection& c, const QList<SettingMaterialFields>& materials)
{
    const auto& workDefinition = SettingWorkFields::definition();
    QList<SettingWorkModel> works;
    QHash<qint64, int> byId;
    std::vector<std::shared_ptr<SettingWorkModel>> plain;
    for (const SqlRow& row : c.query(RecordStatements::select(workDefinition) + QStringLiteral(" ORDER BY id"))) {
        SettingWorkModel work;
        static_cast<SettingWorkFields&>(work) = workDefinition.fromRow(row);
        if (work.id)
            byId.insert(*work.id, works.size());
        // This copy is taken before the move below and stays without norms or members. Nested
        // references use it, so a work inside a norm or link never carries lists of its own and
        // the models cannot form a cycle.
        plain.push_back(std::make_shared<SettingWorkModel>(work));
        works.push_back(std::move(work));
    }

    QHash<qint64, int> materialById;
    for (int i = 0; i < materials.size(); ++i)
        if (materials[i].id)
            materialById.insert(*materials[i].id, i);
    const auto& normDefinition = SettingWorkMaterialFields::definition();
    for (const SqlRow& row : c.query(RecordStatements::select(normDefinition) + QStringLiteral(" ORDER BY id"))) {
        SettingWorkMaterialModel norm;
        static_cast<SettingWorkMaterialFields&>(norm) = normDefinition.fromRow(row);
        const int owner = norm.settingWork ? byId.value(*norm.settingWork, -1) : -1;
        const int material = norm.settingMaterial ? materialById.value(*norm.settingMaterial, -1) : -1;
        // A norm whose work or material row is gone has nothing to exchange.
        if (owner < 0 || material < 0)
            continue;
        // The material is copied into the norm, so putting the norm's date on it leaves the entry
        // in materials as it was read.
        norm.settingMaterialObject = materials[material];
        norm.settingMaterialObject->dateUpdate = norm.dateUpdate;
        norm.settingWorkObject = plain[owner];
        works[owner].addMaterial(std::move(norm));
    }

    const auto& memberDefinition = SettingWorkGroupFields::definition();
    for (const SqlRow& row : c.query(RecordStatements::select(memberDefinition) + QStringLiteral(" ORDER BY id"))) {
        SettingWorkGroupModel member;
        static_cast<SettingWorkGroupFields&>(member) = memberDefinition.fromRow(row);
        const int group = member.groupId ? byId.value(*member.groupId, -1) : -1;
        const int work = member.settingWork ? byId.value(*member.settingWork, -1) : -1;
        if (group < 0 || work < 0)
            continue;
        member.groupObj = plain[group];
        // The linked work gets its own copy because its date is overwritten with the link's.
        // Changing the shared object would change the date seen by the norms and links that point
        // to it.
        member.settingWorkObj = std::make_shared<SettingWorkModel>(*plain[work]);
        member.settingWorkObj->dateUpdate = member.dateUpdate;
        works[group].addGroup(std::move(member));
    }
    return works;
}

QList<SettingWorkModel> readAllWorks(Connection& c)
{
    return readWorksWith(c, readMaterials(c));
}

// Built once, on first use. For columns a and b the text is UPDATE SettingApplicability SET "a" =
// ?,"b" = ? WHERE uuid = ?, so the arguments must follow the order of columnNames() with the uuid
// last.
const QString& exchangeSectionUpdateSql()
{
    static const QString sql = [] {
        QStringList sets;
        for (const QString& column : SettingApplicabilityEntity::definition().columnNames())
            sets << QLatin1Char('"') + column + QStringLiteral("\" = ?");
        return QStringLiteral("UPDATE SettingApplicability SET %1 WHERE uuid = ?").arg(sets.join(QLatin1Char(',')));
    }();
    return sql;
}

// With created ids 40, 41 and 42, a created index of 2 gives 42 and an index of 3 throws, which
// stops the import. A negative index returns the stored id as it is, without looking for the row.
qint64 resolve(const ImportRef& ref, const QList<qint64>& created, const char* what)
{
    if (ref.created >= 0) {
        if (ref.created >= created.size())
            throw std::logic_error(std::string("an import names a ") + what + " it has not created yet");
        return created[ref.created];
    }
    return ref.storedId;
}

qint64 exchangeFirstCount(const SqlRows& rows)
{
    return rows.empty() ? 0 : rows.front().values().front().second.toLongLong();
}

WorksImportOutcome apply(Connection& t, const WorksImportPlan& plan)
{
    WorksImportOutcome outcome;
    // The old works go before anything is inserted, since a planned work may reuse the id of a
    // cleared one. Materials and sections are not cleared, so references to stored materials still
    // hold.
    if (plan.clearWorks) {
        t.execute(QStringLiteral("DELETE FROM SettingWork"));
        t.execute(QStringLiteral("DELETE FROM SettingWorkGroup"));
        t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial"));
    }
    const auto& sectionDefinition = SettingApplicabilityEntity::definition();
    for (const SettingApplicabilityEntity& section : plan.sectionCreates)
        t.insert(sectionDefinition.table(), SettingsApplicabilityDao::toMap(section));
    for (const SettingApplicabilityEntity& section : plan.sectionUpdates) {
        QVariantList args = RecordStatements::values(SettingsApplicabilityDao::toMap(section));
        args << section.uuid.value_or(QString());
        t.execute(exchangeSectionUpdateSql(), args);
    }

    const auto& materialDefinition = SettingMaterialFields::definition();
    QList<qint64> materialIds;
    // Each material is taken by value so that its id can be dropped and the database gives a new
    // one. The new ids are kept in plan order, which is what ImportRef::created counts by.
    for (SettingMaterialFields material : plan.materialCreates) {
        material.id.reset();
        materialIds << t.insert(materialDefinition.table(), RecordStatements::toRow(materialDefinition, material));
    }
    for (const SettingMaterialFields& material : plan.materialUpdates)
        t.execute(RecordStatements::updateById(materialDefinition),
            updateArgs(materialDefinition, material, material.id.value_or(0)));

    const auto& workDefinition = SettingWorkFields::definition();
    for (const SettingWorkFields& work : plan.workUpdates)
        t.execute(RecordStatements::updateById(workDefinition), updateArgs(workDefinition, work, work.id.value_or(0)));

    const auto& normDefinition = SettingWorkMaterialFields::definition();
    const auto& memberDefinition = SettingWorkGroupFields::definition();
    // The works that keep their old id go in first, so that no new row can take
    // one of those ids; then the new works; then the norms and members of all.
    QList<qint64> workIds(plan.workCreates.size(), 0);
    // For a plan of a new work, one keeping id 7 and another new one, the first pass inserts the
    // second and the next pass the other two. Writing through the index keeps workIds in plan
    // order all the same.
    for (const bool keeping : {true, false}) {
        for (qsizetype i = 0; i < plan.workCreates.size(); ++i) {
            SettingWorkFields work = plan.workCreates[i].work;
            if (work.id.has_value() != keeping)
                continue;
            workIds[i] = t.insert(workDefinition.table(), RecordStatements::toRow(workDefinition, work));
        }
    }
    for (qsizetype i = 0; i < plan.workCreates.size(); ++i) {
        const PlannedWork& planned = plan.workCreates[i];
        const qint64 id = workIds[i];
        // The loop variable hides the outer planned inside the body, while the range itself still
        // reads the norms of the outer work.
        for (const PlannedNorm& planned : planned.norms) {
            SettingWorkMaterialFields norm = planned.norm;
            norm.id.reset();
            norm.settingWork = id;
            norm.settingMaterial = resolve(planned.material, materialIds, "material");
            t.insert(normDefinition.table(), RecordStatements::toRow(normDefinition, norm));
        }
        for (const PlannedMember& planned : planned.members) {
            SettingWorkGroupFields member = planned.member;
            member.id.reset();
            member.groupId = id;
            // A link may name a work that comes later in the plan, because every planned work
            // already has its row by now.
            member.settingWork = resolve(planned.work, workIds, "work");
            t.insert(memberDefinition.table(), RecordStatements::toRow(memberDefinition, member));
        }
    }
    outcome.createdWorks = workIds.size();

    // The counts run after the works are written, so a section that an imported work names is
    // kept. It also stays when only a row in Work names it.
    for (const QString& uuid : plan.sectionDeleteCandidates) {
        if (exchangeFirstCount(
                t.query(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE applicability_uuid = ?"), {uuid}))
                > 0
            || exchangeFirstCount(
                   t.query(QStringLiteral("SELECT COUNT(*) FROM Work WHERE applicability_uuid = ?"), {uuid}))
                > 0)
            continue;
        t.execute(QStringLiteral("DELETE FROM SettingApplicability WHERE uuid = ?"), {uuid});
        outcome.deletedSections << uuid;
    }
    return outcome;
}

} // namespace

QCoro::Task<WorksCatalogueSnapshot> WorksExchangeDao::readCatalogue()
{
    return m_provider.run([](Connection& c) {
        const DateTimeBatch dates; // the catalogue's dates fall on a few days
        WorksCatalogueSnapshot snapshot;
        const auto& sectionDefinition = SettingApplicabilityEntity::definition();
        for (const SqlRow& row :
            c.query(RecordStatements::select(sectionDefinition) + QStringLiteral(" ORDER BY sort ASC")))
            snapshot.sections.push_back(sectionDefinition.fromRow(row));
        snapshot.materials = readMaterials(c);
        snapshot.works = readWorksWith(c, snapshot.materials);
        const auto& stepDefinition = SettingStepFields::definition();
        for (const SqlRow& row : c.query(RecordStatements::select(stepDefinition) + QStringLiteral(" ORDER BY id")))
            snapshot.steps.push_back(SettingStepEntity(stepDefinition.fromRow(row)));
        // A section without room works gets no entry here, so look it up with a default of 0.
        for (const SqlRow& row :
            c.query(QStringLiteral("SELECT applicability_uuid, COUNT(*) FROM Work "
                                   "WHERE applicability_uuid IS NOT NULL GROUP BY applicability_uuid")))
            snapshot.roomWorksBySection.insert(row.values()[0].second.toString(), row.values()[1].second.toLongLong());
        return snapshot;
    });
}

QCoro::Task<QList<SettingWorkModel>> WorksExchangeDao::readWorks()
{
    return m_provider.run([](Connection& c) {
        const DateTimeBatch dates; // the catalogue's dates fall on a few days
        return readAllWorks(c);
    });
}

QCoro::Task<WorksImportOutcome> WorksExchangeDao::applyImport(WorksImportPlan plan)
{
    return m_provider.run([plan = std::move(plan)](Connection& c) {
        const DateTimeBatch dates; // the written dates fall on a few days
        const MemoryStatementJournals journals(c);
        // An immediate SQLite transaction takes the write lock at its start, so a busy database
        // shows up before any step of the plan has run. The date batch and the journals are set up
        // before it and outlive it.
        return c.transaction([&](Connection& t) { return apply(t, plan); }, Connection::Lock::Immediate);
    });
}
