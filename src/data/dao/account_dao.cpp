#include "data/dao/account_dao.h"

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

QCoro::Task<qint64> AccountDao::deleteItem(QString uuid)
{
    // One transaction: a failed delete must not leave the materials released from
    // an invoice that stays.
    return runJob([uuid = std::move(uuid)](Connection& c) {
        return c.transaction([&](Connection& t) {
            t.execute(QStringLiteral("UPDATE Material SET account = ?, accountUUID = ? WHERE accountUUID = ?"),
                {QVariant::fromValue<qint64>(0), QString(QLatin1String("")), uuid});
            return t.execute(QStringLiteral("DELETE FROM Account WHERE uuid = ?"), {uuid});
        });
    });
}
