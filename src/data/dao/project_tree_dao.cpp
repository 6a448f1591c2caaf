/*
 * Copies, deletes and reads a project together with the rows that hang on it: rooms, their lines,
 * documents and finance. A copy goes from the top down, because children need the new room's id
 * and uuid, and lines need the copies of their documents; maps from old to new uuids carry these
 * links along. A deletion goes the other way, since its subqueries still read the parent rows. The
 * static methods expect a connection inside the caller's transaction, and the coroutines that
 * write open one around them.
 */
#include "data/dao/project_tree_dao.h"

#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/account_entity.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/work_entity.h"
#include "ground/uuid_generator.h"

#include <QHash>

namespace {

using ConnectionRecords::idValue;
using ConnectionRecords::insertFields;
using ConnectionRecords::insertRow;
using ConnectionRecords::readEntities;
using ConnectionRecords::readFields;
using ConnectionRecords::updateRow;

std::optional<double> optionalReal(const QVariant& value)
{
    // NULL stays absent instead of turning into 0.
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

const QString kTreeByRoom = QStringLiteral(" WHERE room = ? ORDER BY id");

// The project's row as written here: a changed one goes above the stored version.
void updateProjectRow(Connection& c, ProjectEntity project)
{
    // The project comes by value, so the raised version does not reach the caller's object.
    ProjectSyncDao::raiseVersion(c, project);
    updateRow(c, project);
}

// Copies the rows of one child table from one room to another: each copy gets no
// id, a new uuid, the new room, and whatever `adjust` sets or clears.
template <typename E, typename Adjust>
void copyChildren(Connection& c, qint64 sourceRoomId, qint64 roomId, Adjust adjust)
{
    // The list is read in full before the first insert, so the copies added to the same table are
    // not picked up again.
    for (E row : readEntities<E>(c, kTreeByRoom, {idValue(sourceRoomId)})) {
        row.id.reset();
        // Cleared so that the copy does not go on under the source row's uuid.
        row.uuid = QString();
        row.room = roomId;
        // Runs before save(), so the row is saved with its final links.
        adjust(row);
        row.save();
        insertRow(c, row);
    }
}

// A copied document: the copy's row id and uuid, by the source's uuid.
struct CopiedDocument {
    qint64 id = 0;
    QString uuid;
};
using DocumentCopies = QHash<QString, CopiedDocument>;

// Where the lines of a copied room point: the copies of the project's acts and
// invoices. Without them a copied line is on no document.
struct LineLinks {
    DocumentCopies reports;
    DocumentCopies accounts;
};

// A line's link to a document of the source, moved onto that document's copy.
void relink(std::optional<qint64>& id, std::optional<QString>& uuid, const DocumentCopies* copies)
{
    // The iterator is a default one when there is no map or no uuid, and the test below checks
    // both again before comparing it. A line on act "a1", whose copy has id 40 and uuid "b7", ends
    // up with 40 and "b7".
    const auto found = copies && uuid ? copies->constFind(*uuid) : DocumentCopies::const_iterator();
    if (copies && uuid && found != copies->constEnd()) {
        id = found->id;
        uuid = found->uuid;
        return;
    }
    // Id and uuid are reset together, so a line cannot name the source's document by one and
    // nothing by the other.
    id = 0;
    uuid = QString();
}

// Copies the room with its rows; the copy's row id and uuid.
std::pair<qint64, QString> copyRoomRows(Connection& c, RoomEntity room, std::optional<qint64> projectId,
    std::optional<QString> projectUUID, const LineLinks* links)
{
    // Taken before the id is cleared, because the source's child rows are found by it.
    const qint64 sourceId = room.id.value_or(0);
    room.id.reset();
    room.uuid = QString();
    // Without a project given, the copy stays in the project of the source room.
    if (projectId)
        room.project = projectId;
    if (projectUUID)
        room.projectUUID = projectUUID;
    room.save();
    // The room goes in before its children, which store its new row id. Its uuid is read only
    // after save(), when the copy has its own.
    const qint64 roomId = insertRow(c, room);
    const QString roomUUID = room.uuid.value_or(QString());

    copyChildren<ComplexEntity>(c, sourceId, roomId, [](ComplexEntity&) {});
    copyChildren<HoleEntity>(c, sourceId, roomId, [](HoleEntity&) {});
    copyChildren<ApplicabilityEntity>(c, sourceId, roomId, [&](ApplicabilityEntity& a) { a.roomUUID = roomUUID; });
    copyChildren<WorkEntity>(c, sourceId, roomId, [&](WorkEntity& w) {
        // Work lines name their room by uuid as well as by id, so both must move to the copy.
        w.roomUUID = roomUUID;
        if (projectUUID)
            w.projectUUID = projectUUID;
        // A copied line is on the copy of its act, or on no act.
        relink(w.report, w.reportUUID, links ? &links->reports : nullptr);
        // A work line has two separate act links, and each is looked up on its own: one may find a
        // copy while the other is reset.
        relink(w.reportExec, w.reportUUIDExec, links ? &links->reports : nullptr);
    });
    copyChildren<MaterialEntity>(c, sourceId, roomId, [&](MaterialEntity& m) {
        if (projectId)
            m.project = projectId;
        // A copied line is on the copy of its invoice, or on no invoice.
        relink(m.account, m.accountUUID, links ? &links->accounts : nullptr);
    });
    return {roomId, roomUUID};
}

// Copies the project's documents of one kind (acts or invoices) onto the copy.
template <typename E>
DocumentCopies copyDocuments(
    Connection& c, const QString& table, const QString& sourceUUID, qint64 projectId, const QString& projectUUID)
{
    DocumentCopies copies;
    // An empty uuid would pick up documents that belong to no project.
    if (sourceUUID.isEmpty())
        return copies;
    for (E document : readEntities<E>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {sourceUUID})) {
        // Remembered before the uuid is replaced, as the lines of the source still name the
        // document by it.
        const QString from = document.uuid.value_or(QString());
        document.id.reset();
        document.uuid = UuidGenerator::v4();
        document.projectUUID = projectUUID;
        document.dateUpdate = DateTimeValue::now();
        const qint64 id = insertRow(c, document);
        // The project's row id is written by a second statement, once the insert has given the
        // document's id. The table name is put into the text because SQL cannot bind a name.
        c.execute(
            QStringLiteral("UPDATE \"%1\" SET project = ? WHERE id = ?").arg(table), {idValue(projectId), idValue(id)});
        // A document without a uuid is still copied, but no line could be matched to it by uuid,
        // so it gets no entry.
        if (!from.isEmpty())
            copies.insert(from, CopiedDocument {id, *document.uuid});
    }
    return copies;
}

std::optional<QString> copiedUuid(const std::optional<QString>& uuid, const QHash<QString, QString>& copies)
{
    // Unlike relink, a uuid without a copy is kept as it is. With "a1" copied as "b7", "a1"
    // becomes "b7" while "c3" stays "c3".
    if (uuid && copies.contains(*uuid))
        return copies.value(*uuid);
    return uuid;
}

QHash<QString, QString> uuidsOf(const DocumentCopies& copies)
{
    QHash<QString, QString> uuids;
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it)
        uuids.insert(it.key(), it->uuid);
    return uuids;
}

} // namespace

