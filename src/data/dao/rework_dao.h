#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/rework_entity.h"

// A row of table "Rework" is the rework's fields; absent values take the
// definition's defaults (0, 0.0, "", and the time of reading for both dates).
using ReworkModel = ReworkFields;
using ReworkMapper = RecordMapper<ReworkEntity>;

// The SQL of tables "Rework" and "ReworkWork" (the works of each rework). Lists
// come in the order the engine returns them.
class ReworkDao : private RecordDao<ReworkModel, ReworkEntity, ReworkMapper> {
public:
    explicit ReworkDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<ReworkEntity>> getList(QString projectUUID);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<ReworkEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<ReworkEntity>> getById(qint64 id);

    QCoro::Task<qint64> create(ReworkEntity entity) { return insertEntity(std::move(entity)); }
    // Rows changed (0 when the entity has no id).
    QCoro::Task<qint64> update(ReworkEntity entity) { return updateEntity(std::move(entity)); }
    // Removes the rework's work rows, then the rework, in one transaction; reworks
    // deleted. The works themselves stay.
    QCoro::Task<qint64> deleteItem(QString uuid);

    // The new row id; a pair already stored fails with the constraint error and the
    // stored row stays.
    QCoro::Task<qint64> addWorkToRework(QString reworkUUID, QString workUUID);
    // Rows deleted (0 for a pair not stored).
    QCoro::Task<qint64> removeWorkFromRework(QString reworkUUID, QString workUUID);
};
