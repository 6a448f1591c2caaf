/*
 * Edits the data of a new, existing or copied project and hands it to the shared ProjectBloc for
 * saving. The constructor builds the cards under string field names, and the same names later
 * serve labelling, filling and saving. The first show asks the bloc for the project; after that
 * onState drives the page: loader while fetching, form once fetched, project page once saved, form
 * or notice on an error. save() and saveAsNew() both go through send(), and the outcome arrives as
 * a bloc state, not as a return value. The uuid kept by fill() ties the form to removals reported
 * by the sync engine.
 */
#include "ui/screens/projects/project_edit_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "core/helpers/number_helper.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/project_removal.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Wraps long text, since the notes and errors built with it can be wider than the card. Without
// the secondary role the label keeps the normal text colour, which the title error then overrides
// with its own style sheet.
QLabel* smallLabel(QWidget* parent, bool secondary = true)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        label->setProperty("textRole", QStringLiteral("secondary"));
    return label;
}

// Gives null when the widget has no AppScope above it, so callers test the result before use.
std::shared_ptr<ProjectBloc> projectBloc(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    return scope ? scope->holder<ProjectBloc>() : nullptr;
}

} // namespace

// Widgets are created without texts here; retranslate() supplies them, so it may run only after
// this has built the whole form. The page starts on the loader with the save button hidden, and
// fill() or an error state brings the form up.
ProjectEditScreen::ProjectEditScreen(std::optional<qint64> projectId, qint64 copySourceId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
    , m_copySourceId(copySourceId)
    , m_bar(new AppBar(this))
{
    const PageFrame frame = makePageFrame(this, m_bar, QMargins(12, 8, 12, 80), 8);
    m_stack = frame.stack;
    m_loader = frame.loader;
    QWidget* content = frame.body.content;
    QVBoxLayout* column = frame.body.column;
    m_dataHeading = FormKit::heading(content);
    column->addWidget(m_dataHeading);
    column->addWidget(buildDataCard(content));
    column->addWidget(buildContractCard(content));
    m_clientHeading = FormKit::heading(content);
    column->addWidget(m_clientHeading);
    column->addWidget(buildClientCard(content));
    column->addStretch();

    // Enter moves to the next field of the first and the last card.
    for (int i = 0; i + 1 < m_enterChain.size(); ++i) {
        // The chain holds the fields in the order addLine() got them with chained set: title,
        // street, house, housing, flat, entrance, floor, then client name, phone and e-mail. Ten
        // fields make nine links, and Enter in the e-mail leads nowhere. The next field is the
        // connection's context, so the link ends with it.
        QWidget* next = m_enterChain.at(i + 1);
        connect(m_enterChain.at(i), &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
    }

    connect(m_lines.value(QStringLiteral("title")), &QLineEdit::textChanged, this, &ProjectEditScreen::updateTitle);
    connect(m_contract, &QCheckBox::toggled, this, &ProjectEditScreen::updateKind);
    // Listening to one radio button is enough: the two share a parent and exclude each other, so
    // choosing the other one toggles this one as well.
    connect(m_individual, &QRadioButton::toggled, this, &ProjectEditScreen::updateKind);
    updateKind();

    m_save = new MyFloatButton(QString(), [this] { save(); });
    m_save->setObjectName(QStringLiteral("save"));
    setFloatingButton(m_save);
    m_stack->setCurrentWidget(m_loader);
    m_save->hide();
    // A stored project replaces the form by its page.
    m_changes.watch({}, [this] { return snapshot(); });
    // Leaving with changes offers the same save() as the button, so the title check in send()
    // applies there too.
    askToSaveOnLeave(&m_changes, [this] { save(); });
}

// Builds a cell of label above edit, so the same call works for a column and for a row of several
// fields. The field name becomes the key in m_labels and m_lines and the object name; it has to be
// unique across the form, as a second insert under one key would hide the first widget from
// fill(), snapshot() and send().
QLineEdit* ProjectEditScreen::addLine(QWidget* box, QLayout* into, const QString& field, bool chained)
{
    auto* cell = new QWidget(box);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* label = smallLabel(cell);
    m_labels.insert(field, label);
    auto* edit = new QLineEdit(cell);
    edit->setObjectName(field);
    m_lines.insert(field, edit);
    v->addWidget(label);
    v->addWidget(edit);
    into->addWidget(cell);
    if (chained)
        m_enterChain << edit;
    return edit;
}

// The multi-line counterpart of addLine(), kept in m_multi under a key that must not also be in
// m_lines, because lookups try m_lines first. These fields stay out of the Enter chain: Enter
// starts a new line in them.
void ProjectEditScreen::addMulti(QWidget* box, QLayout* into, const QString& field)
{
    auto* label = smallLabel(box);
    m_labels.insert(field, label);
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(field);
    // Without this, Tab would put a tab character into the text and the keyboard could not leave
    // the field.
    edit->setTabChangesFocus(true);
    // Two text lines plus 16 pixels for the frame and margins: with a line spacing of 17 the
    // height is 50.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 16);
    m_multi.insert(field, edit);
    into->addWidget(label);
    into->addWidget(edit);
}

// The project's data: title, address, lift and whether a contract is made.
QWidget* ProjectEditScreen::buildDataCard(QWidget* content)
{
    QVBoxLayout* data = nullptr;
    QFrame* dataCard = FormKit::card(content, &data);
    addLine(dataCard, data, QStringLiteral("title"), true);
    // Sits right under the title field and stays hidden until send() finds the title empty.
    m_titleError = smallLabel(dataCard, false);
    m_titleError->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).primary.name()));
    m_titleError->hide();
    data->addWidget(m_titleError);
    addLine(dataCard, data, QStringLiteral("street"), true);
    auto* houseRow = new QHBoxLayout;
    for (const char* f : {"house", "housing", "flat"})
        addLine(dataCard, houseRow, QString::fromLatin1(f), true);
    data->addLayout(houseRow);
    auto* floorRow = new QHBoxLayout;
    for (const char* f : {"entrance", "floor"}) {
        QLineEdit* edit = addLine(dataCard, floorRow, QString::fromLatin1(f), true);
        FormKit::wholeNumbers(edit, 4); // entrance and floor
    }
    floorRow->addStretch(1);
    // Entrance, floor and the empty stretch after them have the factor 1 each, so each field takes
    // about a third of the row, in step with the three fields of the house row above.
    floorRow->setStretch(0, 1);
    floorRow->setStretch(1, 1);
    data->addLayout(floorRow);
    // Takes the addresses of the member pointers because it creates the widgets and stores them
    // there; the object names follow once both boxes exist.
    auto switchRow = [&](QLabel** label, QCheckBox** box) {
        auto* row = new QHBoxLayout;
        *label = new QLabel(dataCard);
        *box = new QCheckBox(dataCard);
        row->addWidget(*label, 1);
        row->addWidget(*box);
        data->addLayout(row);
    };
    switchRow(&m_liftLabel, &m_lift);
    switchRow(&m_contractLabel, &m_contract);
    m_lift->setObjectName(QStringLiteral("lift"));
    m_contract->setObjectName(QStringLiteral("hasContract"));
    return dataCard;
}

