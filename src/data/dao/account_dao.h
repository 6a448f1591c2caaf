#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/account_entity.h"

// A row of table "Account" is the invoice's fields; absent values take the
// definition's defaults (0, 0.0, "", and the time of reading for both dates).
using AccountModel = AccountFields;
using AccountMapper = RecordMapper<AccountEntity>;

// The SQL of table "Account" (invoices for materials). Lists come in the order the
// engine returns them.
class AccountDao : private RecordDao<AccountModel, AccountEntity, AccountMapper> {
public:
    explicit AccountDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<AccountEntity>> getListByProjectUUID(QString projectUUID);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<AccountEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<AccountEntity>> getById(qint64 id);

    // The user's writes: each marks the invoice's project edited in the same
    // transaction (see ProjectDocumentWrites).
    // The new row id.
    QCoro::Task<qint64> create(AccountEntity entity);
    // Rows changed (0 when the entity has no id); equal values change nothing.
    QCoro::Task<qint64> update(AccountEntity entity);
    // Releases the invoice's materials, then deletes it, in one transaction;
    // invoices deleted.
    QCoro::Task<qint64> deleteItem(QString uuid);
    // Takes the materials out of the invoice (they stay in their rooms and the
    // estimate) and stores the invoice's new count and sum, in one transaction: a
    // failure leaves both as they were. Rows of the invoice changed.
    QCoro::Task<qint64> removeMaterials(AccountEntity account, QList<qint64> materialIds);
};
