#pragma once

#include "data/dao/setting_material_dao.h"

// Catalogue materials. Fills no uuid and calls no save: a material is written with
// the uuid and dateUpdate it holds.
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
    QCoro::Task<qint64> insertSettingMaterial(SettingMaterialEntity material)
    {
        return m_dao.create(std::move(material));
    }
    QCoro::Task<qint64> updateSettingMaterial(SettingMaterialEntity material)
    {
        return m_dao.update(std::move(material));
    }
    QCoro::Task<qint64> deleteSettingMaterialById(qint64 id) { return m_dao.deleteById(id); }
    // The uuids of the removed materials.
    QCoro::Task<QStringList> deleteAllUnusedSettingMaterials() { return m_dao.deleteAllUnusedSettingsMaterials(); }
    // The material with the norms that name it (see SettingMaterialDao::deleteWithNorms).
    QCoro::Task<qint64> deleteSettingMaterialWithNorms(qint64 id) { return m_dao.deleteWithNorms(id); }

private:
    SettingMaterialDao m_dao;
};