// The contract card: the client's kind, then passport data or company requisites.
QWidget* ProjectEditScreen::buildContractCard(QWidget* content)
{
    QVBoxLayout* contract = nullptr;
    auto* contractCard = FormKit::card(content, &contract);
    m_contractCard = contractCard;
    auto* kinds = new QHBoxLayout;
    m_individual = new QRadioButton(contractCard);
    m_legal = new QRadioButton(contractCard);
    // One kind is selected from the start, so updateKind() has a section to show even for a
    // project that was never filled in. No signal is connected yet, hence the explicit
    // updateKind() in the constructor.
    m_individual->setChecked(true);
    kinds->addWidget(m_individual);
    kinds->addWidget(m_legal);
    contract->addLayout(kinds);
    // The passport and company sections are both built and both kept; updateKind() merely shows
    // one of them. Values typed in the hidden section stay there and still go into snapshot() and
    // send().
    m_passport = new QWidget(contractCard);
    auto* passport = new QVBoxLayout(m_passport);
    passport->setContentsMargins(0, 0, 0, 0);
    m_passportHeading = FormKit::heading(m_passport);
    passport->addWidget(m_passportHeading);
    addLine(m_passport, passport, QStringLiteral("passportSeries"), false);
    addLine(m_passport, passport, QStringLiteral("passportNumber"), false);
    addLine(m_passport, passport, QStringLiteral("passportCode"), false);
    addMulti(m_passport, passport, QStringLiteral("passportIssued"));
    addLine(m_passport, passport, QStringLiteral("passportDate"), false);
    contract->addWidget(m_passport);
    m_company = new QWidget(contractCard);
    auto* company = new QVBoxLayout(m_company);
    company->setContentsMargins(0, 0, 0, 0);
    m_companyHeading = FormKit::heading(m_company);
    company->addWidget(m_companyHeading);
    addLine(m_company, company, QStringLiteral("clientInn"), false);
    addLine(m_company, company, QStringLiteral("clientKpp"), false);
    addLine(m_company, company, QStringLiteral("clientOgrn"), false);
    addMulti(m_company, company, QStringLiteral("clientAddress"));
    addMulti(m_company, company, QStringLiteral("clientBank"));
    addLine(m_company, company, QStringLiteral("clientPayment"), false);
    addLine(m_company, company, QStringLiteral("clientCorr"), false);
    addLine(m_company, company, QStringLiteral("clientBik"), false);
    addLine(m_company, company, QStringLiteral("clientResponsiblePerson"), false);
    m_responsibleNote = smallLabel(m_company);
    company->addWidget(m_responsibleNote);
    contract->addWidget(m_company);
    return contractCard;
}

