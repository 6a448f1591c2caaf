#pragma once

#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"

#include <QList>
#include <QString>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// A stored project read as the server's project record, in one job on the database
// worker: its rooms with their section headings (by the section's sort), openings,
// outlines, work lines (by id) and material lines, the catalogue works and materials
// the lines were taken from (one query of each for the whole project), and its
// invoices, acts, incomes and expenses (newest first). Reworks are never read.
// Nothing is written.
class ProjectWireDao {
public:
    explicit ProjectWireDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // The record with its pictures still to encode: the record's and each room's
    // `photo` are empty; the stored picture names come beside it, the rooms' in the
    // order of the record's rooms. The project's fields are read again as stored (the
    // one given names it by its id; one not stored is taken as given), with its sync
    // base.
    struct Read {
        SyncProjectEntity record;
        QString projectPhoto;
        QStringList roomPhotos;
    };
    QCoro::Task<Read> read(ProjectEntity project);
    static Read read(Connection& c, const ProjectEntity& project);

    // A catalogue work as it travels nested in a work line: its fields, no norms and
    // no members. None gives none.
    static std::optional<SyncSettingWorkEntity> getSettingWork(const std::optional<SettingWorkFields>& work);
    static std::optional<SyncSettingMaterialEntity> getSettingMaterial(
        const std::optional<SettingMaterialFields>& material);

private:
    DatabaseProvider& m_provider;
};
