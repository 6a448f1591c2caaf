/*
 * Passes project reads and writes on to one ProjectDao. The methods are not coroutines: each hands
 * back the task it gets from the data-access object, so this class adds no suspension point of its
 * own.
 */
#include "data/repository/project_repository.h"

#include "ground/uuid_generator.h"

ProjectRepository::ProjectRepository(DatabaseProvider& provider)
    : m_dao(provider)
{
}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getAllProjects(
    std::optional<QString> query, std::optional<qint64> status)
{
    return m_dao.getList(std::move(query), status);
}

QCoro::Task<ProjectDao::StampedList> ProjectRepository::getAllProjectsReusing(
    std::optional<QString> query, std::optional<qint64> status, ProjectDao::StampedList known)
{
    // The known list is moved in, so the caller should go on with the list returned.
    return m_dao.getListReusing(std::move(query), status, std::move(known));
}

QCoro::Task<std::optional<ProjectEntity>> ProjectRepository::getProject(qint64 id)
{
    return m_dao.getItem(id);
}

QCoro::Task<std::optional<ProjectEntity>> ProjectRepository::getByUUID(QString uuid)
{
    return m_dao.getByUUID(std::move(uuid));
}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getIsEditedProjects()
{
    return m_dao.getEditedProjects();
}

QCoro::Task<QList<ProjectEntity>> ProjectRepository::getAllForRestore()
{
    return m_dao.getAllForRestore();
}

QCoro::Task<qint64> ProjectRepository::getProjectsCount()
{
    return m_dao.getCount();
}

QCoro::Task<qint64> ProjectRepository::insertProject(ProjectEntity& entity)
{
    // Runs during the call itself, before the returned task is awaited, so the caller's entity has
    // its uuid at once. The row id comes only with the task's result.
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}

QCoro::Task<qint64> ProjectRepository::updateProject(ProjectEntity entity)
{
    return m_dao.update(std::move(entity));
}

QCoro::Task<qint64> ProjectRepository::deleteProjectById(qint64 id)
{
    return m_dao.deleteItem(id);
}
