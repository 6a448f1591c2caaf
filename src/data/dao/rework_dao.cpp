/*
 * Stores reworks and the ReworkWork rows that link them to works. Lookups append a clause to the
 * base class's select. Removing a rework takes two deletes in one transaction, while adding or
 * removing a single link is one statement and runs as a plain job.
 */
#include "data/dao/rework_dao.h"

QCoro::Task<QList<ReworkEntity>> ReworkDao::getList(QString projectUUID)
{
    return queryList(QStringLiteral(" WHERE projectUUID = ?"), {projectUUID});
}

QCoro::Task<std::optional<ReworkEntity>> ReworkDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<ReworkEntity>> ReworkDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<qint64> ReworkDao::deleteItem(QString uuid)
{
    // One transaction: a failed delete must not leave a rework without its works.
    return runJob([uuid = std::move(uuid)](Connection& c) {
        return c.transaction([&](Connection& t) {
            t.execute(QStringLiteral("DELETE FROM ReworkWork WHERE reworkUUID = ?"), {uuid});
            // This second result is the one returned, so the count covers reworks and not the link
            // rows removed above.
            return t.execute(QStringLiteral("DELETE FROM Rework WHERE uuid = ?"), {uuid});
        });
    });
}

QCoro::Task<qint64> ReworkDao::addWorkToRework(QString reworkUUID, QString workUUID)
{
    // The row is filled before the job is queued, so dateCreate is the time of the call, not the
    // time the insert runs.
    SqlRow row;
    row.set(QStringLiteral("reworkUUID"), reworkUUID);
    row.set(QStringLiteral("workUUID"), workUUID);
    row.set(QStringLiteral("dateCreate"), dateTimeToText(DateTimeValue::now()));
    return runJob([row = std::move(row)](Connection& c) { return c.insert(QStringLiteral("ReworkWork"), row); });
}

QCoro::Task<qint64> ReworkDao::removeWorkFromRework(QString reworkUUID, QString workUUID)
{
    // Values are bound by position: the rework's uuid first, then the work's, as in the WHERE
    // clause.
    return runJob([args = QVariantList {reworkUUID, workUUID}](Connection& c) {
        return c.execute(QStringLiteral("DELETE FROM ReworkWork WHERE reworkUUID = ? AND workUUID = ?"), args);
    });
}
