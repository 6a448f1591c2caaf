/*
 * Sends the open invoice in the format chosen on the page. The submit step goes through the
 * company details prompt to send(), which opens the viewer page for a PDF or adds an Excel export
 * event to the account holder. For the base page, outcome() translates the holder's state through
 * AccountParts.
 */
#include "ui/screens/accounts/account_send.h"

#include "bloc/account/account_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/accounts/account_parts.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/company_details_prompt.h"
#include "ui/widgets/holder_link.h"
#include "ui/widgets/share_origin.h"

#include <QLabel>

AccountSend::AccountSend(QWidget* parent)
    : DocumentSendPage(parent)
{
    setObjectName(QStringLiteral("accountSend"));
    addFormats()->setContentsMargins(0, 14, 0, 4);
}

void AccountSend::retranslate()
{
    DocumentSendPage::retranslate();
    bar()->setTitle(l10n()->account_send_title());
    formatHeading()->setText(l10n()->account_format());
}

void AccountSend::linkHolder()
{
    linkHolderOnFirstShow(this, m_started, m_bloc, &AccountSend::onState);
}

DocumentExportOutcome AccountSend::outcome(const QString& format) const
{
    return AccountParts::exportOutcome(m_bloc->state(), format);
}

void AccountSend::submit()
{
    CompanyDetailsPrompt::thenWrite(this, [this] { send(); });
}

void AccountSend::send()
{
    if (format() == QLatin1String("pdf")) {
        // No export event is added for a PDF, because AccountViewer requests its own export.
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::accountsViewer), QVariant());
        return;
    }
    if (m_bloc)
        m_bloc->add(AccountSendEvent {shareOrigin(this), QStringLiteral("excel")});
}
