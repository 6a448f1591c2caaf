#include "bloc/estimate/estimate_document_lists.h"

#include "bloc/report/report_bloc.h"
#include "bloc/rework/rework_bloc.h"

HolderEstimateDocumentLists::HolderEstimateDocumentLists(
    std::shared_ptr<ReportBloc> reports, std::shared_ptr<ReworkBloc> reworks, QObject* parent)
    : EstimateDocumentLists(parent)
    , m_reports(std::move(reports))
    , m_reworks(std::move(reworks))
{
    if (m_reports)
        connect(m_reports.get(), &StateHolder::changed, this, [this] {
            if (const auto* list = std::get_if<ReportListState>(&m_reports->state()))
                Q_EMIT reportList(list->reports);
            else if (const auto* error = std::get_if<ReportErrorState>(&m_reports->state()))
                Q_EMIT listFailed(error->message);
        });
    if (m_reworks)
        connect(m_reworks.get(), &StateHolder::changed, this, [this] {
            if (const auto* list = std::get_if<ReworkListState>(&m_reworks->state()))
                Q_EMIT reworkList(list->reworks);
            else if (const auto* error = std::get_if<ReworkErrorState>(&m_reworks->state()))
                Q_EMIT listFailed(error->message);
        });
}

void HolderEstimateDocumentLists::requestReports(qint64 projectId, bool isExec)
{
    if (m_reports)
        m_reports->add(ReportInitEvent {projectId, isExec});
    else
        Q_EMIT reportList({});
}

void HolderEstimateDocumentLists::requestReworks(qint64 projectId)
{
    if (m_reworks)
        m_reworks->add(ReworkInitEvent {projectId});
    else
        Q_EMIT reworkList({});
}
