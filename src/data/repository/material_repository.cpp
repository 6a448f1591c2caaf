#include "data/repository/material_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> MaterialRepository::insertMaterial(MaterialEntity& entity)
{
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}
