#pragma once

#include "data/sqlite/sql_row.h"
#include "domain/entities/delete_entity.h"

#include <QList>

#include <QCoroTask>

class DatabaseProvider;

// The queue of delete notices (table "Deletes"). Stateless: every call runs on the
// provider's database.
class DeleteRepository {
public:
    explicit DeleteRepository(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    QCoro::Task<> insertDelete(DeleteEntity entity);
    QCoro::Task<QList<DeleteEntity>> getDeletes();
    // Removes every notice of the uuid, whatever its type.
    QCoro::Task<> deleteDelete(QString uuid);

    // "id", "type", "uuid" in this order, absent values as NULL.
    static SqlRow toMap(const DeleteEntity& entity);
    // Throws RecordReadError when "id" is not an integer or "type"/"uuid" not text.
    static DeleteEntity fromMap(const SqlRow& row);

private:
    DatabaseProvider& m_provider;
};
