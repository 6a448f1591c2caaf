#pragma once

#include "data/dao/income_dao.h"

// A project's incomes. Local writes stamp the entry with `save` (edited); the
// sync writes store the server's copy as not edited.
class IncomeRepository {
public:
    explicit IncomeRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<IncomeEntity>> getListByProjectUUID(QString projectUUID)
    {
        return m_dao.getListByProjectUUID(std::move(projectUUID));
    }
    QCoro::Task<std::optional<IncomeEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<IncomeEntity>> getById(qint64 id) { return m_dao.getById(id); }

    // Both stamp the caller's entity with `save` before anything is awaited.
    QCoro::Task<qint64> insert(IncomeEntity& entry)
    {
        entry.save();
        return m_dao.create(entry);
    }
    QCoro::Task<qint64> update(IncomeEntity& entry)
    {
        entry.save();
        return m_dao.update(entry);
    }
    // Both set the caller's entity's isEdited to 0, without `save`.
    QCoro::Task<qint64> insertFromSync(IncomeEntity& entry)
    {
        entry.isEdited = 0;
        return m_dao.create(entry);
    }
    QCoro::Task<qint64> updateFromSync(IncomeEntity& entry)
    {
        entry.isEdited = 0;
        return m_dao.update(entry);
    }
    QCoro::Task<qint64> deleteByUUID(QString uuid) { return m_dao.deleteByUUID(std::move(uuid)); }

    // For the sync engine, which marks its uploaded entries here.
    IncomeDao& dao() { return m_dao; }

private:
    IncomeDao m_dao;
};
