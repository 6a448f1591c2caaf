#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <QCoroTask>

#include <memory>

class DatabaseProvider;

// The one rule for a project's stored totals: work lines at the stored client price
// (no markup), materials grouped as the estimate groups them, every "rounded up"
// snapped first. Absent counts, prices and floor areas count as 0.
namespace ProjectTotals {

struct RoomWorks {
    RoomEntity room;
    QList<WorkEntity> works;
};

struct Result {
    QList<RoomEntity> rooms; // with workCount and workSum set; nothing else changed
    qint64 workCount = 0;
    double workSum = 0.0;
    double projectSquare = 0.0;
    qint64 materialCount = 0;
    double materialSum = 0.0;
    double projectSum = 0.0;
};

Result compute(const QList<RoomWorks>& rooms, const QList<MaterialEntity>& materials);

// What an amount of a material costs: the whole units bought (the amount rounded
// up) at the unit price (MaterialEntity::costOf).
double materialCost(double count, double price);

// A project's materials as bought: the lines grouped as the estimate groups them,
// each group's whole units at its price. A room's figure is
// MaterialEntity::totalCost of its own lines.
double materialSum(const QList<MaterialEntity>& materials);

// A room's section headings from its work lines: `count` the number of lines whose
// `applicability_uuid` is the heading's, `sum` their count x price. Lines of no
// heading count nowhere; a heading without lines gets 0 and 0.
void applyHeadingTotals(QList<ApplicabilityEntity>& headings, const QList<WorkEntity>& works);

// Writes the totals onto the project; true when any of them changed.
bool apply(const Result& result, ProjectEntity& project);

enum class Store {
    Always, // store and mark the rooms and the project whatever the result
    WhenChanged, // store and mark only when a total differs from the stored one
};

// Reads the project's rooms, their work lines and the material lines, computes the
// totals and stores the rooms and the project (both marked) in one transaction. A
// project without an id (or below 1) is left as it is. `project` is updated in
// place once the store succeeded; gives whether anything was stored.
QCoro::Task<bool> recalculate(
    DatabaseProvider& provider, std::shared_ptr<ProjectEntity> project, Store store = Store::Always);

} // namespace ProjectTotals
