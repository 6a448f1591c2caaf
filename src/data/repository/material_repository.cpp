#include "data/repository/material_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> MaterialRepository::insertMaterial(MaterialEntity& entity)
{
    if (!entity.uuid || entity.uuid->isEmpty())
        entity.uuid = UuidGenerator::v4();
    return m_dao.create(entity);
}
