#include "data/repository/work_repository.h"

#include "core/helpers/uuid_generator.h"

QCoro::Task<qint64> WorkRepository::insertWork(WorkEntity& entity)
{
    if (!entity.uuid || entity.uuid->isEmpty())
        entity.uuid = UuidGenerator::v4();
    return m_dao.create(entity);
}
