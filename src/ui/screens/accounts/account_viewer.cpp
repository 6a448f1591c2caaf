/*
 * Requests the PDF export of the open invoice from the account holder and translates the holder's
 * state into an outcome for the base viewer.
 */
#include "ui/screens/accounts/account_viewer.h"

#include "bloc/account/account_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/widgets/share_origin.h"

AccountViewer::AccountViewer(QWidget* parent)
    : HolderExportViewer(parent)
{
    setObjectName(QStringLiteral("accountViewer"));
}

void AccountViewer::retranslate()
{
    DocumentViewerPage::retranslate();
    setTitle(l10n()->pdf_account_title());
}

void AccountViewer::requestExport()
{
    // holder() is used once linkHolder() succeeds; otherwise nothing is requested.
    if (linkHolder())
        holder().add(AccountSendEvent {shareOrigin(this), QStringLiteral("pdf")});
}

DocumentExportOutcome AccountViewer::outcome() const
{
    return AccountParts::exportOutcome(holder().state(), QStringLiteral("pdf"));
}
