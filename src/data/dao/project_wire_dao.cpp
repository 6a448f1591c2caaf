/*
 * Builds the server's record of one project from its stored rows. The read goes down the tree in
 * two passes: the first loads each room's rows and collects the catalogue ids its lines mention,
 * the second assembles the wire rooms once those catalogue entries have been fetched together.
 * Accounts, reports, incomes and expenses hang on the project's uuid, while rooms hang on its row
 * id. Dates are turned into their JSON form on the way, and picture names are handed back beside
 * the record instead of in it.
 */
#include "data/dao/project_wire_dao.h"

#include "data/dao/catalogue_wire_dao.h"
#include "data/dao/connection_records.h"
#include "data/dao/sync_base_dao.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/account_entity.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

namespace {

using ConnectionRecords::idValue;
using ConnectionRecords::readFields;

// The rows of a table whose id is one of the ids, by id.
template <typename Fields>
QHash<qint64, Fields> readFieldsByIds(Connection& c, const QSet<qint64>& ids)
{
    QHash<qint64, Fields> found;
    // Without ids the list in the IN clause would be empty, so the query is skipped.
    if (ids.isEmpty())
        return found;
    // One placeholder per id, with the values bound separately: three ids give "?,?,?" and three
    // arguments.
    QStringList marks;
    QVariantList args;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        args << idValue(id);
    }
    // An id with no row is simply absent from the result, so callers have to check each lookup.
    for (const Fields& row :
        readFields<Fields>(c, QStringLiteral(" WHERE id IN (%1)").arg(marks.join(QLatin1Char(','))), args))
        if (row.id)
            found.insert(*row.id, row);
    return found;
}

// Needs a Wire that derives from Fields: the shared part is copied in one assignment, then
// dateUpdate is set in its JSON form. Other dates are not converted here, which is why accounts
// and reports set dateCreate themselves after the call.
template <typename Wire, typename Fields>
Wire projectWireOf(const Fields& fields)
{
    Wire wire;
    static_cast<Fields&>(wire) = fields;
    wire.dateUpdate = dateTimeToJson(fields.dateUpdate);
    return wire;
}

// Copied field by field, unlike projectWireOf, so a field added to the income reaches the server
// only once it is also assigned here.
SyncIncomeEntity incomeOf(const IncomeFields& income)
{
    SyncIncomeEntity wire;
    wire.uuid = income.uuid;
    wire.projectUUID = income.projectUUID;
    wire.date = dateTimeToJson(income.date);
    wire.sourceType = income.sourceType;
    wire.groupType = income.groupType;
    wire.sum = income.sum;
    wire.paidSum = income.paidSum;
    wire.paidDate = dateTimeToJson(income.paidDate);
    wire.paymentMethod = income.paymentMethod;
    wire.status = income.status;
    wire.accountUUID = income.accountUUID;
    wire.reportUUID = income.reportUUID;
    wire.comment = income.comment;
    wire.dateCreate = dateTimeToJson(income.dateCreate);
    wire.dateUpdate = dateTimeToJson(income.dateUpdate);
    return wire;
}

// Also copied by hand; a new expense field needs its own line here.
SyncExpenseEntity expenseOf(const ExpenseFields& expense)
{
    SyncExpenseEntity wire;
    wire.uuid = expense.uuid;
    wire.projectUUID = expense.projectUUID;
    wire.date = dateTimeToJson(expense.date);
    wire.category = expense.category;
    wire.groupType = expense.groupType;
    wire.contractor = expense.contractor;
    wire.sum = expense.sum;
    // Collapses the stored value to a plain flag: missing or 0 gives 0, and anything else, such as
    // 2, gives 1.
    wire.paid = expense.paid.value_or(0) != 0 ? 1 : 0;
    wire.paymentMethod = expense.paymentMethod;
    wire.comment = expense.comment;
    wire.photoPath = expense.photoPath;
    wire.roomUUID = expense.roomUUID;
    wire.dateCreate = dateTimeToJson(expense.dateCreate);
    wire.dateUpdate = dateTimeToJson(expense.dateUpdate);
    return wire;
}

// Shared by the openings, outlines, works and materials of a room; it expects the room's id as its
// single argument. Ordering by id keeps the lines in the same sequence from one read to the next.
const QString kWireByRoom = QStringLiteral(" WHERE room = ? ORDER BY id");

} // namespace

