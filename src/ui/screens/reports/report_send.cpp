/*
 * Collects the tax options and the format for the open act and starts its export. The constructor
 * builds the controls, linkHolder fills them and connects the bloc, and submit reaches send
 * through the company details prompt. From there a PDF choice travels to the viewer as route
 * arguments, while a spreadsheet request goes straight to the bloc, whose state outcome translates
 * for the base page.
 */
#include "ui/screens/reports/report_send.h"

#include "bloc/report/report_bloc.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/company_details_prompt.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/holder_link.h"
#include "ui/widgets/share_origin.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ReportSend::ReportSend(QWidget* parent)
    : DocumentSendPage(parent)
{
    setObjectName(QStringLiteral("reportSend"));
    buildTax();
    addFormats();
    connect(m_taxOptions.includeTax, &QCheckBox::toggled, this, [this] { m_taxOptions.update(); });
    // toggled fires on a change alone, so the first state of the tax rows is set by hand.
    m_taxOptions.update();
}

// The tax: the switch, then the percent and "included in the price" while it is on.
void ReportSend::buildTax()
{
    m_paramsHeading = FormKit::heading(content());
    column()->addWidget(m_paramsHeading);
    QVBoxLayout* params = nullptr;
    QFrame* paramsCard = FormKit::card(content(), &params);
    column()->addWidget(paramsCard);
    m_taxOptions.build(paramsCard, params);
}

void ReportSend::retranslate()
{
    DocumentSendPage::retranslate();
    const auto loc = l10n();
    bar()->setTitle(loc->report_send_title());
    m_paramsHeading->setText(loc->report_params());
    m_taxOptions.retranslate(*loc);
    formatHeading()->setText(loc->report_format());
}

void ReportSend::linkHolder()
{
    // The stored tax choice is filled in while m_started is still false, so a later show does not
    // overwrite what the user entered. It therefore has to precede the call below, which is handed
    // m_started.
    if (!m_started)
        if (AppScope* scope = AppScope::of(this))
            m_taxOptions.fill(lastEstimateTaxChoice(*scope->container().get<PreferenceStorage>()));
    linkHolderOnFirstShow(this, m_started, m_bloc, &ReportSend::onState);
}

DocumentExportOutcome ReportSend::outcome(const QString& format) const
{
    // Reads through m_bloc, so the holder must be linked before this is called.
    return ReportParts::exportOutcome(m_bloc->state(), format);
}

void ReportSend::submit()
{
    CompanyDetailsPrompt::thenWrite(this, [this] { send(); });
}

void ReportSend::send()
{
    const double tax = EstimateSend::readTaxPercent(m_taxOptions.tax->text());
    // No bloc is needed on this path, since the viewer makes the export request itself; the return
    // keeps a spreadsheet from being sent as well.
    if (format() == QLatin1String("pdf")) {
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::reportsViewer),
                QVariantMap {{QStringLiteral("includeTax"), m_taxOptions.includeTax->isChecked()},
                    {QStringLiteral("taxPercent"), tax},
                    {QStringLiteral("taxIncludedInPrice"), m_taxOptions.taxIncluded->isChecked()}});
        return;
    }
    if (!m_bloc)
        return;
    ReportSendEvent event;
    event.shareOrigin = shareOrigin(this);
    // exportOutcome compares this string with the format it is asked about, so both must be
    // spelled alike.
    event.type = QStringLiteral("excel");
    event.includeTax = m_taxOptions.includeTax->isChecked();
    event.taxPercent = tax;
    event.taxIncludedInPrice = m_taxOptions.taxIncluded->isChecked();
    m_bloc->add(event);
}
