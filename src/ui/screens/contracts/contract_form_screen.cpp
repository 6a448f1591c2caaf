/*
 * Collects the choices and texts for a contract, an amendment or a termination agreement, saves
 * them to the project and requests the document. The constructor builds the cards from its own
 * project copy, and showEvent() links one holder for generating and one for saving. The controls
 * change m_kind, m_prepayment and m_dayType, from which refresh() derives what is visible and
 * checked. On the button, generateContract() checks the input and leads to writeContract(), which
 * updates the project copy and starts both requests. Their results return through
 * onContractState() and onProjectState().
 */
#include "ui/screens/contracts/contract_form_screen.h"

#include "bloc/contract/contract_bloc.h"
#include "bloc/project/project_bloc.h"
#include "core/helpers/day_count_rule.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/contracts/contract_viewer.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/company_details_prompt.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The kind and day type strings are written to the project and compared with its stored values
// when the form opens, so a changed spelling would leave earlier projects unrecognised.
const QString kIndividual = QStringLiteral("individual");
const QString kLegal = QStringLiteral("legal");
const QString kAmendment = QStringLiteral("amendment_term");
const QString kTermination = QStringLiteral("termination");
const QString kWorking = QStringLiteral("working");
const QString kCalendar = QStringLiteral("calendar");
// The position here is also the radio button's id and the index into the titles and hints in
// retranslate(), so a new or moved kind needs the same change there. The list must follow the
// strings it copies, because globals in one source file are initialised in order.
const QStringList kKinds = {kIndividual, kLegal, kAmendment, kTermination};
// Must match the number of labels in retranslate() and the rows filled in refresh(), where the
// address has the fixed index 4.
constexpr int kInfoRows = 5;
constexpr int kLabelWidth = 100;

// Turns an empty field into an absent value, so that the save and the request can tell "nothing
// entered" from a text. Spaces are not trimmed: a caller that wants them gone trims first.
std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Absent and empty count the same here, which lets callers dereference the value right after the
// check.
bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A field with its label above it and a help line under the label.
QLineEdit* labelledField(QWidget* parent, QVBoxLayout* layout, QLabel** label, QLabel** help)
{
    *label = FormKit::textLabel(parent, 14, true);
    layout->addWidget(*label);
    if (help) {
        *help = FormKit::textLabel(parent, 12, false, true);
        layout->addWidget(*help);
    }
    // The field is returned for the caller to name and fill. A null help pointer leaves the help
    // line out altogether.
    auto* field = new QLineEdit(parent);
    layout->addWidget(field);
    return field;
}

} // namespace