std::optional<SyncSettingWorkEntity> ProjectWireDao::getSettingWork(const std::optional<SettingWorkFields>& work)
{
    if (!work)
        return std::nullopt;
    SyncSettingWorkEntity wire;
    wire.isGroup = work->isGroup;
    wire.title = work->title;
    wire.step = work->step;
    wire.type = work->type;
    wire.applicability = work->applicability;
    wire.applicability_uuid = work->applicability_uuid;
    wire.measurement = work->measurement;
    wire.price = work->price;
    wire.priceExec = work->priceExec;
    wire.isTop = work->isTop;
    wire.sill = work->sill;
    wire.materialCount = work->materialCount;
    wire.worksCount = work->worksCount;
    wire.uuid = work->uuid;
    wire.dateUpdate = dateTimeToJson(work->dateUpdate);
    wire.version = work->version;
    // Both lists are made present but empty, which is different from leaving them unset.
    wire.materials.emplace();
    wire.groups.emplace();
    CatalogueWireDao::seal(wire);
    return wire;
}

std::optional<SyncSettingMaterialEntity> ProjectWireDao::getSettingMaterial(
    const std::optional<SettingMaterialFields>& material)
{
    if (!material)
        return std::nullopt;
    return projectWireOf<SyncSettingMaterialEntity>(*material);
}

