/*
 * Forwards each call to one ReworkDao built on the given provider and returns the dao's task as it
 * is. Texts and entities are taken by value and moved on, so a caller that still needs its own
 * object passes a copy.
 */
#pragma once

#include "data/dao/rework_dao.h"

// Rework agreements and their works, as the application reads and writes them.
// Nothing here calls `save` or recounts a rework.
class ReworkRepository {
public:
    explicit ReworkRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<ReworkEntity>> getListByProjectUUID(QString projectUUID)
    {
        return m_dao.getList(std::move(projectUUID));
    }
    QCoro::Task<std::optional<ReworkEntity>> getReworkByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<ReworkEntity>> getReworkById(qint64 id) { return m_dao.getById(id); }
    QCoro::Task<qint64> createRework(ReworkEntity rework) { return m_dao.create(std::move(rework)); }
    QCoro::Task<qint64> updateRework(ReworkEntity rework) { return m_dao.update(std::move(rework)); }
    QCoro::Task<qint64> deleteRework(QString uuid) { return m_dao.deleteItem(std::move(uuid)); }
    // The rework comes first and the work second, here as in the dao. Both are plain QString, so
    // swapped arguments would still compile.
    QCoro::Task<qint64> addWorkToRework(QString reworkUUID, QString workUUID)
    {
        return m_dao.addWorkToRework(std::move(reworkUUID), std::move(workUUID));
    }
    QCoro::Task<qint64> removeWorkFromRework(QString reworkUUID, QString workUUID)
    {
        return m_dao.removeWorkFromRework(std::move(reworkUUID), std::move(workUUID));
    }

private:
    ReworkDao m_dao;
};
