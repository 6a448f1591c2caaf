/*
 * Queues, lists and removes delete notices by handing the provider lambdas that run on its
 * Connection. Both row conversions rely on the one DeleteEntity definition.
 */
#include "data/repository/delete_repository.h"

#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"

SqlRow DeleteRepository::toMap(const DeleteEntity& entity)
{
    return RecordStatements::toRow(DeleteEntity::definition(), entity);
}

DeleteEntity DeleteRepository::fromMap(const SqlRow& row)
{
    return DeleteEntity::definition().fromRow(row);
}

QCoro::Task<> DeleteRepository::insertDelete(DeleteEntity entity)
{
    // The row is built before run is called, so the lambda owns its data.
    return m_provider.run([row = toMap(entity)](Connection& c) { c.insert(DeleteEntity::definition().table(), row); });
}

QCoro::Task<QList<DeleteEntity>> DeleteRepository::getDeletes()
{
    return m_provider.run([](Connection& c) {
        QList<DeleteEntity> notices;
        // No ORDER BY, so callers cannot count on queue order.
        for (const SqlRow& row : c.query(QStringLiteral("SELECT * FROM Deletes")))
            notices.push_back(fromMap(row));
        return notices;
    });
}

QCoro::Task<> DeleteRepository::deleteDelete(QString uuid)
{
    return m_provider.run(
        [uuid](Connection& c) { c.execute(QStringLiteral("DELETE FROM Deletes WHERE uuid = ?"), {uuid}); });
}
