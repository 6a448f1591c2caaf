/*
 * Inserts material lines and looks up the catalogue material a line refers to.
 */
#include "data/repository/material_repository.h"

#include "ground/uuid_generator.h"

QCoro::Task<qint64> MaterialRepository::insertMaterial(MaterialEntity& entity)
{
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}

QCoro::Task<std::optional<SettingMaterialEntity>> MaterialRepository::getFutureSettingMaterial(MaterialEntity material)
{
    // A line without a catalogue id ends here with no query, which also makes the dereference
    // below valid.
    if (!material.settingMaterial)
        co_return std::nullopt;
    // Named first: no temporary inside the co_await expression.
    auto found = m_settingMaterials.getById(*material.settingMaterial);
    std::optional<SettingMaterialEntity> result = co_await std::move(found);
    co_return result;
}
