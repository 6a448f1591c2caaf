#include "data/repository/complex_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> ComplexRepository::insertComplex(ComplexEntity& entity)
{
    if (!entity.uuid || entity.uuid->isEmpty())
        entity.uuid = UuidGenerator::v4();
    return m_dao.create(entity);
}
