#include "ui/screens/reworks/rework_viewer.h"

#include "bloc/rework/rework_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"

ReworkViewer::ReworkViewer(const Options& options, QWidget* parent)
    : DocumentViewerPage(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("reworkViewer"));
}

void ReworkViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->rework_pdf_title());
}

void ReworkViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<ReworkBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ReworkViewer::onState);
    ReworkSendEvent request;
    request.shareOrigin = shareOrigin(this);
    request.format = QStringLiteral("pdf");
    request.includeTax = m_options.includeTax;
    request.taxPercent = m_options.taxPercent;
    request.taxIncludedInPrice = m_options.taxIncludedInPrice;
    request.deadline = m_options.deadline;
    m_bloc->add(request);
}

void ReworkViewer::onState()
{
    const ReworkState& state = m_bloc->state();
    if (const auto* sent = std::get_if<ReworkSentState>(&state)) {
        showFile(sent->file);
        EstimateExportNotices::saved(this, sent->file);
    } else if (const auto* failed = std::get_if<ReworkExportFailedState>(&state)) {
        if (failed->fromPage)
            return;
        if (failed->cancelled)
            closeViewer();
        else
            showError(failed->message);
    } else if (const auto* error = std::get_if<ReworkErrorState>(&state)) {
        if (mode() == Mode::Document)
            SnackBar::showError(this, error->message);
    }
}
