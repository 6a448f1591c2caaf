#pragma once

#include "data/dao/project_tree_dao.h"
#include "data/dao/room_editor_dao.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <QCoroTask>

#include <functional>

class Connection;
class DatabaseProvider;

// The rows an assistant plan reads and writes, on one connection inside the plan's
// one transaction. Inserts give the new row id; updates and deletes go by row id.
class AiPlanWriter {
public:
    explicit AiPlanWriter(Connection& connection)
        : m_c(connection)
    {
    }

    qint64 insert(const ProjectEntity& project);
    void update(const ProjectEntity& project);
    qint64 insert(const RoomEntity& room);
    void update(const RoomEntity& room);
    qint64 insert(const HoleEntity& hole);
    void update(const HoleEntity& hole);
    void deleteHole(qint64 id);
    qint64 insert(const WorkEntity& work);
    void update(const WorkEntity& work);
    void deleteWork(qint64 id);
    qint64 insert(const MaterialEntity& material);
    void update(const MaterialEntity& material);
    void deleteMaterial(qint64 id);
    qint64 insert(const ApplicabilityEntity& heading);
    void update(const ApplicabilityEntity& heading);
    qint64 insert(const SettingWorkEntity& work);
    void update(const SettingWorkEntity& work);
    // Writes the catalogue section's work count, by its uuid.
    void updateSectionCount(const QString& uuid, qint64 count);

    // The room's material lines, by id.
    QList<MaterialEntity> roomMaterials(qint64 roomId);
    // The room's section headings, by id.
    QList<ApplicabilityEntity> roomHeadings(qint64 roomId);
    // The norms and catalogue materials of the given catalogue works.
    RoomCatalogueSlice catalogueSlice(const QList<qint64>& settingWorkIds);
    // What the project's totals are computed from.
    ProjectTreeDao::TotalsInput totalsInput(qint64 projectId);

private:
    Connection& m_c;
};

// Stores an assistant plan: the job runs on the database worker inside one
// transaction, so a failure anywhere leaves the database as it was.
class AiPlanDao {
public:
    explicit AiPlanDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    using Job = std::function<void(AiPlanWriter&)>;
    QCoro::Task<> store(Job job);

private:
    DatabaseProvider& m_provider;
};
