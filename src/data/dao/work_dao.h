#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/work_entity.h"

// A row of table "Work" is the entity's fields; absent values take the definition's
// defaults.
using WorkModel = WorkFields;
using WorkMapper = RecordMapper<WorkEntity>;

// The SQL of table "Work".
class WorkDao : private RecordDao<WorkModel, WorkEntity, WorkMapper> {
public:
    explicit WorkDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // By row id.
    QCoro::Task<QList<WorkEntity>> getListByRoomId(qint64 roomId);
    // Every room of the project, by section index and then row id.
    QCoro::Task<QList<WorkEntity>> getListByProjectId(qint64 projectId);
    QCoro::Task<QList<WorkEntity>> getListByReportUUID(QString reportUuid);
    QCoro::Task<QList<WorkEntity>> getListByReportExecUUID(QString reportUuid);
    // The works linked to the rework through its rework lines, by row id.
    QCoro::Task<QList<WorkEntity>> getListByReworkUUID(QString reworkUuid);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<WorkEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<WorkEntity>> getById(qint64 id);

    // Inserts every column of the entity's record (absent as NULL, so an absent id
    // lets the database pick one); the new row id.
    QCoro::Task<qint64> create(WorkEntity entity) { return insertEntity(std::move(entity)); }
    // Overwrites every column of the row with the entity's id; rows changed (0
    // without an id).
    QCoro::Task<qint64> update(WorkEntity entity) { return updateEntity(std::move(entity)); }
    // Removes that row only; rows deleted.
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
