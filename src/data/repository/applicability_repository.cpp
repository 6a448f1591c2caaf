#include "data/repository/applicability_repository.h"

#include "ground/uuid_generator.h"

// Not a coroutine: the uuid is given before anything is awaited, and the insert
// task holds its own copy of the heading.
QCoro::Task<qint64> ApplicabilityRepository::insertApplicability(ApplicabilityEntity& heading)
{
    UuidGenerator::ensure(heading.uuid);
    return m_dao.create(heading);
}
