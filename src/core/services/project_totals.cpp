/*
 * Derives a project's totals from its rooms, work lines and materials, and stores them when asked.
 * Data read through the DAO is paired into rooms with their works, totalled by a calculation that
 * touches no storage, and compared with the stored figures before anything is written. The totals
 * go first onto a copy of the project and reach the shared object only after the store has
 * succeeded. Heading totals are separate and work on the caller's lists alone.
 */
#include "core/services/project_totals.h"

#include "data/dao/project_tree_dao.h"
#include "domain/entities/material_group_entity.h"
#include "ground/rounding.h"

#include <QHash>

namespace ProjectTotals {

Result compute(const QList<RoomWorks>& rooms, const QList<MaterialEntity>& materials)
{
    Result result;
    for (const RoomWorks& entry : rooms) {
        RoomEntity room = entry.room;
        double roomSum = 0.0;
        // A line with count 3 and no price adds 0 to the sum, yet still adds 1 to the room's work
        // count.
        for (const WorkEntity& work : entry.works)
            roomSum += work.count.value_or(0.0) * work.price.value_or(0.0);
        room.workCount = static_cast<double>(entry.works.size());
        room.workSum = roomSum;
        result.workCount += static_cast<qint64>(Rounding::ceilWhole(*room.workCount));
        result.workSum += roomSum;
        result.projectSquare += room.squareFloor.value_or(0.0);
        // Rooms keep their input order, one result per entry; roomsChanged compares the two lists
        // by index and depends on it.
        result.rooms.push_back(std::move(room));
    }
    const QList<MaterialGroupEntity> groups = groupMaterialsFunction(materials);
    result.materialCount = groups.size();
    for (const MaterialGroupEntity& group : groups)
        result.materialSum += materialCost(group.count, group.price);
    result.projectSum = result.materialSum + result.workSum;
    return result;
}

double materialCost(double count, double price)
{
    return MaterialEntity::costOf(count, price);
}

double materialSum(const QList<MaterialEntity>& materials)
{
    double sum = 0.0;
    for (const MaterialGroupEntity& group : groupMaterialsFunction(materials))
        sum += materialCost(group.count, group.price);
    return sum;
}

// One pass over the works fills both tables, so each heading needs only a lookup instead of
// another scan of the lines.
void applyHeadingTotals(QList<ApplicabilityEntity>& headings, const QList<WorkEntity>& works)
{
    QHash<QString, qint64> counts;
    QHash<QString, double> sums;
    for (const WorkEntity& work : works) {
        const QString key = work.applicability_uuid.value_or(QString());
        counts[key] += 1;
        sums[key] += work.count.value_or(0.0) * work.price.value_or(0.0);
    }
    for (ApplicabilityEntity& heading : headings) {
        const QString key = heading.applicability_uuid.value_or(QString());
        heading.count = counts.value(key, 0);
        heading.sum = sums.value(key, 0.0);
    }
}

bool apply(const Result& result, ProjectEntity& project)
{
    // Compared before the assignments below, which would otherwise make every field equal. Sums
    // are compared exactly, so the smallest difference counts as a change.
    const bool changed = project.workCount != result.workCount || project.workSum != result.workSum
        || project.projectSquare != result.projectSquare || project.materialCount != result.materialCount
        || project.materialSum != result.materialSum || project.projectSum != result.projectSum;
    project.workCount = result.workCount;
    project.workSum = result.workSum;
    project.projectSquare = result.projectSquare;
    project.materialCount = result.materialCount;
    project.materialSum = result.materialSum;
    project.projectSum = result.projectSum;
    return changed;
}

namespace {

QCoro::Task<ProjectTreeDao::TotalsInput> readInput(ProjectTreeDao& dao, qint64 projectId)
{
    return dao.readTotalsInput(projectId);
}

QCoro::Task<> storeAll(ProjectTreeDao& dao, QList<RoomEntity> rooms, ProjectEntity project)
{
    return dao.storeRoomsAndProject(std::move(rooms), std::move(project));
}

bool roomsChanged(const ProjectTreeDao::TotalsInput& input, const Result& result)
{
    for (qsizetype i = 0; i < input.rooms.size(); ++i) {
        if (input.rooms[i].workCount != result.rooms[i].workCount || input.rooms[i].workSum != result.rooms[i].workSum)
            return true;
    }
    return false;
}

} // namespace

// The shared pointer is held by value, keeping the project alive across the suspensions; the
// provider is only referenced and must outlive the task.
QCoro::Task<bool> recalculate(DatabaseProvider& provider, std::shared_ptr<ProjectEntity> project, Store store)
{
    if (!project || !project->id || *project->id < 1)
        co_return false;
    ProjectTreeDao dao(provider);
    auto reading = readInput(dao, *project->id);
    const ProjectTreeDao::TotalsInput input = co_await std::move(reading);

    QList<RoomWorks> rooms;
    // Works are matched to rooms by position, so the input needs a works list for every room.
    for (qsizetype i = 0; i < input.rooms.size(); ++i)
        rooms.push_back(RoomWorks {input.rooms[i], input.works[i]});
    Result result = compute(rooms, input.materials);

    ProjectEntity updated = *project;
    const bool projectChanged = apply(result, updated);
    // Rooms are checked as well because their changes can cancel out: one room up 50 and another
    // down 50 leave the project's sum the same.
    if (store == Store::WhenChanged && !projectChanged && !roomsChanged(input, result))
        co_return false;

    for (RoomEntity& room : result.rooms)
        room.save();
    updated.save();
    auto storing = storeAll(dao, result.rooms, updated);
    // If the store throws, the lines below do not run and the shared project keeps its old values.
    co_await std::move(storing);

    // Only what the recalculation changed goes back onto the shared project, so that
    // a change made to it meanwhile is kept.
    apply(result, *project);
    project->version = updated.version;
    project->isEdited = updated.isEdited;
    project->uuid = updated.uuid;
    project->dateUpdate = updated.dateUpdate;
    co_return true;
}

} // namespace ProjectTotals
