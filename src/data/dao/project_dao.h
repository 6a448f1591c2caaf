#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "data/sqlite/connection.h"
#include "domain/entities/project_entity.h"

// A row of table "Project" is the entity's fields; absent values take the definition's
// defaults.
using ProjectModel = ProjectFields;
using ProjectMapper = RecordMapper<ProjectEntity>;
#include "domain/entities/project_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

// Every statement on table "Project".
class ProjectDao : private RecordDao<ProjectModel, ProjectEntity, ProjectMapper> {
public:
    static constexpr qint64 kArchivedStatus = 7;

    explicit ProjectDao(DatabaseProvider& provider);

    // Projects matching the search text in title or street and the status, newest
    // first. An absent or negative status means every status but archived.
    QCoro::Task<QList<ProjectEntity>> getList(std::optional<QString> query, std::optional<qint64> status);
    // A list of getList with what lets a later read reuse its projects.
    struct StampedList {
        QList<ProjectEntity> projects;
        Connection::ContentStamp stamp; // the content the projects were read from
        bool reused = false; // the projects are those of the list given to read
    };
    // getList, reusing the projects of `known` while no row has been written since it
    // was read: then only the ids of the matching rows are read, in the same order.
    // When a matching project is not in `known`, every project is read.
    QCoro::Task<StampedList> getListReusing(
        std::optional<QString> query, std::optional<qint64> status, StampedList known);
    QCoro::Task<std::optional<ProjectEntity>> getItem(qint64 id);
    // Case-insensitive on the uuid's letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<ProjectEntity>> getByUUID(QString uuid);
    QCoro::Task<QList<ProjectEntity>> getEditedProjects();
    QCoro::Task<QList<ProjectEntity>> getAllForRestore();
    QCoro::Task<qint64> getCount();
    // Inserts every column (an absent id lets the database pick one); the new row id.
    QCoro::Task<qint64> create(ProjectEntity entity);
    // Overwrites every column of the row with the entity's id; rows changed.
    QCoro::Task<qint64> update(ProjectEntity entity);
    // Removes the row; rows deleted.
    QCoro::Task<qint64> deleteItem(qint64 id);

    // The WHERE clause and its arguments of getList.
    struct Filter {
        QString where;
        QVariantList args;
    };
    static Filter listFilter(const std::optional<QString>& query, const std::optional<qint64>& status);
};
