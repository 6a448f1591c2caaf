#include "ui/screens/reports/report_viewer.h"

#include "bloc/report/report_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"

ReportViewer::ReportViewer(const Options& options, QWidget* parent)
    : DocumentViewerPage(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("reportViewer"));
}

void ReportViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->pdf_report_title());
}

void ReportViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<ReportBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ReportViewer::onState);
    ReportSendEvent request;
    request.shareOrigin = shareOrigin(this);
    request.type = QStringLiteral("pdf");
    request.includeTax = m_options.includeTax;
    request.taxPercent = m_options.taxPercent;
    request.taxIncludedInPrice = m_options.taxIncludedInPrice;
    m_bloc->add(request);
}

void ReportViewer::onState()
{
    const ReportState& state = m_bloc->state();
    if (const auto* sent = std::get_if<ReportSentState>(&state)) {
        if (sent->type != QLatin1String("pdf"))
            return;
        showFile(sent->file);
        EstimateExportNotices::saved(this, sent->file);
    } else if (const auto* failed = std::get_if<ReportExportFailedState>(&state)) {
        if (failed->type != QLatin1String("pdf"))
            return;
        if (failed->cancelled)
            closeViewer();
        else
            showError(failed->message);
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        if (mode() == Mode::Document)
            SnackBar::showError(this, error->message);
    }
}