qint64 ProjectTreeDao::copyRoom(
    Connection& c, RoomEntity room, std::optional<qint64> projectId, std::optional<QString> projectUUID)
{
    // With no document maps, the copied work and material lines end up on no act or invoice.
    return copyRoomRows(c, std::move(room), std::move(projectId), std::move(projectUUID), nullptr).first;
}

QList<qint64> ProjectTreeDao::copyProjectTree(
    Connection& c, const ProjectEntity& source, qint64 projectId, const QString& projectUUID)
{
    LineLinks links;
    // Documents are copied before the rooms, because the room lines are pointed at these copies
    // while they are inserted.
    links.reports = copyDocuments<ReportEntity>(c, QStringLiteral("Report"), source.uuid, projectId, projectUUID);
    links.accounts = copyDocuments<AccountEntity>(c, QStringLiteral("Account"), source.uuid, projectId, projectUUID);

    QList<qint64> rooms;
    QHash<QString, QString> roomUuids;
    for (const RoomEntity& room : readEntities<RoomEntity>(
             c, QStringLiteral(" WHERE project = ? ORDER BY id"), {idValue(source.id.value_or(0))})) {
        const auto [id, uuid] = copyRoomRows(c, room, projectId, projectUUID, &links);
        rooms << id;
        // Noted for the expenses below, which name their room by uuid.
        if (room.uuid && !room.uuid->isEmpty())
            roomUuids.insert(*room.uuid, uuid);
    }
    // Rooms were found by the project's id, but finance rows are found by uuid only; an empty one
    // would match rows of no project.
    if (source.uuid.isEmpty())
        return rooms;

    const QHash<QString, QString> reports = uuidsOf(links.reports);
    const QHash<QString, QString> accounts = uuidsOf(links.accounts);
    const DateTimeValue now = DateTimeValue::now();
    for (IncomeFields income :
        readFields<IncomeFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {source.uuid})) {
        // These are plain field records inserted without save(), so the uuid, update time and
        // edited mark are set by hand.
        income.id.reset();
        income.uuid = UuidGenerator::v4();
        income.projectUUID = projectUUID;
        income.accountUUID = copiedUuid(income.accountUUID, accounts);
        income.reportUUID = copiedUuid(income.reportUUID, reports);
        income.dateUpdate = now;
        // Marks the copy as not yet sent, so the new project shows up among those with edited
        // finance.
        income.isEdited = 1;
        insertFields(c, income);
    }
    for (ExpenseFields expense :
        readFields<ExpenseFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {source.uuid})) {
        expense.id.reset();
        expense.uuid = UuidGenerator::v4();
        expense.projectUUID = projectUUID;
        // Moves the expense to the copied room; one that names no copied room keeps its value.
        expense.roomUUID = copiedUuid(expense.roomUUID, roomUuids);
        expense.dateUpdate = now;
        expense.isEdited = 1;
        insertFields(c, expense);
    }
    return rooms;
}

