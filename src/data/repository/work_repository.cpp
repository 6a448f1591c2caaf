/*
 * Settles the line's uuid, then inserts it through the dao.
 */
#include "data/repository/work_repository.h"

#include "ground/uuid_generator.h"

QCoro::Task<qint64> WorkRepository::insertWork(WorkEntity& entity)
{
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}
