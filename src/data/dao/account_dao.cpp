/*
 * Finds invoices and stores the user's changes to them. Reads go through the shared record
 * queries, while each write is a job that opens one transaction and leaves the invoice row itself
 * to ProjectDocumentWrites. Where materials are tied to the invoice, they are released in that
 * same transaction, before the invoice row is touched.
 */
#include "data/dao/account_dao.h"

#include "data/dao/project_document_writes.h"

QCoro::Task<QList<AccountEntity>> AccountDao::getListByProjectUUID(QString projectUUID)
{
    return queryList(QStringLiteral(" WHERE projectUUID = ?"), {projectUUID});
}

QCoro::Task<std::optional<AccountEntity>> AccountDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<AccountEntity>> AccountDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<qint64> AccountDao::create(AccountEntity entity)
{
    // The job owns the entity, so it does not depend on the caller's data by the time it runs.
    return runJob([entity = std::move(entity)](Connection& c) {
        return c.transaction([&](Connection& t) { return ProjectDocumentWrites::insert(t, entity); });
    });
}

QCoro::Task<qint64> AccountDao::update(AccountEntity entity)
{
    return runJob([entity = std::move(entity)](Connection& c) {
        return c.transaction([&](Connection& t) { return ProjectDocumentWrites::updateIfChanged(t, entity); });
    });
}

QCoro::Task<qint64> AccountDao::deleteItem(QString uuid)
{
    // One transaction: a failed delete must not leave the materials released from
    // an invoice that stays.
    return runJob([uuid = std::move(uuid)](Connection& c) {
        // Materials are found by the invoice's uuid, not by its row id.
        return c.transaction([&](Connection& t) {
            return ProjectDocumentWrites::releaseAndDelete(t, QStringLiteral("Account"),
                QStringLiteral("UPDATE Material SET account = ?, accountUUID = ? WHERE accountUUID = ?"), uuid);
        });
    });
}

QCoro::Task<qint64> AccountDao::removeMaterials(AccountEntity account, QList<qint64> materialIds)
{
    return runJob([account = std::move(account), ids = std::move(materialIds)](Connection& c) {
        return c.transaction([&](Connection& t) {
            // The ids must be those of this invoice's materials, as the update goes by row id
            // alone. An empty list releases nothing but still stores the invoice.
            for (const qint64 id : ids)
                t.execute(QStringLiteral("UPDATE Material SET account = ?, accountUUID = ? WHERE id = ?"),
                    {ConnectionRecords::idValue(0), QString(QLatin1String("")), ConnectionRecords::idValue(id)});
            return ProjectDocumentWrites::updateIfChanged(t, account);
        });
    });
}
