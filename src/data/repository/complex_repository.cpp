/*
 * Inserts a room outline, first making sure it carries a uuid.
 */
#include "data/repository/complex_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> ComplexRepository::insertComplex(ComplexEntity& entity)
{
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}
