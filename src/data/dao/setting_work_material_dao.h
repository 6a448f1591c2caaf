#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/setting_work_mapper.h"

// The SQL of table "SettingWorkMaterial" (material norms of catalogue works). Only
// the norm's own values are written; norms read here carry a material and a work
// of defaults, not the real ones.
class SettingWorkMaterialDao
    : private RecordDao<SettingWorkMaterialFields, SettingWorkMaterialEntity, SettingWorkMaterialMapper> {
public:
    explicit SettingWorkMaterialDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<SettingWorkMaterialEntity>> getList();
    QCoro::Task<QList<SettingWorkMaterialEntity>> getBySettingWork(SettingWorkEntity work);
    QCoro::Task<QList<SettingWorkMaterialEntity>> getBySettingMaterial(qint64 settingMaterialId);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<SettingWorkMaterialEntity>> getByUUID(QString uuid);
    // A taken id fails.
    // Writes the row's own values only.
    QCoro::Task<qint64> create(SettingWorkMaterialEntity norm);
    QCoro::Task<qint64> update(SettingWorkMaterialEntity norm);
    QCoro::Task<qint64> deleteItem(qint64 id) { return deleteRow(id); }
    QCoro::Task<> deleteAll();
};
