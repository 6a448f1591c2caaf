/*
 * Exports the open rework's agreement through the rework holder and translates the holder's states
 * for the viewer page. requestExport() sends one event with the chosen options, and outcome()
 * later reads the holder's current state and maps it to a result.
 */
#include "ui/screens/reworks/rework_viewer.h"

#include "bloc/rework/rework_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/share_origin.h"

ReworkViewer::ReworkViewer(const Options& options, QWidget* parent)
    : HolderExportViewer(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("reworkViewer"));
}

void ReworkViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->rework_pdf_title());
}

void ReworkViewer::requestExport()
{
    // Without a linked holder there is nothing to send the event to.
    if (!linkHolder())
        return;
    ReworkSendEvent request;
    request.shareOrigin = shareOrigin(this);
    request.format = QStringLiteral("pdf");
    m_options.fillInto(request);
    request.deadline = m_options.deadline;
    holder().add(request);
}

// Every written agreement is the viewer's (the page's own export announces another
// state); of the failures, those of the page's export are not.
DocumentExportOutcome ReworkViewer::outcome() const
{
    using Kind = DocumentExportOutcome::Kind;
    const ReworkState& state = holder().state();
    if (const auto* sent = std::get_if<ReworkSentState>(&state))
        return {Kind::Saved, sent->file};
    if (const auto* failed = std::get_if<ReworkExportFailedState>(&state)) {
        if (failed->fromPage)
            return {};
        // Cancelling is told apart before the message is used, so a cancelled save carries none.
        return failed->cancelled ? DocumentExportOutcome {Kind::Cancelled, {}}
                                 : DocumentExportOutcome {Kind::Failed, failed->message};
    }
    if (const auto* error = std::get_if<ReworkErrorState>(&state))
        return {Kind::Error, error->message};
    // The remaining states say nothing about this export.
    return {};
}
