/*
 * Requests the PDF once, on the first show, and then turns each state of the shared estimate
 * holder into a view of the file, a notice, an error or the closing of the page.
 */
#include "ui/screens/estimate/estimate_viewer.h"

#include "bloc/estimate/estimate_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/document_outcome.h"
#include "ui/widgets/share_origin.h"

EstimateViewer::EstimateViewer(const Options& options, QWidget* parent)
    : DocumentViewerPage(parent)
    , m_options(options)
{
}

void EstimateViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->pdf_estimate_title());
}

// A repeated show must not request the document again or connect onState twice, hence m_started.
void EstimateViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<EstimateBloc>();
    // Connected before the request is added, so a state announced at once is not missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &EstimateViewer::onState);
    EstimateGenerateEvent request;
    request.shareOrigin = shareOrigin(this);
    request.format = QStringLiteral("pdf");
    request.withMaterials = m_options.withMaterials;
    request.splitMaterials = m_options.splitMaterials;
    request.isExec = m_options.isExec;
    request.isStep = m_options.isStep;
    // The tax values come from the TaxChoice base of Options.
    m_options.fillInto(request);
    m_bloc->add(request);
}

// A failed share only brings a notice and leaves the page as it is, while a cancelled save closes
// it.
void EstimateViewer::onState()
{
    const EstimateState& state = m_bloc->state();
    if (const auto* generated = std::get_if<EstimateGeneratedState>(&state)) {
        showFile(generated->file);
        DocumentExportNotices::saved(this, generated->file);
    } else if (const auto* unshared = std::get_if<EstimateShareFailedState>(&state))
        DocumentExportNotices::notShared(this, unshared->file);
    else if (const auto* error = std::get_if<EstimateErrorState>(&state))
        showError(error->message);
    else if (std::holds_alternative<EstimateGenerationCancelledState>(state))
        closeViewer();
}
