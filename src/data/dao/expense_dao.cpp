/*
 * Reads expenses by project, uuid or row id, deletes them by uuid and marks uploaded ones as
 * synced, each as a job of the base DAO.
 */
#include "data/dao/expense_dao.h"

#include "data/dao/synced_marks.h"

QCoro::Task<QList<ExpenseEntity>> ExpenseDao::getListByProjectUUID(QString projectUUID)
{
    return queryList(QStringLiteral(" WHERE projectUUID = ? ORDER BY date DESC"), {projectUUID});
}

QCoro::Task<std::optional<ExpenseEntity>> ExpenseDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE uuid = ? LIMIT 1"), {uuid});
}

QCoro::Task<std::optional<ExpenseEntity>> ExpenseDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ? LIMIT 1"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<qint64> ExpenseDao::deleteByUUID(QString uuid)
{
    // The job owns the uuid, as the parameter may be gone when it runs.
    return runJob([uuid = std::move(uuid)](Connection& c) {
        return c.execute(QStringLiteral("DELETE FROM Expense WHERE uuid = ?"), {uuid});
    });
}

QCoro::Task<qint64> ExpenseDao::markSyncedByUUIDs(QStringList uuids, DateTimeValue uploadStart)
{
    // Nothing to mark gives a finished count of 0 without a database job; the lambda captures
    // nothing, so its coroutine can outlive it.
    if (uuids.isEmpty())
        return []() -> QCoro::Task<qint64> { co_return 0; }();
    return runJob([statements = SyncedMarks::statements(QStringLiteral("Expense"), uuids, uploadStart)](
                      Connection& c) { return SyncedMarks::run(c, statements); });
}
