#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/expense_mapper.h"

#include <QStringList>

// The SQL of table "Expense". Lists come newest "date" first.
class ExpenseDao : private RecordDao<ExpenseModel, ExpenseEntity, ExpenseMapper> {
public:
    explicit ExpenseDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<ExpenseEntity>> getListByProjectUUID(QString projectUUID);
    QCoro::Task<std::optional<ExpenseEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<ExpenseEntity>> getById(qint64 id);

    // Writes the entity as it is (no `save`); the new row id.
    QCoro::Task<qint64> create(ExpenseEntity entity) { return insertEntity(std::move(entity)); }
    // Rows changed (0 when the entity has no id).
    QCoro::Task<qint64> update(ExpenseEntity entity) { return updateEntity(std::move(entity)); }
    QCoro::Task<qint64> deleteByUUID(QString uuid);

    // Clears "isEdited" of the listed entries whose "dateUpdate" is NULL or not
    // later than the upload start; rows changed. An empty list touches nothing.
    QCoro::Task<qint64> markSyncedByUUIDs(QStringList uuids, DateTimeValue uploadStart);
};
