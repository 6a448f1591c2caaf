#pragma once

#include "domain/entities/http_entities/sync_setting_applicability_entity.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"
#include "domain/entities/setting_work_material_entity.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

class Connection;
class DatabaseProvider;

// Local catalogue records read as the server's records. A record without uuid is
// given one and written back in the same transaction before its record is built (a
// work or material as every change of it is written, CatalogueWrites), so nothing
// leaves the device unidentified or with a uuid the database does not hold.
class CatalogueWireDao {
public:
    explicit CatalogueWireDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // The works of these row ids, in that order (ids that are gone are left out), each
    // with its norms and its members one level deep.
    QCoro::Task<std::vector<SyncSettingWorkEntity>> works(QList<qint64> ids);
    // Every section by its sort, every step by its sort.
    QCoro::Task<std::vector<SyncSettingApplicabilityEntity>> applicabilities();
    QCoro::Task<std::vector<SyncStepEntity>> steps();
    // The catalogue material of that uuid (any letter case), or none.
    QCoro::Task<std::optional<SyncSettingMaterialEntity>> material(QString uuid);

    // The row id of the catalogue work of that uuid (any letter case), or none.
    QCoro::Task<std::optional<qint64>> workId(QString uuid);
    // After a send the server took: each work is level with the server's copy at the
    // version sent, and its edited mark is cleared while its version is still the one
    // sent (an edit made meanwhile keeps its mark).
    QCoro::Task<> markWorksUploaded(std::vector<SyncSettingWorkEntity> sent);
    // The catalogue materials changed here and not sent (those with a uuid), in table
    // order.
    QCoro::Task<std::vector<SyncSettingMaterialEntity>> editedMaterials();
    // As markWorksUploaded, for one material.
    QCoro::Task<> markMaterialUploaded(QString uuid, qint64 version);

    // On a connection, inside the caller's transaction.
    //
    // A membership without uuid is given one, and its save marks the group work (edited,
    // version + 1, now); a member work without uuid is given one through its own save.
    // Members travel with their norms and an empty "groups" list.
    static std::optional<SyncSettingWorkEntity> GetSyncSettingWorkBySettingWorkEntity(Connection& c, qint64 id);
    static SyncSettingWorkMaterialEntity _mapWorkMaterialToSync(Connection& c, SettingWorkMaterialFields norm);
    static std::vector<SyncSettingApplicabilityEntity> GetSyncApplicabilityBySettingApplicabilityEntity(Connection& c);
    static std::vector<SyncStepEntity> GetSyncStepBySettingStepEntity(Connection& c);

    // Sets the record's JSON form from its fields and its two lists.
    static void seal(SyncSettingWorkEntity& work);

private:
    DatabaseProvider& m_provider;
};