void ProjectTreeDao::copyRooms(Connection& c, qint64 sourceProjectId, qint64 projectId, const QString& projectUUID)
{
    // The whole list is read first, so copying within the same project does not copy the new rooms
    // again.
    const QList<RoomEntity> rooms
        = readEntities<RoomEntity>(c, QStringLiteral(" WHERE project = ? ORDER BY id"), {idValue(sourceProjectId)});
    for (const RoomEntity& room : rooms)
        copyRoom(c, room, projectId, projectUUID);
}

void ProjectTreeDao::deleteRoom(Connection& c, qint64 roomId)
{
    const QVariantList byRoom {idValue(roomId)};
    // Child rows naming the room by id, or by its uuid when it has one.
    static const QString roomUuid
        = QStringLiteral("(SELECT uuid FROM Room WHERE id = ? AND uuid IS NOT NULL AND uuid <> '')");
    // Children go before the room: the subquery looks up the uuid in Room and would find nothing
    // once that row is deleted.
    for (const char* table : {"Hole", "Complex", "WorkApplicability", "Work", "Material"}) {
        // The id is bound twice, once for "room = ?" and once for the placeholder inside the
        // subquery.
        c.execute(
            QStringLiteral("DELETE FROM \"%1\" WHERE room = ? OR roomUUID IN %2").arg(QLatin1String(table), roomUuid),
            {idValue(roomId), idValue(roomId)});
    }
    c.execute(QStringLiteral("DELETE FROM Room WHERE id = ?"), byRoom);
}

