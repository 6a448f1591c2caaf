#pragma once

#include "data/dao/setting_material_dao.h"

// Catalogue materials. Every material written goes up with the next sync: see
// saveSettingMaterial.
class SettingMaterialRepository {
public:
    explicit SettingMaterialRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingMaterialEntity>> getAll() { return m_dao.getAll(); }
    QCoro::Task<QList<SettingMaterialEntity>> getAllSettingMaterials(
        std::optional<SettingRubricEntity> rubric, std::optional<QString> text = std::nullopt, RowPage page = {})
    {
        return m_dao.getList(std::move(rubric), std::move(text), page);
    }
    QCoro::Task<QList<SettingMaterialEntity>> getSearchSettingMaterials(std::optional<QString> text)
    {
        return m_dao.getSearch(std::move(text));
    }
    QCoro::Task<std::optional<SettingMaterialEntity>> getById(qint64 id) { return m_dao.getById(id); }
    QCoro::Task<std::optional<SettingMaterialEntity>> getByUUID(QString uuid)
    {
        return m_dao.getByUUID(std::move(uuid));
    }
    // The one write of a catalogue material, whatever changes it (SettingMaterialDao::save):
    // a uuid when it has none, now, the edit mark and a version above any known here;
    // inserted when it has no row id. The material as written, with its id.
    QCoro::Task<SettingMaterialEntity> saveSettingMaterial(SettingMaterialEntity material)
    {
        return m_dao.save(std::move(material));
    }
    QCoro::Task<qint64> deleteSettingMaterialById(qint64 id) { return m_dao.deleteById(id); }
    // The uuids of the removed materials.
    QCoro::Task<QStringList> deleteAllUnusedSettingMaterials() { return m_dao.deleteAllUnusedSettingsMaterials(); }
    // The material with the norms that name it (see SettingMaterialDao::deleteWithNorms).
    QCoro::Task<qint64> deleteSettingMaterialWithNorms(qint64 id) { return m_dao.deleteWithNorms(id); }

private:
    SettingMaterialDao m_dao;
};
