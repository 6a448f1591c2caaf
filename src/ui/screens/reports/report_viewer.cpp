/*
 * Asks the act's bloc for a PDF export with the chosen tax options and reads the result back from
 * that bloc's state.
 */
#include "ui/screens/reports/report_viewer.h"

#include "bloc/report/report_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/widgets/share_origin.h"

ReportViewer::ReportViewer(const Options& options, QWidget* parent)
    : HolderExportViewer(parent)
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
    // With no linked holder there is nothing to receive the request.
    if (!linkHolder())
        return;
    ReportSendEvent request;
    request.shareOrigin = shareOrigin(this);
    // Must equal the format passed in outcome, or the result would be ignored there.
    request.type = QStringLiteral("pdf");
    m_options.fillInto(request);
    holder().add(request);
}

DocumentExportOutcome ReportViewer::outcome() const
{
    return ReportParts::exportOutcome(holder().state(), QStringLiteral("pdf"));
}