// The texts of the contract card: the labels, and sample hints (numbers as they are).
void ProjectEditScreen::labelContractCard(const AppLocalizations& loc)
{
    m_contractLabel->setText(loc.contract_form_switch());
    m_individual->setText(loc.contract_form_individual());
    m_legal->setText(loc.contract_form_legal());
    m_passportHeading->setText(loc.contract_form_passport());
    m_companyHeading->setText(loc.contract_form_company());
    m_responsibleNote->setText(loc.contract_form_responsible_note());
    // Each entry is field, label text, hint. The label is used without a null check, so a key
    // listed here must have been made by addLine() or addMulti() in buildContractCard().
    const QList<std::pair<const char*, std::pair<QString, QString>>> contractTexts {
        {"passportSeries", {loc.contract_form_passport_series(), QStringLiteral("1234")}},
        {"passportNumber", {loc.contract_form_passport_number(), QStringLiteral("567890")}},
        {"passportCode", {loc.contract_form_passport_code(), QStringLiteral("123-456")}},
        {"passportIssued", {loc.contract_form_passport_issued(), loc.contract_form_passport_issued_hint()}},
        {"passportDate", {loc.contract_form_passport_date(), QStringLiteral("01.01.2020")}},
        {"clientInn", {loc.inn(), QStringLiteral("1234567890")}},
        {"clientKpp", {loc.kpp(), QStringLiteral("123456789")}},
        {"clientOgrn", {loc.ogrn(), QStringLiteral("1234567890123")}},
        {"clientAddress", {loc.contract_form_address(), loc.contract_form_address_hint()}},
        {"clientBank", {loc.bank(), loc.contract_form_bank_hint()}},
        {"clientPayment", {loc.contract_form_account(), QStringLiteral("40702810123456789012")}},
        {"clientCorr", {loc.contract_form_corr_account(), QStringLiteral("30101810123456789012")}},
        {"clientBik", {loc.bik(), QStringLiteral("044500000")}},
        {"clientResponsiblePerson", {loc.contract_form_responsible(), loc.contract_form_responsible_hint()}}};
    for (const auto& [field, texts] : contractTexts) {
        const QString key = QString::fromLatin1(field);
        m_labels.value(key)->setText(texts.first);
        // A field is in one of the two maps, so the hint goes to whichever widget answers to the
        // key.
        if (QLineEdit* edit = m_lines.value(key))
            edit->setPlaceholderText(texts.second);
        else if (QPlainTextEdit* multi = m_multi.value(key))
            multi->setPlaceholderText(texts.second);
    }
}