void ProjectTreeDao::deleteProject(Connection& c, qint64 projectId, bool keepReworks)
{
    const QVariant id = idValue(projectId);
    const SqlRows found = c.query(QStringLiteral("SELECT uuid FROM Project WHERE id = ?"), {id});
    // An empty uuid names nothing: it must not match every row without a project.
    const QString uuid = found.empty() ? QString() : found.front().value(QStringLiteral("uuid")).toString();
    // In SQL a comparison with NULL is never true, so the uuid conditions below match nothing
    // while those on the id still work. This also covers a project id that has no row.
    const QVariant projectUUID = uuid.isEmpty() ? QVariant() : QVariant(uuid);

    // The project's rooms, named by its id or its uuid; each takes the arguments (id, uuid).
    static const QString roomIds = QStringLiteral("(SELECT id FROM Room WHERE project = ? OR projectUUID = ?)");
    static const QString roomUuids = QStringLiteral(
        "(SELECT uuid FROM Room WHERE (project = ? OR projectUUID = ?) AND uuid IS NOT NULL AND uuid <> '')");
    // Nests the room subquery, so it takes three arguments: id, uuid and uuid again.
    static const QString workUuids = QStringLiteral(
        "(SELECT uuid FROM Work WHERE (room IN %1 OR projectUUID = ?) AND uuid IS NOT NULL AND uuid <> '')")
                                         .arg(roomIds);
    static const QString reworkUuids
        = QStringLiteral("(SELECT uuid FROM Rework WHERE projectUUID = ? AND uuid IS NOT NULL AND uuid <> '')");
    const QVariantList rooms {id, projectUUID};

    // Lines first, then what they point at, so that no reference dangles mid-way.
    if (!keepReworks) {
        // Binds four values in the order of the text: the uuid for the reworks, then id, uuid and
        // uuid for the works. It must run while Rework, Work and Room still hold their rows, since
        // it reads all three.
        c.execute(QStringLiteral("DELETE FROM ReworkWork WHERE reworkUUID IN %1 OR workUUID IN %2")
                      .arg(reworkUuids, workUuids),
            QVariantList {projectUUID} + rooms + QVariantList {projectUUID});
        c.execute(QStringLiteral("DELETE FROM Rework WHERE projectUUID = ?"), {projectUUID});
    }
    c.execute(QStringLiteral("DELETE FROM Income WHERE projectUUID = ?"), {projectUUID});
    // Also catches an expense that names one of the project's rooms but not the project itself.
    c.execute(QStringLiteral("DELETE FROM Expense WHERE projectUUID = ? OR roomUUID IN %1").arg(roomUuids),
        QVariantList {projectUUID} + rooms);
    c.execute(QStringLiteral("DELETE FROM Account WHERE project = ? OR projectUUID = ?"), {id, projectUUID});
    c.execute(QStringLiteral("DELETE FROM Report WHERE project = ? OR projectUUID = ?"), {id, projectUUID});
    for (const char* table : {"Hole", "Complex", "WorkApplicability"}) {
        // Each of the two room subqueries takes the pair (id, uuid), hence the doubled list.
        c.execute(QStringLiteral("DELETE FROM \"%1\" WHERE room IN %2 OR roomUUID IN %3")
                      .arg(QLatin1String(table), roomIds, roomUuids),
            rooms + rooms);
    }
    c.execute(QStringLiteral("DELETE FROM Work WHERE room IN %1 OR roomUUID IN %2 OR projectUUID = ?")
                  .arg(roomIds, roomUuids),
        rooms + rooms + QVariantList {projectUUID});
    // Three pairs of (id, uuid): two for the room subqueries and one for the material's own
    // project columns.
    c.execute(
        QStringLiteral("DELETE FROM Material WHERE room IN %1 OR roomUUID IN %2 OR project = ? OR projectUUID = ?")
            .arg(roomIds, roomUuids),
        rooms + rooms + rooms);
    // The rooms wait until here because the deletions above find their rows through them.
    c.execute(QStringLiteral("DELETE FROM Room WHERE project = ? OR projectUUID = ?"), rooms);
    // The sync base is kept by uuid, so without one there is nothing to drop.
    if (!uuid.isEmpty())
        ProjectSyncDao::dropSyncBase(c, uuid);
    c.execute(QStringLiteral("DELETE FROM Project WHERE id = ?"), {id});
}

QCoro::Task<qint64> ProjectTreeDao::storeProjectCopy(ProjectEntity project, qint64 sourceProjectId)
{
    return m_provider.run([project = std::move(project), sourceProjectId](Connection& c) {
        // The project row and its copied rooms are written in one transaction.
        return c.transaction([&](Connection& t) {
            qint64 id = project.id.value_or(0);
            // A project with an id overwrites its row, with the version raised when it is marked
            // edited; one without an id is inserted, and the new id is what the rooms are attached
            // to.
            if (project.id)
                updateProjectRow(t, project);
            else
                id = insertRow(t, project);
            // A source id of 0 or less stores the project alone.
            if (sourceProjectId > 0)
                copyRooms(t, sourceProjectId, id, project.uuid);
            return id;
        });
    });
}

