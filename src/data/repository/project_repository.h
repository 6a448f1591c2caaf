#pragma once

#include "data/dao/project_dao.h"
#include "domain/entities/project_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class DatabaseProvider;

// The project operations features call; stateless apart from its data-access object.
class ProjectRepository {
public:
    explicit ProjectRepository(DatabaseProvider& provider);

    // The project list: search text in title or street, and a status (absent or
    // negative: every status but archived).
    QCoro::Task<QList<ProjectEntity>> getAllProjects(
        std::optional<QString> query = std::nullopt, std::optional<qint64> status = std::nullopt);
    // The same list, reusing the projects of a list read before while no row has been
    // written since (see ProjectDao::getListReusing).
    QCoro::Task<ProjectDao::StampedList> getAllProjectsReusing(
        std::optional<QString> query, std::optional<qint64> status, ProjectDao::StampedList known);
    QCoro::Task<std::optional<ProjectEntity>> getProject(qint64 id);
    QCoro::Task<std::optional<ProjectEntity>> getByUUID(QString uuid);
    QCoro::Task<QList<ProjectEntity>> getIsEditedProjects();
    QCoro::Task<QList<ProjectEntity>> getAllForRestore();
    QCoro::Task<qint64> getProjectsCount();
    // Gives the project a new uuid when it has none, inserts it and returns the new
    // row id (the caller stores it in the entity). The uuid given is set on `entity`.
    QCoro::Task<qint64> insertProject(ProjectEntity& entity);
    // Writes every column; calls no save. Rows changed.
    QCoro::Task<qint64> updateProject(ProjectEntity entity);
    // Removes only the project's row. Rows deleted.
    QCoro::Task<qint64> deleteProjectById(qint64 id);

private:
    ProjectDao m_dao;
};
