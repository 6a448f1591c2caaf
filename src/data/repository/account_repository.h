#pragma once

#include "data/dao/account_dao.h"

// Invoices for materials, as the application reads and writes them.
class AccountRepository {
public:
    explicit AccountRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<AccountEntity>> getListByProjectUUID(QString projectUUID)
    {
        return m_dao.getListByProjectUUID(std::move(projectUUID));
    }
    QCoro::Task<std::optional<AccountEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<AccountEntity>> getAccountById(qint64 id) { return m_dao.getById(id); }
    QCoro::Task<qint64> insertAccount(AccountEntity account) { return m_dao.create(std::move(account)); }
    QCoro::Task<qint64> updateAccount(AccountEntity account) { return m_dao.update(std::move(account)); }
    QCoro::Task<qint64> deleteAccountByUUID(QString uuid) { return m_dao.deleteItem(std::move(uuid)); }
    // The materials leave the invoice and its new count and sum are stored, together.
    QCoro::Task<qint64> removeMaterials(AccountEntity account, QList<qint64> materialIds)
    {
        return m_dao.removeMaterials(std::move(account), std::move(materialIds));
    }

private:
    AccountDao m_dao;
};
