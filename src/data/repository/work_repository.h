#pragma once

#include "data/dao/work_dao.h"

// The work lines of rooms, as the application reads and writes them.
class WorkRepository {
public:
    explicit WorkRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<WorkEntity>> getListByRoomId(qint64 roomId) { return m_dao.getListByRoomId(roomId); }
    QCoro::Task<QList<WorkEntity>> getListByProjectId(qint64 projectId) { return m_dao.getListByProjectId(projectId); }
    QCoro::Task<QList<WorkEntity>> getListByReportUUID(QString uuid)
    {
        return m_dao.getListByReportUUID(std::move(uuid));
    }
    QCoro::Task<QList<WorkEntity>> getListByReportUUIDExec(QString uuid)
    {
        return m_dao.getListByReportExecUUID(std::move(uuid));
    }
    QCoro::Task<QList<WorkEntity>> getListByReworkUUID(QString uuid)
    {
        return m_dao.getListByReworkUUID(std::move(uuid));
    }
    QCoro::Task<std::optional<WorkEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<WorkEntity>> getById(qint64 id) { return m_dao.getById(id); }

    // Gives the line a fresh uuid when it has none (on the caller's entity, before
    // anything is awaited) and inserts it as it is, without `save`; gives the new
    // row id, which the caller stores in the entity.
    QCoro::Task<qint64> insertWork(WorkEntity& work);
    // Writes every column of the line to the row with its id; gives the rows changed.
    QCoro::Task<qint64> updateWork(WorkEntity work) { return m_dao.update(std::move(work)); }
    // Deletes that row only; queues no delete notice.
    QCoro::Task<qint64> deleteWorkById(qint64 id) { return m_dao.deleteById(id); }

private:
    WorkDao m_dao;
};
