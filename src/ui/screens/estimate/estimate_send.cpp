/*
 * Collects the choices for an estimate document and turns them into a request when the user sends.
 * The constructor builds the controls and fills them from the project; the first show adds the
 * remembered tax choice and connects to the estimate holder. Sending runs from submit through the
 * company details prompt to send, which writes the contract to the project and then either pushes
 * the viewer or adds a generate event. A spreadsheet's outcome comes back through onState. The
 * switches and m_format are the source of what is shown, and update derives the visible state from
 * them.
 */
#include "ui/screens/estimate/estimate_send.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/project/project_bloc.h"
#include "core/helpers/typed_number.h"
#include "core/services/clock.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/company_details_prompt.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/document_outcome.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/share_origin.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used for display and for storage alike, because send saves the text of the date field as it
// stands. Days and months keep two digits, so the fifth of March begins with 05.03.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QLabel* heading(QWidget* parent)
{
    QLabel* l = FormKit::heading(parent);
    l->setContentsMargins(4, 10, 4, 0);
    return l;
}

} // namespace

// Both cards must be built before any value is set, since they create the fields and switches used
// further down. The labels stay without text until retranslate runs.
EstimateSend::EstimateSend(std::shared_ptr<ProjectEntity> project, bool isExec, bool isStep,
    std::optional<QString> format, std::optional<bool> withMaterials, QWidget* parent)
    : Page(parent)
    , m_project(std::move(project))
    , m_isExec(isExec)
    , m_isStep(isStep)
    , m_format(format.value_or(QStringLiteral("pdf")))
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    auto* scroll = makeScrollArea(this);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    // The deep bottom margin lets the last card scroll clear of the floating button.
    column->setContentsMargins(10, 6, 10, 80);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    m_contractHeading = heading(body);
    column->addWidget(m_contractHeading);
    column->addWidget(buildContractCard(body));
    m_paramsHeading = heading(body);
    column->addWidget(m_paramsHeading);
    column->addWidget(buildParamsCard(body));
    m_formatHeading = heading(body);
    column->addWidget(m_formatHeading);
    m_pdf = new FormatCard(
        QStringLiteral("assets/images/icons/colored/pdf.svg"), [this] { setFormat(QStringLiteral("pdf")); }, body);
    m_pdf->setObjectName(QStringLiteral("pdfChoice"));
    m_excel = new FormatCard(
        QStringLiteral("assets/images/icons/colored/excel.svg"), [this] { setFormat(QStringLiteral("excel")); }, body);
    m_excel->setObjectName(QStringLiteral("excelChoice"));
    column->addWidget(m_pdf);
    column->addWidget(m_excel);
    column->addStretch();

    // Set before the signals are connected, so the starting value does not trigger update; the
    // call at the end of the constructor does the first pass once every widget exists.
    m_withMaterials->setChecked(withMaterials.value_or(true));
    for (QCheckBox* box : {m_withMaterials, m_taxOptions.includeTax, m_taxOptions.taxIncluded, m_split})
        connect(box, &QCheckBox::toggled, this, &EstimateSend::update);

    // Contract number: the stored one, else the project's id; date: the stored one
    // unless none ("0" counts as none), else the day the project was made.
    const ProjectEntity& p = *m_project;
    // An empty stored number counts as none: a project with id 42 and an empty number shows 42,
    // and one without an id shows 0.
    m_number->setText(p.contractNum && !p.contractNum->isEmpty() ? *p.contractNum : QString::number(p.id.value_or(0)));
    // Stored text is shown without parsing it, so m_lastPicked stays unset. With no usable
    // contract date and no creation date the field is left empty.
    if (p.contractDate && !p.contractDate->isEmpty() && *p.contractDate != QLatin1String("0"))
        m_date->setText(*p.contractDate);
    else if (p.dateCreate)
        m_date->setText(p.dateCreate->toQDateTime().toString(kDateFormat));

    // The button goes through submit rather than send, so the company details prompt is not
    // skipped.
    m_send = new MyFloatButton(QString(), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
    update();
}

