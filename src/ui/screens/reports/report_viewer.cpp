#include "ui/screens/reports/report_viewer.h"

#include "bloc/report/report_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/widgets/holder_link.h"
#include "ui/widgets/share_origin.h"

ReportViewer::ReportViewer(const Options& options, QWidget* parent)
    : DocumentExportViewer(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("reportViewer"));
}

void ReportViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->pdf_report_title());
}

void ReportViewer::requestExport()
{
    if (!linkHolderOnFirstShow(this, m_started, m_bloc, &ReportViewer::onState))
        return;
    ReportSendEvent request;
    request.shareOrigin = shareOrigin(this);
    request.type = QStringLiteral("pdf");
    request.includeTax = m_options.includeTax;
    request.taxPercent = m_options.taxPercent;
    request.taxIncludedInPrice = m_options.taxIncludedInPrice;
    m_bloc->add(request);
}

DocumentExportOutcome ReportViewer::outcome() const
{
    return ReportParts::exportOutcome(m_bloc->state(), QStringLiteral("pdf"));
}
