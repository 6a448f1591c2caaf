#include "data/repository/project_repository.h"

#include "core/helpers/uuid_generator.h"

ProjectRepository::ProjectRepository(DatabaseProvider* provider) : m_dao(provider) {}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getAllProjects(std::optional<QString> query, std::optional<qint64> status)
{
    co_return co_await m_dao.getList(std::move(query), status);
}

QCoro::Task<std::optional<ProjectEntity>> ProjectRepository::getProject(qint64 id)
{
    co_return co_await m_dao.getItem(id);
}

QCoro::Task<std::optional<ProjectEntity>> ProjectRepository::getByUUID(QString uuid)
{
    co_return co_await m_dao.getByUUID(std::move(uuid));
}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getIsEditedProjects()
{
    co_return co_await m_dao.getEditedProjects();
}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getAllForRestore()
{
    co_return co_await m_dao.getAllForRestore();
}

QCoro::Task<qint64> ProjectRepository::getProjectsCount()
{
    co_return co_await m_dao.getCount();
}

QCoro::Task<qint64> ProjectRepository::insertProject(ProjectEntity& entity)
{
    if (entity.uuid.isEmpty())
        entity.uuid = UuidGenerator::v4();
    return m_dao.create(entity);
}

QCoro::Task<qint64> ProjectRepository::updateProject(ProjectEntity entity)
{
    co_return co_await m_dao.update(std::move(entity));
}

QCoro::Task<qint64> ProjectRepository::deleteProjectById(qint64 id)
{
    co_return co_await m_dao.deleteItem(id);
}
