/*
 * Reads, deletes and marks rows of table "Income". The reads add a WHERE tail to the shared query
 * helpers, and the writes run as jobs on a connection.
 */
#include "data/dao/income_dao.h"

#include "data/dao/synced_marks.h"

QCoro::Task<QList<IncomeEntity>> IncomeDao::getListByProjectUUID(QString projectUUID)
{
    return queryList(QStringLiteral(" WHERE projectUUID = ? ORDER BY date DESC"), {projectUUID});
}

QCoro::Task<std::optional<IncomeEntity>> IncomeDao::getByUUID(QString uuid)
{
    // The uuid is compared exactly here, not with the LIKE pattern used for holes and materials.
    return queryFirst(QStringLiteral(" WHERE uuid = ? LIMIT 1"), {uuid});
}

QCoro::Task<std::optional<IncomeEntity>> IncomeDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ? LIMIT 1"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<qint64> IncomeDao::deleteByUUID(QString uuid)
{
    return runJob([uuid = std::move(uuid)](Connection& c) {
        return c.execute(QStringLiteral("DELETE FROM Income WHERE uuid = ?"), {uuid});
    });
}

QCoro::Task<qint64> IncomeDao::markSyncedByUUIDs(QStringList uuids, DateTimeValue uploadStart)
{
    // This function is not a coroutine itself, so the empty case returns a small one that captures
    // nothing.
    if (uuids.isEmpty())
        return []() -> QCoro::Task<qint64> { co_return 0; }();
    return runJob([statements = SyncedMarks::statements(QStringLiteral("Income"), uuids, uploadStart)](
                      Connection& c) { return SyncedMarks::run(c, statements); });
}
