/*
 * Lets a caller's job store a whole assistant plan through one writer. The store method opens the
 * transaction, builds the writer on its connection and runs the job, so the job's reads see the
 * rows it has already written. Most writes go straight to the shared row helpers; a project update
 * also raises the version, and catalogue works go through CatalogueWrites.
 */
#include "data/dao/ai_plan_dao.h"

#include "data/dao/catalogue_writes.h"
#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"
#include "data/models/setting_work_model.h"
#include "data/sqlite/database_provider.h"

namespace {

using ConnectionRecords::idValue;
using ConnectionRecords::insertRow;
using ConnectionRecords::updateRow;

template <typename E>
void deleteRow(Connection& c, qint64 id)
{
    // Built once per entity type, because each instantiation of the template has its own static.
    static const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(E::Fields::definition().table());
    c.execute(sql, {idValue(id)});
}

template <typename E>
QList<E> readByRoom(Connection& c, qint64 roomId)
{
    using Fields = typename E::Fields;
    // Ordering by id keeps the result stable from one read to the next. The entity's table must
    // have a room column.
    static const QString sql
        = RecordStatements::select(Fields::definition()) + QStringLiteral(" WHERE room = ? ORDER BY id");
    const RecordMapper<E> mapper;
    QList<E> rows;
    for (const SqlRow& row : c.query(sql, {idValue(roomId)}))
        rows.push_back(mapper.mapOne(Fields::definition().fromRow(row)));
    return rows;
}

} // namespace

qint64 AiPlanWriter::insert(const ProjectEntity& project)
{
    return insertRow(m_c, project);
}
void AiPlanWriter::update(const ProjectEntity& project)
{
    // The version is raised on a copy before the row is written; the caller's entity stays as it
    // was.
    ProjectEntity row = project;
    ProjectSyncDao::raiseVersion(m_c, row);
    updateRow(m_c, row);
}
qint64 AiPlanWriter::insert(const RoomEntity& room)
{
    return insertRow(m_c, room);
}
void AiPlanWriter::update(const RoomEntity& room)
{
    updateRow(m_c, room);
}
qint64 AiPlanWriter::insert(const HoleEntity& hole)
{
    return insertRow(m_c, hole);
}
void AiPlanWriter::update(const HoleEntity& hole)
{
    updateRow(m_c, hole);
}
void AiPlanWriter::deleteHole(qint64 id)
{
    deleteRow<HoleEntity>(m_c, id);
}
qint64 AiPlanWriter::insert(const WorkEntity& work)
{
    return insertRow(m_c, work);
}
void AiPlanWriter::update(const WorkEntity& work)
{
    updateRow(m_c, work);
}
void AiPlanWriter::deleteWork(qint64 id)
{
    deleteRow<WorkEntity>(m_c, id);
}
qint64 AiPlanWriter::insert(const MaterialEntity& material)
{
    return insertRow(m_c, material);
}
void AiPlanWriter::update(const MaterialEntity& material)
{
    updateRow(m_c, material);
}
void AiPlanWriter::deleteMaterial(qint64 id)
{
    deleteRow<MaterialEntity>(m_c, id);
}
qint64 AiPlanWriter::insert(const ApplicabilityEntity& heading)
{
    return insertRow(m_c, heading);
}
void AiPlanWriter::update(const ApplicabilityEntity& heading)
{
    updateRow(m_c, heading);
}

qint64 AiPlanWriter::insert(const SettingWorkEntity& work)
{
    // The id is dropped so that a work copied from an existing one is stored as a new row instead
    // of over the old one. The id returned is the one saveWork reports.
    SettingWorkFields row(work.deMapDB());
    row.id.reset();
    return *CatalogueWrites::saveWork(m_c, row).id;
}

void AiPlanWriter::update(const SettingWorkEntity& work)
{
    // What saveWork returns is dropped, so values it sets do not reach the caller's entity.
    CatalogueWrites::saveWork(m_c, work.deMapDB());
}

void AiPlanWriter::updateSectionCount(const QString& uuid, qint64 count)
{
    // The column name is quoted because count is also an SQL function. An unknown uuid changes no
    // row and raises no error.
    m_c.execute(QStringLiteral("UPDATE SettingApplicability SET \"count\" = ? WHERE uuid = ?"), {idValue(count), uuid});
}

QList<MaterialEntity> AiPlanWriter::roomMaterials(qint64 roomId)
{
    return readByRoom<MaterialEntity>(m_c, roomId);
}

QList<ApplicabilityEntity> AiPlanWriter::roomHeadings(qint64 roomId)
{
    return readByRoom<ApplicabilityEntity>(m_c, roomId);
}

RoomCatalogueSlice AiPlanWriter::catalogueSlice(const QList<qint64>& settingWorkIds)
{
    return RoomEditorDao::readCatalogueSlice(m_c, settingWorkIds);
}

ProjectTreeDao::TotalsInput AiPlanWriter::totalsInput(qint64 projectId)
{
    return ProjectTreeDao::readTotalsInput(m_c, projectId);
}

namespace {

void storeInTransaction(Connection& c, const AiPlanDao::Job& job)
{
    // The immediate lock takes the right to write at the start. A job that reads first and writes
    // later thus cannot find another writer in between.
    c.transaction(
        [&job](Connection& tx) {
            // The writer refers to this transaction's connection and ends with the block, so a job
            // must not keep it.
            AiPlanWriter writer(tx);
            job(writer);
        },
        Connection::Lock::Immediate);
}

} // namespace

QCoro::Task<> AiPlanDao::store(Job job)
{
    return m_provider.run([job = std::move(job)](Connection& c) { storeInTransaction(c, job); });
}