ContractFormScreen::ContractFormScreen(ProjectEntity project, QWidget* parent)
    : Page(parent)
    , m_project(std::move(project))
    , m_frame(makePageFrame(this, new AppBar(this), QMargins(16, 16, 16, 16), 20))
{
    setObjectName(QStringLiteral("contractForm"));
    m_frame.bar->titleLabel()->setAlignment(Qt::AlignCenter);

    // The project's stored choices replace the starting values.
    const QString stored = m_project.contractType.value_or(QString());
    // The stored value "prepayment" is not a kind of its own: it turns the prepayment on and
    // leaves m_kind at its starting value, as does any value not listed here.
    if (stored == kLegal || stored == kAmendment || stored == kTermination)
        m_kind = stored;
    else if (stored == QLatin1String("prepayment"))
        m_prepayment = true;
    if (filled(m_project.contractDayType))
        m_dayType = *m_project.contractDayType;

    // The cards appear in the order of these calls. refresh() touches widgets from all four, so it
    // must not run before the last one is built.
    buildInfoCard();
    buildKindCard();
    buildPercentCard();
    buildDetailsCard();
    m_generate = new QPushButton(m_frame.body.content);
    m_generate->setObjectName(QStringLiteral("generateContract"));
    m_generate->setIcon(QIcon(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/colored/pdf.svg"), QSize(24, 24), devicePixelRatioF())));
    m_generate->setMinimumHeight(44);
    connect(m_generate, &QPushButton::clicked, this, &ContractFormScreen::generateContract);
    m_frame.body.column->addWidget(m_generate);
    m_frame.body.column->addSpacing(80);
    m_frame.body.column->addStretch(1);

    m_term->setText(m_project.contractTerm.value_or(QString()));
    // A project with no stored percentage, or an empty one, starts at 50, which makes the
    // remaining share 50 as well.
    m_percent->setText(filled(m_project.contractPrepayment1) ? *m_project.contractPrepayment1 : QStringLiteral("50"));
    // The stored additional text is the one of the kind it was stored with.
    const QString additional = m_project.contractAdditionalInfo.value_or(QString());
    if (m_kind == kAmendment)
        m_agreementDate->setText(additional);
    else if (m_kind != kTermination)
        m_additional->setPlainText(additional);
    m_terminationDate->setText(m_project.contractTerminationDate.value_or(QString()));
    // Connected after the stored percentage has been set, so filling the field does not trigger
    // refresh(); the call at the end of the constructor does that once for everything.
    connect(m_percent, &QLineEdit::textChanged, this, &ContractFormScreen::refresh);

    m_frame.showLoading(false);
    refresh();
}

void ContractFormScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown many times, but the holders must be linked and the signals connected
    // once. Without this check a second show would connect the slots again and every state would
    // be handled twice.
    if (m_bloc)
        return;
    AppScope* scope = AppScope::of(this);
    // Without a scope m_bloc stays null, so the next show tries again.
    if (!scope)
        return;
    m_bloc = scope->holder<ContractBloc>();
    m_projects = scope->holder<ProjectBloc>();
    m_bloc->project = m_project;
    connect(m_bloc.get(), &StateHolder::changed, this, &ContractFormScreen::onContractState);
    connect(m_projects.get(), &StateHolder::changed, this, &ContractFormScreen::onProjectState);
}

ContractFormScreen::~ContractFormScreen() = default;

// Creates the label and value pairs without texts: retranslate() fills the labels and refresh()
// the values, both by row index.
void ContractFormScreen::buildInfoCard()
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = FormKit::card(m_frame.body.content, &layout);
    m_infoTitle = FormKit::heading(card);
    layout->addWidget(m_infoTitle);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < kInfoRows; ++row) {
        QLabel* label = FormKit::textLabel(card, 14, true);
        label->setFixedWidth(kLabelWidth);
        QLabel* value = FormKit::textLabel(card, 14);
        // Lets the user select and copy a phone number or an address from the card.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
        m_infoLabels << label;
        m_infoValues << value;
    }
    layout->addLayout(grid);
    m_frame.body.column->addWidget(card);
}

void ContractFormScreen::buildKindCard()
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = FormKit::card(m_frame.body.content, &layout);
    m_kindTitle = FormKit::heading(card);
    layout->addWidget(m_kindTitle);
    m_kinds = new QButtonGroup(this);
    // Adds a button with its hint below. The left margin of 26 sets the hint in from the edge,
    // under the button's text.
    auto addChoice = [&](QAbstractButton* button, QLabel** hint) {
        layout->addWidget(button);
        *hint = FormKit::textLabel(card, 12, false, true);
        (*hint)->setContentsMargins(26, 0, 0, 4);
        layout->addWidget(*hint);
    };
    for (const QString& kind : kKinds) {
        // The prepayment box is an addition to the two main contract kinds, so it is placed after
        // them, and a divider sets it apart from the amendment and the termination. Its hint is
        // kept separately, which keeps m_kindHints aligned with kKinds.
        if (kind == kAmendment) {
            m_prepaymentBox = new QCheckBox(card);
            m_prepaymentBox->setObjectName(QStringLiteral("prepaymentBox"));
            addChoice(m_prepaymentBox, &m_prepaymentHint);
            // Uses clicked, which Qt emits for user actions but not for setChecked(). When
            // refresh() unticks the box for another kind, m_prepayment therefore keeps the user's
            // choice.
            connect(m_prepaymentBox, &QCheckBox::clicked, this, [this](bool on) {
                if (!isMainContract())
                    return;
                m_prepayment = on;
                refresh();
            });
            auto* divider = new QFrame(card);
            divider->setFrameShape(QFrame::NoFrame);
            divider->setProperty("divider", true);
            layout->addWidget(divider);
        }
        auto* button = new QRadioButton(card);
        button->setObjectName(QStringLiteral("kind_") + kind);
        m_kinds->addButton(button, int(kKinds.indexOf(kind)));
        QLabel* hint = nullptr;
        addChoice(button, &hint);
        m_kindHints << hint;
    }
    // idClicked is not emitted when refresh() checks a button from code, so setKind() and
    // refresh() do not call each other in a loop.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { setKind(kKinds.value(id, kIndividual)); });
    m_frame.body.column->addWidget(card);
}