QCoro::Task<std::optional<qint64>> ProjectTreeDao::copyRoom(qint64 roomId)
{
    return m_provider.run([roomId](Connection& c) {
        return c.transaction([&](Connection& t) -> std::optional<qint64> {
            const QList<RoomEntity> rooms
                = readEntities<RoomEntity>(t, QStringLiteral(" WHERE id = ?"), {idValue(roomId)});
            // An unknown room gives no id and writes nothing.
            if (rooms.isEmpty())
                return std::nullopt;
            // No project is given, so the copy lands beside its source in the same project.
            return copyRoom(t, rooms.front(), std::nullopt, std::nullopt);
        });
    });
}

QCoro::Task<> ProjectTreeDao::deleteRoom(qint64 roomId)
{
    return m_provider.run([roomId](Connection& c) { c.transaction([&](Connection& t) { deleteRoom(t, roomId); }); });
}

QCoro::Task<> ProjectTreeDao::deleteProject(qint64 projectId)
{
    return m_provider.run(
        [projectId](Connection& c) { c.transaction([&](Connection& t) { deleteProject(t, projectId); }); });
}

QCoro::Task<> ProjectTreeDao::storeRoomsAndProject(QList<RoomEntity> rooms, ProjectEntity project)
{
    return m_provider.run([rooms = std::move(rooms), project = std::move(project)](Connection& c) {
        c.transaction([&](Connection& t) {
            // Rooms are written as they come; only the project row below has its version checked
            // against the stored one.
            for (const RoomEntity& room : rooms)
                updateRow(t, room);
            updateProjectRow(t, project);
        });
    });
}

QCoro::Task<ProjectTreeDao::TotalsInput> ProjectTreeDao::readTotalsInput(qint64 projectId)
{
    return m_provider.run([projectId](Connection& c) { return readTotalsInput(c, projectId); });
}

ProjectTreeDao::TotalsInput ProjectTreeDao::readTotalsInput(Connection& c, qint64 projectId)
{
    TotalsInput input;
    const QVariantList byProject {idValue(projectId)};
    input.rooms = readEntities<RoomEntity>(c, QStringLiteral(" WHERE project = ? ORDER BY id"), byProject);
    // Gives each room's position in the list, so a work line finds its room without a search. With
    // rooms 12 and 15, a work of room 15 goes to works[1].
    QHash<qint64, qsizetype> roomIndex;
    for (qsizetype i = 0; i < input.rooms.size(); ++i) {
        roomIndex.insert(input.rooms[i].id.value_or(0), i);
        // Every room gets an entry, even without works, so that works[i] always belongs to
        // rooms[i].
        input.works.push_back({});
    }
    // Only the columns the totals use: a project holds thousands of lines.
    for (const SqlRow& row :
        c.query(QStringLiteral("SELECT room, count, price FROM Work"
                               " WHERE room IN (SELECT id FROM Room WHERE project = ?) ORDER BY id"),
            byProject)) {
        // Only room, count and price are filled in. The entity has no id from the table, so it
        // serves for calculation and not for writing back.
        WorkEntity work;
        work.room = row.value(QStringLiteral("room")).toLongLong();
        work.count = optionalReal(row.value(QStringLiteral("count")));
        work.price = optionalReal(row.value(QStringLiteral("price")));
        const auto index = roomIndex.constFind(*work.room);
        // A line whose room is not in the list is skipped instead of indexing past it.
        if (index != roomIndex.constEnd())
            input.works[*index].push_back(std::move(work));
    }
    // Materials go into one flat list for the whole project, without their room and in the order
    // the engine returns them.
    for (const SqlRow& row : c.query(QStringLiteral("SELECT title, count, price FROM Material"
                                                    " WHERE room IN (SELECT id FROM Room WHERE project = ?)"),
             byProject)) {
        MaterialEntity material;
        const QVariant title = row.value(QStringLiteral("title"));
        // A NULL title leaves the field untouched instead of storing an empty text.
        if (!title.isNull())
            material.title = title.toString();
        material.count = optionalReal(row.value(QStringLiteral("count")));
        material.price = optionalReal(row.value(QStringLiteral("price")));
        input.materials.push_back(std::move(material));
    }
    return input;
}