// The client's name, phone and e-mail.
QWidget* ProjectEditScreen::buildClientCard(QWidget* content)
{
    QVBoxLayout* client = nullptr;
    QFrame* clientCard = FormKit::card(content, &client);
    addLine(clientCard, client, QStringLiteral("clientName"), true);
    // The hints steer an on-screen keyboard; no validator is set, so phone and e-mail are accepted
    // as typed.
    addLine(clientCard, client, QStringLiteral("clientPhone"), true)
        ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    addLine(clientCard, client, QStringLiteral("clientEmail"), true)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    return clientCard;
}

// Sets labels, hints and button text but touches no entered value, so it can run again over a form
// being edited. The bar title is redone through updateTitle(), as its fallback is a translated
// text.
void ProjectEditScreen::retranslate()
{
    const auto loc = l10n();
    m_dataHeading->setText(loc->project_data());
    m_clientHeading->setText(loc->client_data());
    const QList<std::pair<QString, QString>> labels {{QStringLiteral("title"), loc->project_title()},
        {QStringLiteral("street"), loc->address()}, {QStringLiteral("house"), loc->project_house()},
        {QStringLiteral("housing"), loc->corpus()}, {QStringLiteral("flat"), loc->flat()},
        {QStringLiteral("entrance"), loc->entrance()}, {QStringLiteral("floor"), loc->floor()},
        {QStringLiteral("clientName"), loc->fio()}, {QStringLiteral("clientPhone"), loc->phone_number()},
        {QStringLiteral("clientEmail"), loc->email()}};
    // As in the contract card, a key without a label would be a null dereference, so a field
    // renamed in the build methods has to be renamed here too.
    for (const auto& [field, text] : labels)
        m_labels.value(field)->setText(text);
    m_liftLabel->setText(loc->lift());
    labelContractCard(*loc);
    m_titleError->setText(loc->project_empty());
    m_save->setText(loc->save());
    updateTitle();
}

bool ProjectEditScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

// Follows the title field while the user types. An empty title shows the adding text, whether the
// project is new or stored.
void ProjectEditScreen::updateTitle()
{
    const QString title = text(QStringLiteral("title"));
    m_bar->setTitle(title.isEmpty() ? l10n()->project_adding() : title);
}

// Two independent choices: the contract box shows or hides the whole card, and the kind picks the
// section inside it. Nothing is cleared, so switching back brings the typed values back.
void ProjectEditScreen::updateKind()
{
    m_contractCard->setVisible(m_contract->isChecked());
    const bool legal = m_legal->isChecked();
    m_passport->setVisible(!legal);
    m_company->setVisible(legal);
}

// Looks among the single-line fields first, then the multi-line ones. An unknown name gives an
// empty string without a warning, so a misspelt key in send() would store an empty value.
QString ProjectEditScreen::text(const QString& field) const
{
    if (QLineEdit* edit = m_lines.value(field))
        return edit->text();
    if (QPlainTextEdit* multi = m_multi.value(field))
        return multi->toPlainText();
    return {};
}

