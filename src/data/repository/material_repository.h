#pragma once

#include "data/dao/material_dao.h"
#include "data/dao/setting_material_dao.h"

// The material lines of rooms, as the application reads and writes them.
class MaterialRepository {
public:
    explicit MaterialRepository(DatabaseProvider& provider)
        : m_dao(provider)
        , m_settingMaterials(provider)
    {
    }

    QCoro::Task<QList<MaterialEntity>> getListByRoomId(qint64 roomId) { return m_dao.getListByRoomId(roomId); }
    QCoro::Task<QList<MaterialEntity>> getListByProjectId(qint64 projectId)
    {
        return m_dao.getListByProjectId(projectId);
    }
    QCoro::Task<QList<MaterialEntity>> getListByAccountUUID(QString uuid)
    {
        return m_dao.getListByAccountUUID(std::move(uuid));
    }
    QCoro::Task<std::optional<MaterialEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }

    // Gives the line a fresh uuid when it has none (on the caller's entity, before
    // anything is awaited) and inserts it as it is, without `save`; gives the new
    // row id. The table's "projectUUID" and "roomUUID" columns keep their default.
    QCoro::Task<qint64> insertMaterial(MaterialEntity& material);
    // Writes every column of the record; "projectUUID" and "roomUUID" stay as they are.
    QCoro::Task<qint64> updateMaterial(MaterialEntity material) { return m_dao.update(std::move(material)); }
    QCoro::Task<qint64> deleteMaterialById(qint64 id) { return m_dao.deleteById(id); }

    // The catalogue material the line was made from, or nothing.
    QCoro::Task<std::optional<SettingMaterialEntity>> getFutureSettingMaterial(MaterialEntity material);

private:
    MaterialDao m_dao;
    SettingMaterialDao m_settingMaterials;
};