void ContractFormScreen::buildPercentCard()
{
    QVBoxLayout* layout = nullptr;
    m_percentCard = FormKit::card(m_frame.body.content, &layout);
    m_percentCard->setObjectName(QStringLiteral("prepaymentCard"));
    m_percentTitle = FormKit::heading(m_percentCard);
    layout->addWidget(m_percentTitle);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_percent = labelledField(m_percentCard, left, &m_percentLabel, nullptr);
    m_percent->setObjectName(QStringLiteral("prepaymentPercent"));
    // A hint for on-screen keyboards and no restriction on the text;
    // calculateRemainingPercentage() has to cope with input that is not a number.
    m_percent->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addLayout(left, 1);
    m_remaining = FormKit::textLabel(m_percentCard, 16, true);
    m_remaining->setObjectName(QStringLiteral("remainingPercent"));
    row->addWidget(m_remaining, 1, Qt::AlignVCenter);
    layout->addLayout(row);
    m_frame.body.column->addWidget(m_percentCard);
}

void ContractFormScreen::buildDetailsCard()
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = FormKit::card(m_frame.body.content, &layout);
    m_detailsTitle = FormKit::heading(card);
    layout->addWidget(m_detailsTitle);

    // Wraps a field group in a widget of its own, so that refresh() shows or hides the label, help
    // line and input with a single call. The widgets are created with the card as parent, but Qt
    // moves them to the holder when they are added to its layout.
    auto box = [&](QWidget** holder) {
        *holder = new QWidget(card);
        auto* inner = new QVBoxLayout(*holder);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        layout->addWidget(*holder);
        return inner;
    };
    m_term = labelledField(card, box(&m_termBox), &m_termLabel, &m_termHelp);
    m_term->setObjectName(QStringLiteral("term"));
    QVBoxLayout* extensionBox = box(&m_extensionBox);
    m_extension = labelledField(card, extensionBox, &m_extensionLabel, &m_extensionHelp);
    m_extension->setObjectName(QStringLiteral("extensionDays"));
    m_extension->setInputMethodHints(Qt::ImhDigitsOnly);
    m_extensionError = FormKit::errorLine(card);
    m_extensionError->setObjectName(QStringLiteral("extensionError"));
    extensionBox->addWidget(m_extensionError);
    // textEdited reports the user's typing, so the refusal disappears as soon as the value is
    // being corrected.
    connect(m_extension, &QLineEdit::textEdited, m_extensionError, &QLabel::hide);
    m_terminationDate = labelledField(card, box(&m_terminationBox), &m_terminationLabel, &m_terminationHelp);
    m_terminationDate->setObjectName(QStringLiteral("terminationDate"));

    m_dayRow = new QWidget(card);
    m_dayRow->setObjectName(QStringLiteral("dayType"));
    auto* days = new QHBoxLayout(m_dayRow);
    days->setContentsMargins(0, 15, 0, 0);
    m_dayLabel = FormKit::textLabel(m_dayRow, 14, true);
    m_dayLabel->setWordWrap(false);
    m_calendar = new QRadioButton(m_dayRow);
    m_calendar->setObjectName(QStringLiteral("dayCalendar"));
    m_working = new QRadioButton(m_dayRow);
    m_working->setObjectName(QStringLiteral("dayWorking"));
    // The group makes the two day buttons exclusive, which refresh() relies on when it switches
    // between them.
    auto* dayGroup = new QButtonGroup(m_dayRow);
    dayGroup->addButton(m_calendar);
    dayGroup->addButton(m_working);
    days->addWidget(m_dayLabel);
    days->addWidget(m_calendar);
    days->addWidget(m_working);
    days->addStretch(1);
    connect(m_calendar, &QRadioButton::clicked, this, [this] {
        m_dayType = kCalendar;
        refresh();
    });
    connect(m_working, &QRadioButton::clicked, this, [this] {
        m_dayType = kWorking;
        refresh();
    });
    layout->addWidget(m_dayRow);

    // Each kind keeps its own last field: a text typed for one kind never turns up
    // under another.
    layout->addSpacing(15);
    auto notes = [&](QWidget** holder, QLabel** label, const QString& name) {
        QVBoxLayout* inner = box(holder);
        *label = FormKit::textLabel(card, 14, true);
        inner->addWidget(*label);
        auto* field = new QPlainTextEdit(card);
        field->setObjectName(name);
        // Tab moves on to the next control as in the single-line fields, instead of being typed
        // into the text.
        field->setTabChangesFocus(true);
        // Up to three lines.
        field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 3 + 16);
        inner->addWidget(field);
        return field;
    };
    m_additional = notes(&m_additionalBox, &m_additionalLabel, QStringLiteral("additionalInfo"));
    m_agreementDate = labelledField(card, box(&m_agreementDateBox), &m_agreementDateLabel, nullptr);
    m_agreementDate->setObjectName(QStringLiteral("agreementDate"));
    m_frame.body.column->addWidget(card);
}