// The contract's number and date.
QWidget* EstimateSend::buildContractCard(QWidget* body)
{
    // FormKit::card hands back the card's inner layout through this pointer, and the fields are
    // then added to that layout.
    QVBoxLayout* contract = nullptr;
    QFrame* card = FormKit::card(body, &contract);
    m_number = FormKit::field(body, contract, &m_numberLabel);
    m_number->setObjectName(QStringLiteral("contractNumber"));
    FormKit::selectAllOnFocus(m_number);
    m_date = FormKit::field(body, contract, &m_dateLabel);
    m_date->setObjectName(QStringLiteral("contractDate"));
    // Never typed into: a tap opens the date picker.
    m_date->setReadOnly(true);
    // Keeps the field out of the Tab order and free of a text cursor, while mouse presses still
    // reach the click handler.
    m_date->setFocusPolicy(Qt::NoFocus);
    onClick(m_date, [this] { openDatePicker(); });
    return card;
}

// With materials, the tax and its percent, materials apart.
QWidget* EstimateSend::buildParamsCard(QWidget* body)
{
    QVBoxLayout* params = nullptr;
    QFrame* paramsCard = FormKit::card(body, &params);
    params->addLayout(switchRow(paramsCard, &m_withMaterialsLabel, &m_withMaterials, QStringLiteral("withMaterials")));
    m_taxOptions.build(paramsCard, params);
    // A widget of its own instead of a bare layout, because update hides the whole row and a
    // layout cannot be hidden.
    m_splitRow = new QWidget(paramsCard);
    auto* splitLayout = switchRow(m_splitRow, &m_splitLabel, &m_split, QStringLiteral("splitMaterials"));
    // The row already sits inside the card's layout, so default margins here would push it out of
    // line with the other switches.
    splitLayout->setContentsMargins(0, 0, 0, 0);
    m_splitRow->setLayout(splitLayout);
    params->addWidget(m_splitRow);
    return paramsCard;
}

void EstimateSend::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->estimate_send());
    m_contractHeading->setText(loc->contract_data());
    m_numberLabel->setText(loc->contract_number());
    m_dateLabel->setText(loc->from_short());
    m_paramsHeading->setText(loc->estimate_params());
    m_withMaterialsLabel->setText(loc->with_materials());
    m_taxOptions.retranslate(*loc);
    // The same switch divides by stages or by rooms depending on how the estimate was opened, so
    // only its label differs.
    m_splitLabel->setText(m_isStep ? loc->split_by_stages() : loc->split_by_rooms());
    m_formatHeading->setText(loc->estimate_format());
    m_pdf->setTitle(loc->pdf_format());
    m_excel->setTitle(loc->excel_format());
    m_send->setText(loc->send());
}

// Qt sends a show event each time the page reappears. Without m_started a later one would
// overwrite the tax values the user has changed and connect onState again, so each notice would
// appear twice.
void EstimateSend::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (AppScope* scope = AppScope::of(this)) {
        m_taxOptions.fill(lastEstimateTaxChoice(*scope->container().get<PreferenceStorage>()));
        m_bloc = scope->holder<EstimateBloc>();
        connect(m_bloc.get(), &StateHolder::changed, this, &EstimateSend::onState);
    }
}

// This page stays alive beneath the viewer it pushes, and both listen to the same holder. Without
// the format check a finished PDF would be announced by both. States other than the three below
// need no reaction here.
void EstimateSend::onState()
{
    // The PDF's results are the viewer's.
    if (m_format != QLatin1String("excel"))
        return;
    const EstimateState& state = m_bloc->state();
    if (const auto* error = std::get_if<EstimateErrorState>(&state)) {
        const auto loc = l10n();
        MessageBox::information(this, loc->calc_error(), error->message, loc->ok());
    } else if (const auto* generated = std::get_if<EstimateGeneratedState>(&state)) {
        DocumentExportNotices::saved(this, generated->file);
    } else if (const auto* unshared = std::get_if<EstimateShareFailedState>(&state)) {
        DocumentExportNotices::notShared(this, unshared->file);
    }
}

// The two format cards behave like a radio pair because both are redrawn from this one value.
void EstimateSend::setFormat(const QString& format)
{
    m_format = format;
    update();
}