ProjectWireDao::Read ProjectWireDao::read(Connection& c, const ProjectEntity& given)
{
    // The project as it is stored now, read in one job with everything below it and its
    // sync base, so that the base sent is the one of the fields sent (a merge that lands
    // between reading the project and this job changes both).
    const std::optional<ProjectFields> stored = given.id
        ? ConnectionRecords::first<ProjectFields>(c, QStringLiteral(" WHERE id = ?"), {idValue(*given.id)})
        : std::nullopt;
    // Binds to one of two objects that live until the function returns, so nothing is copied.
    // Everything below must use `project` and not `given`, or stale fields could be mixed with the
    // base version read here.
    const ProjectFields& project = stored ? *stored : static_cast<const ProjectFields&>(given);
    Read read;
    SyncProjectEntity& record = read.record;
    static_cast<ProjectFields&>(record) = project;
    // The sync base is keyed by uuid, so a project without one keeps the record's default
    // baseVersion.
    if (!project.uuid.isEmpty())
        record.baseVersion = SyncBaseDao::version(c, SyncBaseDao::Kind::project, project.uuid);
    record.dateCreate = dateTimeToJson(project.dateCreate);
    record.dateUpdate = dateTimeToJson(project.dateUpdate);
    // Blanks the name that the assignment above copied in; the stored name goes into projectPhoto.
    record.photo = QString();
    read.projectPhoto = project.photo;

    const QVariant projectUUID = project.uuid;
    const QList<RoomFields> rooms = readFields<RoomFields>(
        c, QStringLiteral(" WHERE project = ? ORDER BY id"), {idValue(project.id.value_or(0))});
    const QList<AccountFields> accounts
        = readFields<AccountFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {projectUUID});
    const QList<ReportFields> reports
        = readFields<ReportFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {projectUUID});

    // Each room's rows, then the catalogue entries of all lines at once.
    struct RoomRows {
        QList<ApplicabilityFields> headings;
        QList<HoleFields> holes;
        QList<ComplexFields> outlines;
        QList<WorkFields> works;
        QList<MaterialFields> materials;
    };
    // Several sections can share a uuid, so the smallest sort decides: with 4 and 2 the heading is
    // placed by 2. A heading whose section is not found gets NULL, which SQLite sorts before every
    // number in ascending order.
    static const QString headingsTail
        = QStringLiteral(" WHERE room = ? ORDER BY (SELECT MIN(sa.sort) FROM SettingApplicability sa "
                         "WHERE sa.uuid = WorkApplicability.applicability_uuid) ASC");
    QList<RoomRows> children;
    // Sets, so a catalogue entry used by ten lines, even across rooms, is asked for once.
    QSet<qint64> workIds;
    QSet<qint64> materialIds;
    for (const RoomFields& room : rooms) {
        const QVariantList byRoom {idValue(room.id.value_or(0))};
        // The values fill RoomRows in the order its members are declared, so the two lists must be
        // changed together.
        RoomRows rows {readFields<ApplicabilityFields>(c, headingsTail, byRoom),
            readFields<HoleFields>(c, kWireByRoom, byRoom), readFields<ComplexFields>(c, kWireByRoom, byRoom),
            readFields<WorkFields>(c, kWireByRoom, byRoom), readFields<MaterialFields>(c, kWireByRoom, byRoom)};
        // Lines with no catalogue id, or with 0 or less, contribute nothing to the fetch.
        for (const WorkFields& work : rows.works)
            if (work.settingWork.value_or(0) > 0)
                workIds.insert(*work.settingWork);
        for (const MaterialFields& material : rows.materials)
            if (material.settingMaterial.value_or(0) > 0)
                materialIds.insert(*material.settingMaterial);
        children.push_back(std::move(rows));
    }
    // Has to come after the loop over all rooms, since only then are the id sets complete.
    const QHash<qint64, SettingWorkFields> catalogueWorks = readFieldsByIds<SettingWorkFields>(c, workIds);
    const QHash<qint64, SettingMaterialFields> catalogueMaterials
        = readFieldsByIds<SettingMaterialFields>(c, materialIds);

    // Emplaced even when there are no rooms, so the record carries an empty list and not an absent
    // one. The same holds for the other lists below.
    record.rooms.emplace();
    // children received exactly one entry per room in the loop above, so index i means the same
    // room in both lists.
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const RoomRows& rows = children[i];
        SyncRoomEntity room = projectWireOf<SyncRoomEntity>(rooms[i]);
        room.photo = QString();
        // Appended in step with record.rooms, which is how a caller matches each picture name to
        // its room by position.
        read.roomPhotos << rooms[i].photo;
        room.workApplicabilities.emplace();
        for (const ApplicabilityFields& heading : rows.headings)
            room.workApplicabilities->push_back(projectWireOf<SyncWorkApplicabilityEntity>(heading));
        room.hole.emplace();
        for (const HoleFields& hole : rows.holes)
            room.hole->push_back(projectWireOf<SyncHoleEntity>(hole));
        room.complex.emplace();
        for (const ComplexFields& outline : rows.outlines)
            room.complex->push_back(projectWireOf<SyncComplexEntity>(outline));
        room.works.emplace();
        for (const WorkFields& work : rows.works) {
            SyncWorkEntity line = projectWireOf<SyncWorkEntity>(work);
            // A line without a catalogue id looks up 0, which is never in the hash because only
            // positive ids were collected. That line, like one whose catalogue row no longer
            // exists, still goes out, just without a nested entry being set.
            const auto found = catalogueWorks.constFind(work.settingWork.value_or(0));
            if (found != catalogueWorks.constEnd())
                line.settingWork = getSettingWork(*found);
            room.works->push_back(std::move(line));
        }
        room.materials.emplace();
        for (const MaterialFields& material : rows.materials) {
            SyncMaterialEntity line = projectWireOf<SyncMaterialEntity>(material);
            // Same lookup as for works: a miss leaves the nested material unassigned and keeps the
            // line.
            const auto found = catalogueMaterials.constFind(material.settingMaterial.value_or(0));
            if (found != catalogueMaterials.constEnd())
                line.settingMaterial = getSettingMaterial(*found);
            room.materials->push_back(std::move(line));
        }
        record.rooms->push_back(std::move(room));
    }

    record.accounts.emplace();
    for (const AccountFields& account : accounts) {
        SyncAccountEntity wire = projectWireOf<SyncAccountEntity>(account);
        // projectWireOf converts only dateUpdate, so the creation date is set separately.
        wire.dateCreate = dateTimeToJson(account.dateCreate);
        record.accounts->push_back(std::move(wire));
    }
    record.reports.emplace();
    for (const ReportFields& report : reports) {
        // The report's own project uuid is used when it has one, otherwise that of the project
        // being read.
        SyncReportEntity wire = projectWireOf<SyncReportEntity>(report);
        // The wire's own project uuid is the one written out, not the row's.
        wire.projectUUID = report.projectUUID.value_or(project.uuid);
        wire.dateCreate = dateTimeToJson(report.dateCreate);
        record.reports->push_back(std::move(wire));
    }
    record.incomes.emplace();
    // Rows of the same date are ordered by ascending id, which keeps their sequence stable between
    // reads.
    for (const IncomeFields& income :
        readFields<IncomeFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY date DESC, id"), {projectUUID}))
        record.incomes->push_back(incomeOf(income));
    record.expenses.emplace();
    for (const ExpenseFields& expense :
        readFields<ExpenseFields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY date DESC, id"), {projectUUID}))
        record.expenses->push_back(expenseOf(expense));
    return read;
}

QCoro::Task<ProjectWireDao::Read> ProjectWireDao::read(ProjectEntity project)
{
    // The project is moved into the job because the work may run after this function has returned.
    // Everything is then read through the one connection by the static overload.
    return m_provider.run([project = std::move(project)](Connection& c) { return read(c, project); });
}