void ContractFormScreen::retranslate()
{
    const auto loc = l10n();
    m_frame.bar->setTitle(loc->contracts_form_title());
    m_infoTitle->setText(loc->contracts_project_info());
    // The order must match the rows refresh() fills: title, client, phone, email, address.
    const QStringList labels = {loc->contracts_label_project(), loc->contracts_label_client(),
        loc->contracts_label_phone(), loc->contracts_label_email(), loc->contracts_label_address()};
    for (int row = 0; row < kInfoRows; ++row)
        m_infoLabels[row]->setText(labels[row]);
    m_kindTitle->setText(loc->contracts_type_title());
    const QStringList titles = {loc->contracts_kind_individual(), loc->contracts_kind_legal(),
        loc->contracts_kind_amendment(), loc->contracts_kind_termination()};
    const QStringList hints = {loc->contracts_kind_individual_hint(), loc->contracts_kind_legal_hint(),
        loc->contracts_kind_amendment_hint(), loc->contracts_kind_termination_hint()};
    for (int i = 0; i < int(kKinds.size()); ++i) {
        m_kinds->button(i)->setText(titles[i]);
        m_kindHints[i]->setText(hints[i]);
    }
    m_prepaymentBox->setText(loc->contracts_prepayment_add());
    m_prepaymentHint->setText(loc->contracts_prepayment_add_hint());
    m_percentTitle->setText(loc->contracts_prepayment_title());
    m_percentLabel->setText(loc->contracts_prepayment_field());
    m_detailsTitle->setText(loc->contracts_additional_title());
    m_termLabel->setText(loc->contracts_term_label());
    m_termHelp->setText(loc->contracts_term_help());
    m_term->setPlaceholderText(loc->contracts_term_hint());
    m_extensionLabel->setText(loc->contracts_extension_label());
    m_extensionHelp->setText(loc->contracts_extension_help());
    m_extension->setPlaceholderText(loc->contracts_extension_hint());
    m_terminationLabel->setText(loc->contracts_termination_date());
    m_terminationHelp->setText(loc->contracts_termination_date_help());
    m_terminationDate->setPlaceholderText(loc->contracts_termination_date_hint());
    m_dayLabel->setText(loc->contracts_day_type());
    m_additionalLabel->setText(loc->contracts_additional_info());
    m_additional->setPlaceholderText(loc->contracts_additional_info_hint());
    m_agreementDateLabel->setText(loc->contracts_agreement_date());
    m_agreementDate->setPlaceholderText(loc->contracts_agreement_date_hint());
    // isHidden() tells whether the line itself was hidden. isVisible() would also be false while
    // the page is not on screen, and the refusal would then keep its old language.
    if (!m_extensionError->isHidden())
        m_extensionError->setText(DayCountRule::refusal(*loc));
    m_generate->setText(loc->contracts_generate());
    // The address, the remaining share and the day type captions also contain translated text but
    // are set in refresh(), so a language change has to end with it.
    refresh();
}

// Returns null for an unknown kind: indexOf() gives -1, and no button has that id.
QRadioButton* ContractFormScreen::kindButton(const QString& kind) const
{
    return qobject_cast<QRadioButton*>(m_kinds->button(int(kKinds.indexOf(kind))));
}

void ContractFormScreen::setKind(const QString& kind)
{
    // An unknown kind falls back to the individual contract, so m_kind is one of kKinds after this
    // call.
    m_kind = kKinds.contains(kind) ? kind : kIndividual;
    refresh();
}

// Prepayment, the term field and the free additional text belong to these two kinds. The display,
// the saved details and the request all decide by this check.
bool ContractFormScreen::isMainContract() const
{
    return m_kind == kIndividual || m_kind == kLegal;
}

// The share left after the prepayment: "30" gives "70". Text that is not a whole number counts as
// 0, so an empty field gives "100".
QString ContractFormScreen::calculateRemainingPercentage() const
{
    bool whole = false;
    const qint64 percent = m_percent->text().toLongLong(&whole);
    return QString::number(100 - (whole ? percent : 0));
}