// Hides QWidget::update for this class, so the toggled connections reach this method and not the
// repaint slot. It only reads the switches and can be called as often as needed. Hiding the split
// row leaves its switch value as it was.
void EstimateSend::update()
{
    m_taxOptions.update();
    m_splitRow->setVisible(m_withMaterials->isChecked());
    m_pdf->setChecked(m_format == QLatin1String("pdf"));
    m_excel->setChecked(m_format == QLatin1String("excel"));
}

double EstimateSend::readTaxPercent(const QString& text)
{
    return TypedNumber::read(text).value_or(0.0);
}

QCoro::Task<> EstimateSend::openDatePicker()
{
    // The calendar opens on the last picked date, else on the program's today.
    QDate today = QDate::currentDate();
    if (AppScope* scope = AppScope::of(this))
        today = scope->container().clock().today();
    // The page may be destroyed while the dialog is open, so the callback holds a guarded pointer
    // and drops the date if the page is gone.
    QPointer<EstimateSend> self(this);
    return DatePicker::open(
        this, m_lastPicked.value_or(today), QDate(2000, 1, 1), QDate(2040, 1, 1), [self](QDate date) {
            if (self)
                self->pickDate(date);
        });
}

// An invalid date changes nothing: the field and the date the calendar opens on next time both
// keep their values.
void EstimateSend::pickDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_lastPicked = date;
    m_date->setText(date.toString(kDateFormat));
    m_date->setCursorPosition(m_date->text().size());
}

// Calling send directly skips the prompt.
void EstimateSend::submit()
{
    CompanyDetailsPrompt::thenWrite(this, [this] { send(); });
}

void EstimateSend::send()
{
    const QString number = m_number->text();
    const QString date = m_date->text();
    // The project must be changed before the save event is made from it below, otherwise the old
    // number and date would be passed on.
    m_project->contractNum = number;
    m_project->contractDate = date;
    AppScope* scope = AppScope::of(this);
    if (scope) {
        scope->holder<ProjectBloc>()->add(SaveContractEvent {number, date});
        scope->holder<EstimateBloc>()->add(EstimateProjectSave {*m_project});
    }
    // Read once, so the remembered choice, the viewer's arguments and the export event carry the
    // same number. Unreadable text counts as 0.
    const double tax = readTaxPercent(m_taxOptions.tax->text());
    // Kept for the next opening of this page, where showEvent fills the tax controls from it.
    if (scope)
        rememberEstimateTaxChoice(*scope->container().get<PreferenceStorage>(),
            TaxChoice {m_taxOptions.includeTax->isChecked(), tax, m_taxOptions.taxIncluded->isChecked()});
    // A PDF is not generated here: the viewer gets the options as route arguments and makes its
    // own request. The return keeps the export below from running as well.
    if (m_format == QLatin1String("pdf")) {
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::estimateViewer),
                QVariantMap {{QStringLiteral("withMaterials"), m_withMaterials->isChecked()},
                    {QStringLiteral("splitMaterials"), m_split->isChecked()}, {QStringLiteral("isExec"), m_isExec},
                    {QStringLiteral("isStep"), m_isStep}, {QStringLiteral("contractNum"), number},
                    {QStringLiteral("contractDate"), date},
                    {QStringLiteral("includeTax"), m_taxOptions.includeTax->isChecked()},
                    {QStringLiteral("taxPercent"), tax},
                    {QStringLiteral("taxIncludedInPrice"), m_taxOptions.taxIncluded->isChecked()}});
        return;
    }
    if (!scope)
        return;
    // Carries the same options as the map above, so a new option has to be added in both places.
    // The contract number and date are not among its fields here; they were saved with the
    // project.
    EstimateGenerateEvent event;
    event.shareOrigin = shareOrigin(this);
    event.format = m_format;
    event.withMaterials = m_withMaterials->isChecked();
    event.splitMaterials = m_split->isChecked();
    event.isExec = m_isExec;
    event.isStep = m_isStep;
    event.includeTax = m_taxOptions.includeTax->isChecked();
    event.taxPercent = tax;
    event.taxIncludedInPrice = m_taxOptions.taxIncluded->isChecked();
    scope->holder<EstimateBloc>()->add(event);
}
