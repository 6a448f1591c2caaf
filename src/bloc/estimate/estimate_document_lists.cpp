#include "bloc/estimate/estimate_document_lists.h"

#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"
#include "ground/dev_log.h"

#include <QPointer>

#include <exception>

namespace {

const QString kTag = QStringLiteral("EstimateDocumentLists");

} // namespace

StoredEstimateDocumentLists::StoredEstimateDocumentLists(DatabaseProvider& provider, QObject* parent)
    : EstimateDocumentLists(parent)
    , m_provider(provider)
{
}

void StoredEstimateDocumentLists::requestReports(qint64 projectId, bool isExec)
{
    loadReports(projectId, isExec);
}

void StoredEstimateDocumentLists::requestReworks(qint64 projectId)
{
    loadReworks(projectId);
}

QCoro::Task<> StoredEstimateDocumentLists::loadReports(qint64 projectId, bool isExec)
{
    QPointer<StoredEstimateDocumentLists> self(this);
    QList<ReportEntity> reports;
    try {
        ProjectRepository projects(m_provider);
        ReportRepository acts(m_provider);
        std::optional<ProjectEntity> project = co_await projects.getProject(projectId);
        if (!self)
            co_return;
        if (project) {
            const QList<ReportEntity> all = co_await acts.getListByProjectUUID(project->uuid);
            for (const ReportEntity& report : all)
                if ((report.isExec.value_or(0) == 1) == isExec)
                    reports << report;
        }
    } catch (const std::exception& error) {
        devLog(kTag, QStringLiteral("acts of project %1: %2").arg(projectId).arg(QString::fromUtf8(error.what())));
    }
    if (self)
        Q_EMIT self->reportList(reports);
}

QCoro::Task<> StoredEstimateDocumentLists::loadReworks(qint64 projectId)
{
    QPointer<StoredEstimateDocumentLists> self(this);
    QList<ReworkEntity> reworks;
    try {
        ProjectRepository projects(m_provider);
        ReworkRepository stored(m_provider);
        std::optional<ProjectEntity> project = co_await projects.getProject(projectId);
        if (!self)
            co_return;
        if (project)
            reworks = co_await stored.getListByProjectUUID(project->uuid);
    } catch (const std::exception& error) {
        devLog(kTag, QStringLiteral("reworks of project %1: %2").arg(projectId).arg(QString::fromUtf8(error.what())));
    }
    if (self)
        Q_EMIT self->reworkList(reworks);
}
