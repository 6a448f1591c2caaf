#pragma once

#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"

#include <QList>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// The writes of the works catalogue that touch several tables at once, each one
// transaction: a failure leaves every table as it was.
class SettingWorkCatalogueDao {
public:
    explicit SettingWorkCatalogueDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Everything one save of the work form stores.
    struct WorkSave {
        SettingWorkEntity work; // marked already; inserted when it has no id
        QList<SettingWorkMaterialEntity> newNorms; // inserted with the work's id
        QList<SettingWorkGroupEntity> newMembers; // inserted with the work's id as groupId
        QList<qint64> normDeletes;
        QList<SettingWorkMaterialEntity> normUpdates; // every column, by id
        QList<qint64> memberDeletes;
        QList<SettingApplicabilityEntity> sectionUpdates; // every column, by uuid
    };
    // The work's row id (the new one for an inserted work). The work is written as every
    // catalogue change made here (CatalogueWrites): marked, its version above the
    // stored row's (the server's, after a download) even when the copy saved was read
    // before that.
    QCoro::Task<qint64> saveWork(WorkSave save);

    // The work with its norms, its member rows and the member rows naming it; each
    // group that loses members gets its worksCount lowered and is marked
    // (CatalogueWrites::lowerCount).
    QCoro::Task<> deleteWork(qint64 id);
    // The same inside the caller's transaction. `markGroups` false: the groups only
    // lose the member (a delete the server reported, which the server has already).
    static void deleteWork(Connection& c, qint64 id, bool markGroups);

    // Every work, member row and norm; the given sections are written after (their
    // counts set by the caller).
    QCoro::Task<> clearWorks(QList<SettingApplicabilityEntity> sections);
    // The same inside the caller's transaction.
    static void clearWorks(Connection& c, const QList<SettingApplicabilityEntity>& sections);

private:
    DatabaseProvider& m_provider;
};
