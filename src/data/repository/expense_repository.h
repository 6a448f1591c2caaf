#pragma once

#include "data/dao/expense_dao.h"

// A project's expenses. Local writes stamp the entry with `save` (edited); the
// sync writes store the server's copy as not edited.
class ExpenseRepository {
public:
    explicit ExpenseRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<ExpenseEntity>> getListByProjectUUID(QString projectUUID)
    {
        return m_dao.getListByProjectUUID(std::move(projectUUID));
    }
    QCoro::Task<std::optional<ExpenseEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<ExpenseEntity>> getById(qint64 id) { return m_dao.getById(id); }

    // Both stamp the caller's entity with `save` before anything is awaited.
    QCoro::Task<qint64> insert(ExpenseEntity& entry)
    {
        entry.save();
        return m_dao.create(entry);
    }
    QCoro::Task<qint64> update(ExpenseEntity& entry)
    {
        entry.save();
        return m_dao.update(entry);
    }
    // Both set the caller's entity's isEdited to 0, without `save`.
    QCoro::Task<qint64> insertFromSync(ExpenseEntity& entry)
    {
        entry.isEdited = 0;
        return m_dao.create(entry);
    }
    QCoro::Task<qint64> updateFromSync(ExpenseEntity& entry)
    {
        entry.isEdited = 0;
        return m_dao.update(entry);
    }
    QCoro::Task<qint64> deleteByUUID(QString uuid) { return m_dao.deleteByUUID(std::move(uuid)); }

    // For the sync engine, which marks its uploaded entries here.
    ExpenseDao& dao() { return m_dao; }

private:
    ExpenseDao m_dao;
};
