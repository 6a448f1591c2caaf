#pragma once

#include "data/dao/report_dao.h"

// Acts of completed work, as the application reads and writes them. Nothing here
// calls `save` or changes the act.
class ReportRepository {
public:
    explicit ReportRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<ReportEntity>> getListByProjectUUID(QString projectUUID)
    {
        return m_dao.getList(std::move(projectUUID));
    }
    QCoro::Task<std::optional<ReportEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<ReportEntity>> getReportById(qint64 id) { return m_dao.getById(id); }
    QCoro::Task<qint64> insertReport(ReportEntity report) { return m_dao.create(std::move(report)); }
    QCoro::Task<qint64> updateReport(ReportEntity report) { return m_dao.update(std::move(report)); }
    // A client act: its works lose their client-act link.
    QCoro::Task<qint64> deleteReportByUUID(QString uuid) { return m_dao.deleteItem(std::move(uuid)); }
    // An executor act: its works lose their executor-act link.
    QCoro::Task<qint64> deleteReportExecByUUID(QString uuid) { return m_dao.deleteExec(std::move(uuid)); }

private:
    ReportDao m_dao;
};
