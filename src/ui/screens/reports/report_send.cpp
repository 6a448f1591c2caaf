#include "ui/screens/reports/report_send.h"

#include "bloc/report/report_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QHBoxLayout* switchRow(QWidget* parent, QLabel** label, QCheckBox** box, const QString& name)
{
    auto* row = new QHBoxLayout;
    *label = new QLabel(parent);
    (*label)->setWordWrap(true);
    *box = new QCheckBox(parent);
    (*box)->setObjectName(name);
    row->addWidget(*label, 1);
    row->addWidget(*box);
    return row;
}

} // namespace

ReportSend::ReportSend(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("reportSend"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    ScrollColumn body = makeScrollColumn(this, QMargins(10, 6, 10, 80));
    layout->addWidget(body.area, 1);
    QVBoxLayout* column = body.column;

    m_paramsHeading = FormKit::heading(body.content);
    column->addWidget(m_paramsHeading);
    QVBoxLayout* params = nullptr;
    QFrame* paramsCard = FormKit::card(body.content, &params);
    column->addWidget(paramsCard);
    params->addLayout(switchRow(paramsCard, &m_includeTaxLabel, &m_includeTax, QStringLiteral("includeTax")));
    m_taxRows = new QWidget(paramsCard);
    auto* taxColumn = new QVBoxLayout(m_taxRows);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    auto* taxRow = new QHBoxLayout;
    m_taxLabel = new QLabel(m_taxRows);
    m_tax = new QLineEdit(m_taxRows);
    m_tax->setObjectName(QStringLiteral("taxPercent"));
    m_tax->setFixedWidth(120);
    m_tax->setAlignment(Qt::AlignRight);
    m_tax->setPlaceholderText(QStringLiteral("0"));
    m_tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_tax->setText(QStringLiteral("0"));
    taxRow->addWidget(m_taxLabel, 1);
    taxRow->addWidget(m_tax);
    taxColumn->addLayout(taxRow);
    taxColumn->addLayout(switchRow(m_taxRows, &m_taxIncludedLabel, &m_taxIncluded, QStringLiteral("taxIncluded")));
    params->addWidget(m_taxRows);

    m_formatHeading = FormKit::heading(body.content);
    column->addWidget(m_formatHeading);
    m_pdf = new FormatCard(
        QStringLiteral("assets/images/icons/colored/pdf.svg"), [this] { setFormat(QStringLiteral("pdf")); },
        body.content);
    m_pdf->setObjectName(QStringLiteral("pdfChoice"));
    m_excel = new FormatCard(
        QStringLiteral("assets/images/icons/colored/excel.svg"), [this] { setFormat(QStringLiteral("excel")); },
        body.content);
    m_excel->setObjectName(QStringLiteral("excelChoice"));
    column->addWidget(m_pdf);
    column->addWidget(m_excel);
    column->addStretch();

    connect(m_includeTax, &QCheckBox::toggled, this, &ReportSend::update);
    m_send = new MyFloatButton(QString(), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
    update();
}

void ReportSend::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->report_send_title());
    m_paramsHeading->setText(loc->estimate_params());
    m_includeTaxLabel->setText(loc->tax_consider());
    m_taxLabel->setText(loc->tax_percent());
    m_taxIncludedLabel->setText(loc->tax_included_in_price());
    m_formatHeading->setText(loc->report_format());
    m_pdf->setTitle(loc->pdf_format());
    m_excel->setTitle(loc->excel_format());
    m_send->setText(loc->send());
}

void ReportSend::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (AppScope* scope = AppScope::of(this)) {
        m_bloc = scope->holder<ReportBloc>();
        connect(m_bloc.get(), &StateHolder::changed, this, &ReportSend::onState);
    }
}

void ReportSend::setFormat(const QString& format)
{
    m_format = format;
    update();
}

void ReportSend::update()
{
    m_taxRows->setVisible(m_includeTax->isChecked());
    m_pdf->setChecked(m_format == QLatin1String("pdf"));
    m_excel->setChecked(m_format == QLatin1String("excel"));
}

void ReportSend::submit()
{
    const double tax = EstimateSend::readTaxPercent(m_tax->text());
    if (m_format == QLatin1String("pdf")) {
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::reportsViewer),
                QVariantMap {{QStringLiteral("includeTax"), m_includeTax->isChecked()},
                    {QStringLiteral("taxPercent"), tax},
                    {QStringLiteral("taxIncludedInPrice"), m_taxIncluded->isChecked()}});
        return;
    }
    if (!m_bloc)
        return;
    ReportSendEvent event;
    event.shareOrigin = shareOrigin(this);
    event.type = QStringLiteral("excel");
    event.includeTax = m_includeTax->isChecked();
    event.taxPercent = tax;
    event.taxIncludedInPrice = m_taxIncluded->isChecked();
    m_bloc->add(event);
}

void ReportSend::onState()
{
    // Only the spreadsheet's results: the viewer answers for the PDF.
    if (!isVisible())
        return;
    const ReportState& state = m_bloc->state();
    if (const auto* sent = std::get_if<ReportSentState>(&state)) {
        if (sent->type == QLatin1String("excel"))
            EstimateExportNotices::saved(this, sent->file);
    } else if (const auto* failed = std::get_if<ReportExportFailedState>(&state)) {
        if (failed->type == QLatin1String("excel") && !failed->cancelled)
            SnackBar::showError(this, failed->message);
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        SnackBar::showError(this, error->message);
    }
}
