#include "ui/screens/accounts/account_viewer.h"

#include "bloc/account/account_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"

AccountViewer::AccountViewer(QWidget* parent)
    : DocumentViewerPage(parent)
{
    setObjectName(QStringLiteral("accountViewer"));
}

void AccountViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->pdf_account_title());
}

void AccountViewer::showEvent(QShowEvent* event)
{
    DocumentViewerPage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<AccountBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &AccountViewer::onState);
    m_bloc->add(AccountSendEvent {shareOrigin(this), QStringLiteral("pdf")});
}

void AccountViewer::onState()
{
    const AccountState& state = m_bloc->state();
    if (const auto* sent = std::get_if<AccountSentState>(&state)) {
        if (sent->format != QLatin1String("pdf"))
            return;
        showFile(sent->file);
        EstimateExportNotices::saved(this, sent->file);
    } else if (const auto* failed = std::get_if<AccountExportFailedState>(&state)) {
        if (failed->format != QLatin1String("pdf"))
            return;
        if (failed->cancelled)
            closeViewer();
        else
            showError(failed->message);
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        if (mode() == Mode::Document)
            SnackBar::showError(this, error->message);
    }
}
