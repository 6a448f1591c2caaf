/*
 * Builds the frame shared by the send screens and turns the chosen format into checked cards and
 * result notices. A derived page fills the column and then calls addFormats(), which creates the
 * cards and the button that retranslate() and updateChecks() dereference, so neither may run
 * earlier. The choice lives in m_format, and card clicks change it through setFormat(). Holder
 * changes reach onState(), which asks the derived page for the outcome.
 */
#include "ui/widgets/document_send_page.h"

#include "l10n/app_localizations.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

DocumentSendPage::DocumentSendPage(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    ScrollColumn body = makeScrollColumn(this, QMargins(10, 6, 10, 80));
    layout->addWidget(body.area, 1);
    m_content = body.content;
    m_column = body.column;
}

QLabel* DocumentSendPage::addFormats()
{
    m_formatHeading = FormKit::heading(m_content);
    m_column->addWidget(m_formatHeading);
    m_pdf = new FormatCard(
        QStringLiteral("assets/images/icons/colored/pdf.svg"), [this] { setFormat(QStringLiteral("pdf")); }, m_content);
    m_pdf->setObjectName(QStringLiteral("pdfChoice"));
    m_excel = new FormatCard(
        QStringLiteral("assets/images/icons/colored/excel.svg"), [this] { setFormat(QStringLiteral("excel")); },
        m_content);
    m_excel->setObjectName(QStringLiteral("excelChoice"));
    m_column->addWidget(m_pdf);
    m_column->addWidget(m_excel);
    // Takes up the spare height so that the cards stay at the top; a widget added to the column
    // later would land below this gap.
    m_column->addStretch();
    m_send = new MyFloatButton(QString(), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
    // Checks the PDF card from the start, since m_format begins as "pdf".
    updateChecks();
    return m_formatHeading;
}

void DocumentSendPage::retranslate()
{
    const auto loc = l10n();
    m_pdf->setTitle(loc->pdf_format());
    m_excel->setTitle(loc->excel_format());
    m_send->setText(loc->send());
}

// Runs at every show, so linkHolder() must tolerate repeated calls.
void DocumentSendPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    linkHolder();
}

void DocumentSendPage::setFormat(const QString& format)
{
    m_format = format;
    updateChecks();
}

void DocumentSendPage::updateChecks()
{
    m_pdf->setChecked(m_format == QLatin1String("pdf"));
    m_excel->setChecked(m_format == QLatin1String("excel"));
}

// A result that arrives while the page is hidden gets no notice, and nothing here keeps it for the
// next show.
void DocumentSendPage::onState()
{
    // Only the spreadsheet's results: the viewer answers for the PDF.
    if (!isVisible())
        return;
    const DocumentExportOutcome result = outcome(QStringLiteral("excel"));
    switch (result.kind) {
    case DocumentExportOutcome::Kind::Saved:
        DocumentExportNotices::saved(this, result.text);
        break;
    case DocumentExportOutcome::Kind::Failed:
    case DocumentExportOutcome::Kind::Error:
        SnackBar::showError(this, result.text);
        break;
    case DocumentExportOutcome::Kind::Cancelled:
    case DocumentExportOutcome::Kind::None:
        break;
    }
}