void ContractFormScreen::setInfoRow(int row, const std::optional<QString>& value)
{
    // The dash stands for an absent value; a stored empty string is shown as it is.
    m_infoValues[row]->setText(value ? *value : QStringLiteral("-"));
}

QString ContractFormScreen::getFullAddress() const
{
    const auto loc = l10n();
    // Collects the parts that are present in a fixed order, so a missing one leaves no stray
    // comma. Only when none is filled does the "missing" text appear.
    QStringList parts;
    if (filled(m_project.street))
        parts << *m_project.street;
    if (filled(m_project.house))
        parts << loc->contracts_address_house(*m_project.house);
    if (filled(m_project.housing))
        parts << *m_project.housing;
    if (filled(m_project.flat))
        parts << loc->contracts_address_flat(*m_project.flat);
    return parts.isEmpty() ? loc->contracts_address_missing() : parts.join(QStringLiteral(", "));
}

// Brings the widgets in line with m_kind, m_prepayment and m_dayType. Handlers change those
// members first and then call this, so the rules for what is shown stay in one place. It can be
// run repeatedly, as it does not change the members.
void ContractFormScreen::refresh()
{
    const auto loc = l10n();
    setInfoRow(0, m_project.title);
    setInfoRow(1, m_project.clientName);
    setInfoRow(2, m_project.clientPhone);
    setInfoRow(3, m_project.clientEmail);
    m_infoValues[4]->setText(getFullAddress());

    if (QAbstractButton* chosen = m_kinds->button(int(kKinds.indexOf(m_kind))))
        chosen->setChecked(true);
    const bool main = isMainContract();
    m_prepaymentBox->setEnabled(main);
    // The tick depends on the kind as well as on the stored choice. With prepayment on, switching
    // to a termination clears the box and hides the percentage card; switching back to a main
    // contract restores both.
    m_prepaymentBox->setChecked(main && m_prepayment);
    m_percentCard->setVisible(main && m_prepayment);
    m_remaining->setText(loc->contracts_prepayment_rest(calculateRemainingPercentage()));

    const bool amendment = m_kind == kAmendment;
    const bool termination = m_kind == kTermination;
    m_termBox->setVisible(main);
    m_extensionBox->setVisible(amendment);
    m_terminationBox->setVisible(termination);
    m_dayRow->setVisible(!termination);
    m_calendar->setText(amendment ? loc->contracts_days_calendar_genitive() : loc->contracts_days_calendar());
    m_working->setText(amendment ? loc->contracts_days_working_genitive() : loc->contracts_days_working());
    // In an exclusive group Qt ignores unchecking the button that is checked. Going from working
    // to calendar days, the first call has no effect and the second makes the switch, so both
    // calls are needed.
    m_working->setChecked(m_dayType == kWorking);
    m_calendar->setChecked(m_dayType != kWorking);
    m_additionalBox->setVisible(main);
    m_agreementDateBox->setVisible(amendment);
}

// Takes the text from the last field of the current kind. Text left in another kind's hidden field
// is not saved.
QString ContractFormScreen::additionalText() const
{
    if (m_kind == kAmendment)
        return m_agreementDate->text().trimmed();
    // The termination agreement prints no text of its own here: what is stored stays.
    if (m_kind == kTermination)
        return m_project.contractAdditionalInfo.value_or(QString());
    return m_additional->toPlainText();
}

bool ContractFormScreen::checkExtension()
{
    const QString typed = m_extension->text();
    // Only an amendment has this field. A blank one is allowed, so the refusal is for text that
    // DayCountRule cannot read as a number of days.
    if (m_kind != kAmendment || typed.trimmed().isEmpty() || DayCountRule::read(typed).has_value()) {
        m_extensionError->hide();
        return true;
    }
    m_extensionError->setText(DayCountRule::refusal(*l10n()));
    m_extensionError->show();
    m_extension->setFocus();
    // The field and the line under it, which has no place in the layout yet.
    m_frame.body.area->ensureWidgetVisible(m_extension, 50, 60);
    return false;
}

