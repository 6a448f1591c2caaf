/*
 * Collects the deadline and tax options for sending a rework and passes them to the viewer route.
 * The constructor builds three sections, the tax one last, and update() then matches the tax rows
 * to the switch. On the first show the tax fields are filled from a tax choice read out of the
 * preference storage. The send button runs submit(), which checks the deadline and goes through
 * the company details prompt before send() opens the viewer with the values as route arguments.
 */
#include "ui/screens/reworks/rework_send.h"

#include "core/helpers/day_count_rule.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/company_details_prompt.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tax_options.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* sectionTitle(QWidget* parent)
{
    return FormKit::textLabel(parent, 16, true);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(parent).divider.name()));
    return line;
}

} // namespace

ReworkSend::ReworkSend(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("reworkSend"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    ScrollColumn body = makeScrollColumn(this, QMargins(16, 12, 16, 80));
    layout->addWidget(body.area, 1);

    // The sections appear in call order. buildTax must run before the connect and update() below,
    // which use the m_includeTax and m_taxRows it creates.
    buildFormatChoice(body.content, body.column);
    body.column->addWidget(divider(body.content));
    buildDeadline(body.content, body.column);
    body.column->addWidget(divider(body.content));
    buildTax(body.content, body.column);
    body.column->addStretch();

    connect(m_includeTax, &QCheckBox::toggled, this, &ReworkSend::update);
    m_send = new MyFloatButton(QString(), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
    update();
}

// The format: one choice, PDF.
void ReworkSend::buildFormatChoice(QWidget* content, QVBoxLayout* column)
{
    m_formatTitle = sectionTitle(content);
    column->addWidget(m_formatTitle);
    auto* pdfTile = new QWidget(content);
    pdfTile->setObjectName(QStringLiteral("pdfTile"));
    pdfTile->setCursor(Qt::PointingHandCursor);
    auto* pdfRow = new QHBoxLayout(pdfTile);
    pdfRow->setContentsMargins(0, 4, 0, 4);
    m_pdf = new QRadioButton(pdfTile);
    m_pdf->setObjectName(QStringLiteral("pdf"));
    // The choice goes no further than this page: send() passes no format, and ReworkViewer
    // requests "pdf" itself.
    m_pdf->setChecked(true);
    auto* icon = new QLabel(pdfTile);
    icon->setPixmap(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/colored/pdf.svg"), QSize(24, 24), devicePixelRatioF()));
    QLabel* pdfName = FormKit::textLabel(pdfTile, 15);
    pdfName->setText(QStringLiteral("PDF"));
    pdfRow->addWidget(m_pdf);
    pdfRow->addWidget(icon);
    pdfRow->addWidget(pdfName, 1);
    // A click on the icon or the name also selects the format, not just one on the small button.
    onClick(pdfTile, [this] { m_pdf->setChecked(true); });
    column->addWidget(pdfTile);
}

// The deadline in working days, with its error line and hint.
void ReworkSend::buildDeadline(QWidget* content, QVBoxLayout* column)
{
    m_deadlineTitle = sectionTitle(content);
    column->addWidget(m_deadlineTitle);
    m_deadline = FormKit::field(content, column, &m_deadlineLabel);
    m_deadline->setObjectName(QStringLiteral("deadline"));
    m_deadline->setPlaceholderText(QStringLiteral("7"));
    m_deadline->setInputMethodHints(Qt::ImhDigitsOnly);
    m_deadline->setText(QStringLiteral("7"));
    m_deadlineError = FormKit::errorLine(content);
    m_deadlineError->setObjectName(QStringLiteral("deadlineError"));
    column->addWidget(m_deadlineError);
    m_deadlineHint = FormKit::textLabel(content, 12, false, true);
    column->addWidget(m_deadlineHint);
    // textEdited fires for the user's edits only, not for setText, so the refusal goes away as
    // soon as the user changes the text.
    connect(m_deadline, &QLineEdit::textEdited, m_deadlineError, &QLabel::hide);
}

// The tax: the switch, then the percent and "included in the price" while it is on.
void ReworkSend::buildTax(QWidget* content, QVBoxLayout* column)
{
    m_taxTitle = sectionTitle(content);
    column->addWidget(m_taxTitle);
    m_includeTax = new QCheckBox(content);
    m_includeTax->setObjectName(QStringLiteral("includeTax"));
    column->addWidget(m_includeTax);
    // The percent field and its checkbox share this one parent, so update() shows or hides both
    // with a single call.
    m_taxRows = new QWidget(content);
    auto* taxColumn = new QVBoxLayout(m_taxRows);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    taxColumn->setSpacing(10);
    auto* taxField = new QVBoxLayout;
    m_tax = FormKit::field(m_taxRows, taxField, &m_taxLabel);
    m_tax->setObjectName(QStringLiteral("taxPercent"));
    m_tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_tax->setText(QStringLiteral("0"));
    auto* taxLine = new QHBoxLayout;
    taxLine->addLayout(taxField, 1);
    auto* suffix = new QLabel(QStringLiteral("%"), m_taxRows);
    taxLine->addWidget(suffix, 0, Qt::AlignBottom);
    taxColumn->addLayout(taxLine);
    m_taxIncluded = new QCheckBox(m_taxRows);
    m_taxIncluded->setObjectName(QStringLiteral("taxIncluded"));
    taxColumn->addWidget(m_taxIncluded);
    column->addWidget(m_taxRows);
}

void ReworkSend::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->rework_send_title());
    m_send->setText(loc->send());
    m_formatTitle->setText(loc->rework_send_format());
    m_deadlineTitle->setText(loc->rework_send_deadline());
    m_deadlineLabel->setText(loc->rework_send_days());
    m_deadlineHint->setText(loc->rework_send_days_hint());
    m_taxTitle->setText(loc->rework_send_tax());
    m_includeTax->setText(loc->rework_send_include_tax());
    m_taxLabel->setText(loc->rework_send_tax_percent());
    m_taxIncluded->setText(loc->rework_send_tax_included());
    // isHidden asks whether the label itself was hidden, not whether it is on screen, so a refusal
    // is retranslated even while the page itself is not showing.
    if (!m_deadlineError->isHidden())
        m_deadlineError->setText(DayCountRule::refusal(*loc));
}

// Hides QWidget::update(): inside this class a plain update() sets the tax rows and does not ask
// for a repaint.
void ReworkSend::update()
{
    // Hidden rows keep their values.
    m_taxRows->setVisible(m_includeTax->isChecked());
}

void ReworkSend::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Filled on the first show only; a later show, such as after returning from the viewer, would
    // otherwise overwrite what the user entered.
    if (m_taxFilled)
        return;
    m_taxFilled = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    const TaxChoice choice = lastEstimateTaxChoice(*scope->container().get<PreferenceStorage>());
    m_includeTax->setChecked(choice.includeTax);
    m_tax->setText(taxPercentText(choice.taxPercent));
    m_taxIncluded->setChecked(choice.taxIncludedInPrice);
    // setChecked emits toggled only when the value changes, so the rows are also matched here
    // directly.
    update();
}

void ReworkSend::submit()
{
    const QString deadline = m_deadline->text();
    // Blank text passes and so does a valid day count: "" and "  " go on, "7" goes on, "abc" stops
    // here with the refusal shown and the field focused.
    if (!deadline.trimmed().isEmpty() && !DayCountRule::read(deadline)) {
        m_deadlineError->setText(DayCountRule::refusal(*l10n()));
        m_deadlineError->show();
        m_deadline->setFocus();
        return;
    }
    m_deadlineError->hide();
    // send() runs as the prompt's callback, so nothing added after this line may rely on the
    // viewer being open.
    CompanyDetailsPrompt::thenWrite(this, [this] { send(); });
}

void ReworkSend::send()
{
    // The tax values go along even with the switch off: with 20 in a hidden percent field,
    // includeTax is false and taxPercent is still read from "20". The deadline is passed as typed,
    // untrimmed.
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::reworksViewer),
            QVariantMap {{QStringLiteral("includeTax"), m_includeTax->isChecked()},
                {QStringLiteral("taxPercent"), EstimateSend::readTaxPercent(m_tax->text())},
                {QStringLiteral("taxIncludedInPrice"), m_taxIncluded->isChecked()},
                {QStringLiteral("deadline"), m_deadline->text()}});
}
