/*
 * Relays norm reads and writes to a SettingWorkMaterialDao built on the given provider, adding no
 * checks or defaults on the way.
 */
#pragma once

#include "data/dao/setting_work_material_dao.h"

// The material norms of catalogue works. Calls pass straight through.
class SettingWorkMaterialRepository {
public:
    explicit SettingWorkMaterialRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingWorkMaterialEntity>> getAllSettingWorkMaterials() { return m_dao.getList(); }
    // Needs the whole work entity, which is moved into the dao, whereas the lookup by material
    // below needs just a number.
    QCoro::Task<QList<SettingWorkMaterialEntity>> getBySettingWork(SettingWorkEntity work)
    {
        return m_dao.getBySettingWork(std::move(work));
    }
    QCoro::Task<QList<SettingWorkMaterialEntity>> getBySettingMaterial(qint64 settingMaterialId)
    {
        return m_dao.getBySettingMaterial(settingMaterialId);
    }
    QCoro::Task<std::optional<SettingWorkMaterialEntity>> getByUUID(QString uuid)
    {
        return m_dao.getByUUID(std::move(uuid));
    }
    QCoro::Task<qint64> insertSettingWorkMaterial(SettingWorkMaterialEntity norm)
    {
        return m_dao.create(std::move(norm));
    }
    QCoro::Task<qint64> updateSettingWorkMaterial(SettingWorkMaterialEntity norm)
    {
        return m_dao.update(std::move(norm));
    }
    // The id is that of the norm, not of the material that getBySettingMaterial takes. Both are
    // qint64, so a mix-up would compile.
    QCoro::Task<qint64> deleteSettingWorkMaterialById(qint64 id) { return m_dao.deleteItem(id); }
    QCoro::Task<> deleteAll() { return m_dao.deleteAll(); }

private:
    SettingWorkMaterialDao m_dao;
};