SaveContractDetailsEvent ContractFormScreen::contractDetails() const
{
    SaveContractDetailsEvent e;
    e.projectId = m_project.id.value_or(0);
    e.contractType = m_kind;
    // A termination hides the term field, so this flag marks the term as not to be stored for that
    // kind.
    e.storesTerm = m_kind != kTermination;
    e.contractTerm = unlessEmpty(m_term->text());
    e.contractDayType = m_dayType;
    // Both shares are set together or not at all: 30 entered gives "30" and "70". For any other
    // choice they keep the event's initial values.
    if (isMainContract() && m_prepayment) {
        e.contractPrepayment1 = unlessEmpty(m_percent->text());
        e.contractPrepayment3 = calculateRemainingPercentage();
    }
    e.contractAdditionalInfo = unlessEmpty(additionalText());
    // The termination date is marked for storing, and read from its field, for a termination
    // alone.
    e.storesTerminationDate = m_kind == kTermination;
    if (e.storesTerminationDate)
        e.contractTerminationDate = unlessEmpty(m_terminationDate->text());
    return e;
}

ContractRequestFields ContractFormScreen::requestFields() const
{
    ContractRequestFields f;
    f.contractType = m_kind;
    f.withPrepayment = isMainContract() && m_prepayment;
    // One request field serves two purposes: it carries the termination date for a termination and
    // the term for the other kinds.
    f.workingDays = unlessEmpty(m_kind == kTermination ? m_terminationDate->text() : m_term->text());
    if (f.withPrepayment)
        f.prepaymentPercent = unlessEmpty(m_percent->text());
    f.dayType = m_dayType;
    f.extensionDays = unlessEmpty(m_extension->text());
    if (m_kind == kAmendment) {
        // The days as a plain number; what is not one is refused before a request.
        if (const std::optional<int> days = DayCountRule::read(m_extension->text()))
            f.extensionDays = QString::number(*days);
        f.agreementDate = unlessEmpty(m_agreementDate->text().trimmed());
    }
    return f;
}

void ContractFormScreen::generateContract()
{
    // The check comes first, so a refused value stops here, before the company details prompt
    // opens and before anything is saved or requested.
    if (!checkExtension())
        return;
    CompanyDetailsPrompt::thenWrite(this, [this] { writeContract(); });
}

void ContractFormScreen::writeContract()
{
    const SaveContractDetailsEvent details = contractDetails();
    // The project copy takes over the edits before it is used below, so the form, the save and the
    // document work from the same values.
    details.applyTo(m_project);
    // A project without an id is not saved, but its document is still requested. The request does
    // not wait for the result of the save.
    if (m_projects && m_project.id) {
        // Set before the event is added, so that onProjectState() recognises the answer even if it
        // arrives during the call.
        m_savePending = true;
        m_projects->add(details);
    }
    if (!m_bloc)
        return;
    // The holder was given the project as it was before these edits, so it has to receive the
    // updated one before the request is added.
    m_bloc->project = m_project;
    m_requestSent = true;
    ContractGenerateEvent request;
    request.shareOrigin = shareOrigin(this);
    request.fields = requestFields();
    m_bloc->add(request);
}

void ContractFormScreen::onProjectState()
{
    // The project holder also reports changes this form did not cause; without a save of its own
    // under way they are ignored.
    if (!m_savePending)
        return;
    const ProjectState& state = m_projects->state();
    if (const auto* saved = std::get_if<ProjectContractSavedState>(&state)) {
        // A saved state for another project leaves the flag set, and the form goes on waiting for
        // its own.
        if (saved->projectId == m_project.id.value_or(0))
            m_savePending = false;
    } else if (const auto* error = std::get_if<ProjectErrorState>(&state)) {
        m_savePending = false;
        devLog(QStringLiteral("ContractFormScreen"),
            QStringLiteral("Error saving project contract details: ") + error->message);
        SnackBar::showError(this, l10n()->contracts_save_failed(error->message), 4000);
    }
}

void ContractFormScreen::onContractState()
{
    const ContractState& state = m_bloc->state();
    // The loading display follows the state, so a result and an error both end it.
    m_frame.showLoading(std::holds_alternative<ContractGeneratingState>(state));
    if (const auto* generated = std::get_if<ContractGeneratedState>(&state)) {
        // A document this form did not request opens no viewer. Clearing the flag before the push
        // also keeps a repeated notification of the same state from opening a second one.
        if (!m_requestSent)
            return;
        m_requestSent = false;
        if (Navigator* nav = navigator())
            nav->push(nav->makePage<ContractViewer>(generated->file, requestFields()));
    } else if (const auto* error = std::get_if<ContractErrorState>(&state)) {
        // A failed request is finished too, so a document generated later needs a new press of the
        // button to open here.
        m_requestSent = false;
        SnackBar::showError(this, error->message, 4000);
    }
}
