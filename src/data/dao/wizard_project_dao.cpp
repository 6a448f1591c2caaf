/*
 * Inserts a new project with its room and the room's contents, parents before children, because
 * each child stores the row id its parent received on insertion. The public task takes ownership
 * of the records and runs the static overload inside an immediate transaction.
 */
#include "data/dao/wizard_project_dao.h"

#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"

namespace {

template <typename E>
qint64 insertRecord(Connection& c, const E& entity)
{
    using Fields = typename E::Fields;
    // The cast picks the entity's own fields, and the same definition supplies both table and
    // columns, so the two cannot disagree.
    return c.insert(Fields::definition().table(),
        RecordStatements::toRow(Fields::definition(), static_cast<const Fields&>(entity)));
}

} // namespace

qint64 WizardProjectDao::insertProjectTree(Connection& c, WizardProjectRecords& r)
{
    const qint64 projectId = insertRecord(c, r.project);
    r.project.id = projectId;
    r.room.project = projectId;
    // Needed before the room is inserted, and used again below: the works take their projectUUID
    // from the room.
    r.room.projectUUID = r.project.uuid;
    const qint64 roomId = insertRecord(c, r.room);
    r.room.id = roomId;
    // The complex is optional; without one no row is written.
    if (r.complex) {
        r.complex->room = roomId;
        r.complex->id = insertRecord(c, *r.complex);
    }
    for (HoleEntity& hole : r.holes) {
        hole.room = roomId;
        hole.id = insertRecord(c, hole);
    }
    for (ApplicabilityEntity& heading : r.headings) {
        heading.room = roomId;
        heading.roomUUID = r.room.uuid;
        heading.id = insertRecord(c, heading);
    }
    for (WorkEntity& work : r.works) {
        work.room = roomId;
        work.roomUUID = r.room.uuid;
        work.projectUUID = r.room.projectUUID;
        work.id = insertRecord(c, work);
    }
    for (MaterialEntity& material : r.materials) {
        material.room = roomId;
        material.project = projectId;
        material.id = insertRecord(c, material);
    }
    return projectId;
}

namespace {

qint64 insertInTransaction(Connection& c, WizardProjectRecords& records)
{
    // The project id comes back through the transaction; an exception thrown while inserting
    // passes through it too.
    return c.transaction([&records](Connection& tx) { return WizardProjectDao::insertProjectTree(tx, records); },
        Connection::Lock::Immediate);
}

} // namespace

QCoro::Task<qint64> WizardProjectDao::insertProjectTree(WizardProjectRecords records)
{
    // The lambda is mutable because the insertion writes the new ids into the records it holds.
    // Those filled-in records end with the job, so the caller gets just the project id.
    return m_provider.run(
        [records = std::move(records)](Connection& c) mutable { return insertInTransaction(c, records); });
}