// The form's values as a flat list for m_changes. Positions matter when two lists are compared,
// which works because the maps are filled in the constructor and not changed afterwards.
QStringList ProjectEditScreen::snapshot() const
{
    QStringList values;
    for (QLineEdit* edit : m_lines)
        values << edit->text();
    for (QPlainTextEdit* multi : m_multi)
        values << multi->toPlainText();
    // Check states become "1" or "0". The individual button is left out because it is the opposite
    // of m_legal and would add nothing.
    for (const QAbstractButton* choice : std::initializer_list<const QAbstractButton*> {m_lift, m_contract, m_legal})
        values << (choice->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

bool ProjectEditScreen::hasChanges() const
{
    return m_changes.hasChanges();
}

void ProjectEditScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown many times. A second pass would connect the slots twice and ask for the
    // project again, and the answer would overwrite unsaved edits through fill().
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto bloc = scope->holder<ProjectBloc>();
    // Connected before the init event is added, so that a state change caused by that event cannot
    // be missed.
    connect(bloc.get(), &StateHolder::changed, this, &ProjectEditScreen::onState);
    connect(scope->holder<SyncEngine>().get(), &SyncEngine::stateChanged, this, &ProjectEditScreen::onSync);
    bloc->add(ProjectInitEvent {m_projectId, m_copySourceId});
    QPointer<ProjectEditScreen> self(this);
    // Runs from the event loop after the show handling is done. By then the page may be gone or
    // out of its scope, so both are looked up afresh.
    QTimer::singleShot(0, this, [self] {
        if (self)
            if (AppScope* s = AppScope::of(self))
                s->container().analytics().logScreenView(QStringLiteral("project_edit"));
    });
}

void ProjectEditScreen::onSync()
{
    AppScope* scope = AppScope::of(this);
    // The uuid is empty for a new project, for a copy and until fill() has run; in those cases no
    // removal can concern this form.
    if (!scope || m_uuid.isEmpty())
        return;
    const SyncStatus status = scope->holder<SyncEngine>()->status();
    if (status.removedProjects.contains(m_uuid, Qt::CaseInsensitive))
        ProjectRemoval::closePages(navigator(), m_uuid);
}

void ProjectEditScreen::onState()
{
    auto bloc = projectBloc(this);
    if (!bloc)
        return;
    // Held by value, so the error pointer taken below points into this copy and not into the
    // bloc's state, which further events may replace.
    const ProjectState state = bloc->state();
    if (std::holds_alternative<ProjectFetchingState>(state)) {
        m_stack->setCurrentWidget(m_loader);
        m_save->hide();
    } else if (std::holds_alternative<ProjectFetchedState>(state)) {
        fill();
    } else if (std::holds_alternative<ProjectSavedState>(state)) {
        // Not null here, since projectBloc() has just found the holder through the same scope.
        AppScope* scope = AppScope::of(this);
        const std::shared_ptr<ProjectEntity> project = bloc->currentProject();
        // Read as a plain number: a copy of the optional made g++ 12 see its value as
        // maybe unset where this file is compiled alone with optimisation.
        const bool stored = project && project->id.has_value();
        const qint64 id = stored ? *project->id : 0;
        // Sync is requested for a project that has an id, while the list refresh below is sent
        // either way. Both go out before the navigation, which takes this form off the stack.
        if (stored)
            scope->holder<SyncEngine>()->add(SyncRequest {
                QString::fromLatin1(SyncEvents::syncProject), {{QString::fromLatin1(SyncEvents::projectIdKey), id}}});
        scope->holder<ProjectsBloc>()->add(ProjectsRefreshEvent {});
        Navigator* nav = navigator();
        if (nav && m_keepingAsNew) {
            // The pages of the project that left go with the form.
            const QString gone = m_uuid;
            // The predicate names the page to stop at: neither this form nor a page of the old
            // project. With list, old project page and form on the stack, the last two go and the
            // new project page lands on the list. The uuid is captured by value so the test does
            // not depend on the form's member.
            nav->pushNamedAndRemoveUntil(
                QString::fromLatin1(Routes::projectsDetail),
                [this, gone](const Page* page) { return page != this && !ProjectRemoval::belongs(page, gone); }, id);
        } else if (nav) {
            nav->pushReplacementNamed(QString::fromLatin1(Routes::projectsDetail), id);
        }
    } else if (const auto* error = std::get_if<ProjectErrorState>(&state)) {
        // The attempt to keep the edits as a new project is over; a later success must not be
        // taken for one.
        m_keepingAsNew = false;
        // Applies to a filled form of a stored project. The form returns with its edits intact and
        // no notice is shown from here.
        if (error->gone && m_filled && !m_uuid.isEmpty()) {
            // Saved after another device deleted the project: its edits may go into a new one.
            m_stack->setCurrentIndex(1);
            m_save->show();
            ProjectRemoval::closePages(navigator(), m_uuid);
            return;
        }
        // Leave the loader: a form that never got its project closes after the notice.
        const auto loc = l10n();
        MessageBox::information(this, error->message, QString(), loc->ok());
        if (!m_filled) {
            if (Navigator* nav = navigator())
                nav->pop();
            return;
        }
        // The form had its values before, so it comes back with what the user typed and can be
        // saved again.
        m_stack->setCurrentIndex(1);
        m_save->show();
    }
}

// Copies the bloc's project into the widgets and makes the result the baseline for change
// tracking. Without a project the fields are left as they are and the form is still shown.
void ProjectEditScreen::fill()
{
    auto bloc = projectBloc(this);
    const std::shared_ptr<ProjectEntity> p = bloc ? bloc->currentProject() : nullptr;
    if (p) {
        const QList<std::pair<QString, std::optional<QString>>> texts {{QStringLiteral("title"), p->title},
            {QStringLiteral("street"), p->street}, {QStringLiteral("house"), p->house},
            {QStringLiteral("housing"), p->housing}, {QStringLiteral("flat"), p->flat},
            {QStringLiteral("clientName"), p->clientName}, {QStringLiteral("clientPhone"), p->clientPhone},
            {QStringLiteral("clientEmail"), p->clientEmail}, {QStringLiteral("passportSeries"), p->passportSeries},
            {QStringLiteral("passportNumber"), p->passportNumber},
            {QStringLiteral("passportIssued"), p->passportIssued}, {QStringLiteral("passportDate"), p->passportDate},
            {QStringLiteral("passportCode"), p->passportCode}, {QStringLiteral("clientInn"), p->clientInn},
            {QStringLiteral("clientKpp"), p->clientKpp}, {QStringLiteral("clientOgrn"), p->clientOgrn},
            {QStringLiteral("clientAddress"), p->clientAddress}, {QStringLiteral("clientBank"), p->clientBank},
            {QStringLiteral("clientPayment"), p->clientPayment}, {QStringLiteral("clientCorr"), p->clientCorr},
            {QStringLiteral("clientBik"), p->clientBik},
            {QStringLiteral("clientResponsiblePerson"), p->clientResponsiblePerson}};
        for (const auto& [field, value] : texts) {
            // An absent value is written as an empty string, so nothing from an earlier fill
            // remains in the field.
            if (QLineEdit* edit = m_lines.value(field))
                edit->setText(value.value_or(QString()));
            else if (QPlainTextEdit* multi = m_multi.value(field))
                multi->setPlainText(value.value_or(QString()));
        }
        // Entrance and floor are numbers, so they stay out of the text list above; an absent one
        // is passed on as 0.
        m_lines.value(QStringLiteral("entrance"))
            ->setText(NumberHelper::intToStringEmpty(int(p->entrance.value_or(0))));
        m_lines.value(QStringLiteral("floor"))->setText(NumberHelper::intToStringEmpty(int(p->floor.value_or(0))));
        m_lift->setChecked(p->lift.value_or(0) > 0);
        m_contract->setChecked(p->hasContract > 0);
        // The kind is not read from a field of its own but derived from clientInn: a non-empty one
        // selects the company section, an absent or empty one the passport section.
        const bool legal = p->clientInn && !p->clientInn->isEmpty();
        (legal ? m_legal : m_individual)->setChecked(true);
    }
    // Only a form opened on a stored project gets a uuid. Project id 12 with copy source 0 keeps
    // it; copy source 12 leaves it empty, so deleting the source does not affect the copy being
    // made.
    if (p && m_projectId && *m_projectId > 0 && m_copySourceId < 1)
        m_uuid = p->uuid;
    m_filled = true;
    // Must come after the last value is set, or the filling itself would count as a change. The
    // two updates below alter visibility and the bar title, neither of which is in snapshot().
    m_changes.markFilled();
    // Called directly because Qt emits toggled and textChanged only on a real change: a project
    // with the defaults would trigger neither.
    updateKind();
    updateTitle();
    m_stack->setCurrentIndex(1);
    m_save->show();
}

void ProjectEditScreen::save()
{
    send(false);
}

// Same check and same values as save(), but the event asks for a new project, and onState then
// also removes the pages of the old one.
void ProjectEditScreen::saveAsNew()
{
    send(true);
}

// Validates, reports to analytics, then packs the form into one event. The title is the one
// required field; without it the error label appears and nothing is sent or reported.
void ProjectEditScreen::send(bool asNew)
{
    if (text(QStringLiteral("title")).isEmpty()) {
        m_titleError->show();
        return;
    }
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    AnalyticsService& analytics = scope->container().analytics();
    // The order decides the report: keeping edits as new counts as a creation even though
    // m_projectId is still set, then comes an edit, then a copy. The m_projectId test asks whether
    // the optional holds a value, not whether it is above zero.
    if (asNew)
        analytics.reportEvent(QStringLiteral("project_create"));
    else if (m_projectId)
        analytics.logProjectEdit(*m_projectId);
    else if (m_copySourceId > 0)
        analytics.logProjectCopy(m_copySourceId);
    else
        analytics.reportEvent(QStringLiteral("project_create"));
    SaveProjectEvent e;
    // A project kept as new is built from the form's values, so the copy source is dropped.
    e.copySourceId = asNew ? 0 : m_copySourceId;
    e.asNew = asNew;
    // The saved state does not tell onState which kind of save it answers, so the choice is
    // remembered here, before the event is added.
    m_keepingAsNew = asNew;
    e.title = text(QStringLiteral("title"));
    e.street = text(QStringLiteral("street"));
    e.house = text(QStringLiteral("house"));
    e.housing = text(QStringLiteral("housing"));
    e.flat = text(QStringLiteral("flat"));
    e.clientName = text(QStringLiteral("clientName"));
    e.clientPhone = text(QStringLiteral("clientPhone"));
    e.clientEmail = text(QStringLiteral("clientEmail"));
    // Passport and company values are sent together whatever kind is selected, so the hidden
    // section is not lost on saving.
    e.passportSeries = text(QStringLiteral("passportSeries"));
    e.passportNumber = text(QStringLiteral("passportNumber"));
    e.passportIssued = text(QStringLiteral("passportIssued"));
    e.passportDate = text(QStringLiteral("passportDate"));
    e.passportCode = text(QStringLiteral("passportCode"));
    e.clientInn = text(QStringLiteral("clientInn"));
    e.clientKpp = text(QStringLiteral("clientKpp"));
    e.clientOgrn = text(QStringLiteral("clientOgrn"));
    e.clientAddress = text(QStringLiteral("clientAddress"));
    e.clientBank = text(QStringLiteral("clientBank"));
    e.clientPayment = text(QStringLiteral("clientPayment"));
    e.clientCorr = text(QStringLiteral("clientCorr"));
    e.clientBik = text(QStringLiteral("clientBik"));
    e.clientResponsiblePerson = text(QStringLiteral("clientResponsiblePerson"));
    e.entrance = NumberHelper::stringToInt(text(QStringLiteral("entrance")));
    e.floor = NumberHelper::stringToInt(text(QStringLiteral("floor")));
    e.lift = m_lift->isChecked() ? 1 : 0;
    e.hasContract = m_contract->isChecked() ? 1 : 0;
    // The event is moved, so it must not be read after this. The page changes when the bloc's next
    // state reaches onState.
    scope->holder<ProjectBloc>()->add(std::move(e));
}
