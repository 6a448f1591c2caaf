#include "bloc/estimate/estimate_document_lists.h"

#include "bloc/report/report_bloc.h"

#include "data/repository/project_repository.h"
#include "data/repository/rework_repository.h"
#include "ground/dev_log.h"

#include <QPointer>

#include <exception>

namespace {

const QString kTag = QStringLiteral("EstimateDocumentLists");

} // namespace

StoredEstimateDocumentLists::StoredEstimateDocumentLists(
    DatabaseProvider& provider, std::shared_ptr<ReportBloc> reports, QObject* parent)
    : EstimateDocumentLists(parent)
    , m_provider(provider)
    , m_reports(std::move(reports))
{
    if (!m_reports)
        return;
    connect(m_reports.get(), &StateHolder::changed, this, [this] {
        if (const auto* list = std::get_if<ReportListState>(&m_reports->state()))
            Q_EMIT reportList(list->reports);
        else if (const auto* error = std::get_if<ReportErrorState>(&m_reports->state()))
            Q_EMIT listFailed(error->message);
    });
}

void StoredEstimateDocumentLists::requestReports(qint64 projectId, bool isExec)
{
    if (m_reports)
        m_reports->add(ReportInitEvent {projectId, isExec});
    else
        Q_EMIT reportList({});
}

void StoredEstimateDocumentLists::requestReworks(qint64 projectId)
{
    loadReworks(projectId);
}

QCoro::Task<> StoredEstimateDocumentLists::loadReworks(qint64 projectId)
{
    QPointer<StoredEstimateDocumentLists> self(this);
    QList<ReworkEntity> reworks;
    QString failure;
    try {
        ProjectRepository projects(m_provider);
        ReworkRepository stored(m_provider);
        std::optional<ProjectEntity> project = co_await projects.getProject(projectId);
        if (!self)
            co_return;
        if (project)
            reworks = co_await stored.getListByProjectUUID(project->uuid);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        devLog(kTag, QStringLiteral("reworks of project %1: %2").arg(projectId).arg(failure));
    }
    if (!self)
        co_return;
    // A list that could not be read is said so, never shown as an empty one.
    if (failure.isEmpty())
        Q_EMIT self->reworkList(reworks);
    else
        Q_EMIT self->listFailed(failure);
}
