/*
 * Inserts a room opening after making sure it has a uuid.
 */
#include "data/repository/hole_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> HoleRepository::insertHole(HoleEntity& entity)
{
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}
