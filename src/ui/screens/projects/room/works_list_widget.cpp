/*
 * Shows and edits the works a room has under one heading, while the shared RoomEditBloc holds the
 * data and carries out changes. State from the bloc arrives in onState, which stores the room or
 * the works and calls render; user actions go the other way as events. A row is known by its
 * position in filteredWorks, so uuid, type and index together name a work. The form's meaning
 * rests on two members: m_editIndex of 0 or more means a listed work is being changed, otherwise
 * m_chosen holds the picked catalogue entry, or nothing for a typed work. saveForm reads both and
 * resetForm clears them.
 */
#include "ui/screens/projects/room/works_list_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/room_geometry.h"
#include "core/services/analytics_service.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_line_form.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWorksListWidgetTag = QStringLiteral("WorksListWidget");

// Everything one lookup needs, held by value so that the coroutine has its own copy and does not
// depend on the caller's variables once it is suspended.
struct WorkSuggestContext {
    QPointer<WorksListWidget> owner;
    std::shared_ptr<RoomEditBloc> bloc; // kept alive while a lookup runs
    // Points into the owner's m_suggested, so it may be used only while owner is still set.
    QHash<qint64, SettingWorkEntity>* seen = nullptr;
    QString applicabilityUuid;
    qint64 type = 0;
};

// Asks the bloc for matching works and turns them into list entries. An entry carries only a text
// and an id, so the full entity goes into the seen table, where the page finds it again when the
// entry is picked.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestWorks(WorkSuggestContext context, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    const QList<SettingWorkEntity> works
        = co_await context.bloc->searchWorks(context.applicabilityUuid, context.type, text);
    // The page may have been destroyed during the wait, and the seen table with it. This test must
    // stay ahead of both the localizations and the insert below.
    if (!context.owner)
        co_return found;
    const auto loc = currentAppLocalizations(context.owner);
    for (const SettingWorkEntity& work : works) {
        const qint64 id = work.id.value_or(0);
        context.seen->insert(id, work);
        // A missing flag reads as 0 and gives a plain work; 1 or more marks a group.
        const bool group = work.isGroup.value_or(0) >= 1;
        found << TypeAheadField::Suggestion {
            work.title.value_or(QString()) + QLatin1Char('\n') + (group ? loc->work_group() : loc->work_type()), id};
    }
    co_return found;
}

} // namespace

// Builds the widgets first, then finds the section, and only then listens to the bloc, so that
// onState finds the loader, the form and the row container in place.
WorksListWidget::WorksListWidget(std::shared_ptr<RoomEditBloc> bloc, ApplicabilityEntity heading, QWidget* parent)
    : Page(parent)
    , m_bloc(std::move(bloc))
    , m_heading(std::move(heading))
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("worksList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    addCalculatorAction();

    m_loader = new LoaderWidget({}, this);
    // The loader and the scroll area have the same stretch in one layout; render shows one and
    // hides the other, so whichever is visible fills the page below the bar.
    layout->addWidget(m_loader, 1);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(10, 10, 10, 10), 8);
    m_scroll = scroll.area;
    QWidget* content = scroll.content;
    layout->addWidget(m_scroll, 1);
    QVBoxLayout* column = scroll.column;

    column->addLayout(buildTypeSwitch(content));

    // The uuid stays the same for the life of the page, so it is stored once; the type given here
    // is only a start value.
    WorkSuggestContext context {this, m_bloc, &m_suggested, m_heading.applicability_uuid.value_or(QString()), 0};
    m_form = new RoomLineForm(
        [this, context](QString text) mutable {
            // Read at each lookup, because the switch may have changed the type since the form was
            // built.
            context.type = m_type;
            return suggestWorks(context, std::move(text));
        },
        QStringLiteral("workTitle"), QStringLiteral("saveWork"), content);
    m_form->saveButton()->setMinimumHeight(44);
    column->addWidget(m_form);
    // The form hands back the id that suggestWorks attached to the entry. An id that is not in the
    // table is ignored.
    connect(m_form, &RoomLineForm::chosen, this, [this](const QVariant& value) {
        const auto it = m_suggested.constFind(value.toLongLong());
        if (it != m_suggested.constEnd())
            chooseWork(*it);
    });
    buildVoiceControls(column, content);
    connect(m_form, &RoomLineForm::unitChosen, this, &WorksListWidget::setUnit);
    connect(m_form, &RoomLineForm::submitted, this, &WorksListWidget::saveForm);

    m_rows = new QWidget(content);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_rows);
    column->addStretch();

    // The catalogue section of the heading, for the automatic counts.
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    // The loop does not stop at a match, so the last section with this uuid is kept. Without one
    // the page still works, but getCount returns 1.
    for (const SettingApplicabilityEntity& section : m_bloc->settingApplicabilities())
        if (section.uuid.value_or(QString()) == uuid)
            m_section = section;
    if (!m_section)
        devLog(kWorksListWidgetTag, QStringLiteral("Warning: Applicability not found for uuid: ") + uuid);

    connect(m_bloc.get(), &StateHolder::changed, this, &WorksListWidget::onState);
    // The held room and works, in case their states are current and so not announced again.
    m_room = m_bloc->room();
    // Works are taken over only when the current state is the one that delivers them. Otherwise
    // m_works stays empty and the loader shows until onState receives them.
    if (std::holds_alternative<RoomWorksRefreshState>(m_bloc->state()))
        m_works = m_bloc->works();
    // Sent after the connection above, so that state changes it leads to reach onState.
    m_bloc->add(RoomEditWorksInitEvent {});
}

// The bar's button that opens the calculator on its own.
void WorksListWidget::addCalculatorAction()
{
    auto* calculator = new QToolButton(m_bar);
    calculator->setObjectName(QStringLiteral("calculator"));
    calculator->setIcon(QIcon(SvgPicture::pixmap(
        QStringLiteral("assets/images/icons/white/calculator.svg"), QSize(22, 22), devicePixelRatioF())));
    calculator->setAutoRaise(true);
    connect(calculator, &QToolButton::clicked, this, [this] {
        // Looked up at the click, when the page has its place in the widget tree. Without a scope
        // the click does nothing.
        if (AppScope* scope = AppScope::of(this))
            scope->calculator().showStandaloneCalculator(this);
    });
    m_bar->addAction(calculator);
}

// Installation or demolition: which of the section's works the page shows and adds.
QHBoxLayout* WorksListWidget::buildTypeSwitch(QWidget* content)
{
    auto* switchRow = new QHBoxLayout;
    m_installation = new QPushButton(content);
    m_installation->setObjectName(QStringLiteral("installation"));
    m_demolition = new QPushButton(content);
    m_demolition->setObjectName(QStringLiteral("demolition"));
    for (QPushButton* b : {m_installation, m_demolition}) {
        b->setMinimumHeight(40);
        switchRow->addWidget(b, 1);
    }
    // 0 stands for installation and 1 for demolition; the same numbers are compared with a work's
    // type and sent in the events.
    connect(m_installation, &QPushButton::clicked, this, [this] { setType(0); });
    connect(m_demolition, &QPushButton::clicked, this, [this] { setType(1); });
    return switchRow;
}

// Runs in the destructor body, while the voice members still exist; they are destroyed only after
// it returns.
WorksListWidget::~WorksListWidget()
{
    stopVoiceOnClose();
}

// Sets the texts again and then renders, since the rows and their unit names are built from
// localized strings too. The held unit is passed along with the new unit names, with -1 for none.
void WorksListWidget::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(m_heading.title.value_or(QString()));
    m_installation->setText(loc->installation());
    m_demolition->setText(loc->demolition());
    m_form->setTexts(loc->work_name_label(), *loc, getMeasurementWork(*loc), m_unitIndex.value_or(-1));
    render();
    renderVoice();
}

TypeAheadField* WorksListWidget::titleField() const
{
    return m_form->title();
}

QComboBox* WorksListWidget::unitBox() const
{
    return m_form->unit();
}

MeasureInputField* WorksListWidget::priceField() const
{
    return m_form->price();
}

MeasureInputField* WorksListWidget::countField() const
{
    return m_form->count();
}

QPushButton* WorksListWidget::saveButton() const
{
    return m_form->saveButton();
}

// isVisible is false while the page itself is not on screen, so the missing list is tested as
// well.
bool WorksListWidget::isLoading() const
{
    return m_loader->isVisible() || !m_works;
}

void WorksListWidget::onState()
{
    // A copy, so the pointers taken from it below stay valid whatever the bloc does next. States
    // other than these two are ignored.
    const RoomEditState state = m_bloc->state();
    if (const auto* room = std::get_if<RoomEditWorkRefreshState>(&state)) {
        m_room = room->room;
        render();
    } else if (const auto* works = std::get_if<RoomWorksRefreshState>(&state)) {
        m_works = works->works;
        render();
    }
}

// Brings the widgets in line with the members and can be called at any time after construction. It
// rebuilds the rows but leaves the form's typed text and numbers to the callers.
void WorksListWidget::render()
{
    m_loader->setVisible(!m_works);
    m_scroll->setVisible(bool(m_works));
    // The form needs the room, because automatic counts are measured from it; the list needs only
    // the works.
    m_form->setEnabled(bool(m_room));
    const QString selected = QStringLiteral("QPushButton { background: palette(highlight); color: %1; }")
                                 .arg(currentTheme(this).onPrimary.name());
    // The button that is not selected gets an empty style sheet, which removes the highlight from
    // an earlier render.
    m_installation->setStyleSheet(m_type == 0 ? selected : QString());
    m_demolition->setStyleSheet(m_type == 1 ? selected : QString());
    m_form->setEditing(m_editIndex >= 0, *l10n());
    // A single catalogue work brings its own unit, so the box is locked for it. It stays open for
    // a group and when nothing is chosen.
    m_form->unit()->setEnabled(!m_chosen || m_chosen->isGroup.value_or(0) >= 1);
    renderRows();
}

// Returns copies in list order. Row indexes, m_editIndex and the indexes in the events all count
// positions in this result, so a change to the filter or the order changes what they point to.
QList<WorkEntity> WorksListWidget::filteredWorks() const
{
    QList<WorkEntity> list;
    if (!m_works)
        return list;
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    // A work without a type counts as type 0 and is listed under installation.
    for (const WorkEntity& work : std::as_const(*m_works))
        if (work.applicability_uuid.value_or(QString()) == uuid && work.type.value_or(0) == m_type)
            list << work;
    return list;
}

QList<QWidget*> WorksListWidget::rows() const
{
    return m_rows->findChildren<QWidget*>(QStringLiteral("workRow"), Qt::FindDirectChildrenOnly);
}

// Throws the old cards away and makes new ones, because the handlers of each card hold its index
// and would point to the wrong work after a change of list or type.
void WorksListWidget::renderRows()
{
    RoomLineCards::clear(m_rowsLayout);
    const auto loc = l10n();
    const QStringList units = getMeasurementWork(*loc);
    const NumberFormat plain = NumberHelper::formatter();
    const NumberFormat money = NumberHelper::formatterCurrency();
    const RoomLineCards::Names names {QStringLiteral("workRow"), QStringLiteral("workTitle"),
        QStringLiteral("workDetails"), QStringLiteral("workDelete")};
    const QList<WorkEntity> works = filteredWorks();
    for (int i = 0; i < works.size(); ++i) {
        const WorkEntity& work = works.at(i);
        const qint64 unit = work.measurement.value_or(0);
        // A unit outside the list of names gives an empty name instead of reading past its end.
        const QString details = plain.format(work.count.value_or(0)) + QLatin1Char(' ')
            + (unit >= 0 && unit < units.size() ? units.at(int(unit)) : QString()) + QStringLiteral(", ")
            + money.format(work.price.value_or(0));
        // The line total is count times price, with missing values read as 0: a count of 2.5 at a
        // price of 400 shows 1000 as money.
        const auto sum = [&](QFrame* card) {
            auto* label = new QLabel(money.format(work.count.value_or(0) * work.price.value_or(0)), card);
            label->setObjectName(QStringLiteral("workSum"));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            return label;
        };
        m_rowsLayout->addWidget(RoomLineCards::make(
            m_rows, names, work.title.value_or(QString()), details, {}, sum, [this, i] { deleteRow(i); },
            [this, i] { editRow(i); }));
    }
}

void WorksListWidget::setType(qint64 type)
{
    if (type == m_type)
        return;
    m_type = type;
    // The open suggestions were looked up for the previous type and would offer works of the wrong
    // kind.
    m_form->title()->suggestions()->hide();
    render();
}

// Looks up the quantity for a unit from the section and the room. The work matters only for its
// sill value, and an override takes the place of the chosen work, so a count can be had without
// touching the form.
double WorksListWidget::getCount(std::optional<qint64> unit, const std::optional<SettingWorkEntity>& workOverride) const
{
    if (!m_section)
        return 1;
    const std::optional<SettingWorkEntity>& work = workOverride ? workOverride : m_chosen;
    QString failure;
    const double count = RoomGeometry::workQuantity(
        &*m_section, unit, m_room.get(), work ? work->sill : std::optional<qint64>(), 1.0, failure);
    // A failure is only logged; the count that came with it is still returned.
    if (!failure.isEmpty())
        devLog(kWorksListWidgetTag, QStringLiteral("Error parsing calculations: ") + failure);
    return count;
}

// Replaces whatever stands in the count field, so it is called when the work or the unit changes,
// and not from render.
void WorksListWidget::refreshCount()
{
    if (!m_unitIndex)
        return;
    m_form->count()->setText(NumberHelper::formatter().format(getCount(*m_unitIndex)));
}

void WorksListWidget::setUnit(int unit)
{
    // Keeps the unit of a single catalogue work fixed even when the call does not come from the
    // locked box.
    if (m_chosen && m_chosen->isGroup.value_or(0) < 1)
        return;
    m_unitIndex = unit;
    m_form->unit()->setCurrentIndex(unit);
    refreshCount();
}

// Fills the form from a catalogue entry. m_chosen and m_unitIndex must be set before refreshCount,
// which does nothing without a unit and reads the sill from m_chosen.
void WorksListWidget::chooseWork(const SettingWorkEntity& work)
{
    m_form->title()->suggestions()->hide();
    m_chosen = work;
    m_form->title()->setText(work.title.value_or(QString()));
    m_unitIndex = int(work.measurement.value_or(0));
    m_form->unit()->setCurrentIndex(*m_unitIndex);
    m_form->price()->setText(NumberHelper::formatter().format(work.price.value_or(0)));
    refreshCount();
    render();
}

// Loads a listed work into the form. The stored count is shown as it is, without refreshCount, so
// that opening a work does not replace its count with the automatic one.
void WorksListWidget::editRow(int index)
{
    const QList<WorkEntity> works = filteredWorks();
    if (index < 0 || index >= works.size())
        return;
    const WorkEntity& work = works.at(index);
    m_editIndex = index;
    m_unitIndex = int(work.measurement.value_or(0));
    m_form->unit()->setCurrentIndex(*m_unitIndex);
    m_form->title()->setText(work.title.value_or(QString()));
    const NumberFormat decimal = NumberHelper::formatterDecimal();
    m_form->count()->setText(decimal.format(work.count.value_or(0)));
    m_form->price()->setText(decimal.format(work.price.value_or(0)));
    render();
    // The form stands above the rows, so it may be out of sight when a row further down is picked.
    m_form->scrollUpTo(m_scroll);
}

// Asks first, then sends the deletion to the bloc. The row goes away once a new list comes back
// through onState.
void WorksListWidget::deleteRow(int index)
{
    const QList<WorkEntity> works = filteredWorks();
    if (index < 0 || index >= works.size())
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->work_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logCustomEvent(QStringLiteral("work_delete"),
            AnalyticsParams {{QStringLiteral("applicability"), uuid},
                {QStringLiteral("work_title"), works.at(index).title.value_or(QString())}});
    // The index counts only works of this uuid and type, so the three values have to travel
    // together.
    m_bloc->add(RoomEditWorkDelete {uuid, m_type, index});
}

void WorksListWidget::refuse(const QString& reason)
{
    SnackBar::show(this, reason.isEmpty() ? l10n()->calc_error() : reason, SnackBar::kLongMs);
}

// Turns the form into one event: an edit, a catalogue work, a group or a custom work, tested in
// that order. A refusal returns before resetForm, so the user's input stays in the form.
void WorksListWidget::saveForm()
{
    // An unreadable number is refused like a missing one, never sent as 0; the
    // refusal names what is missing.
    const bool typedLine = m_editIndex < 0 && !m_chosen;
    const QString missing = m_form->missingInput(*l10n(), typedLine, m_unitIndex.has_value());
    const std::optional<RoomLineForm::Numbers> numbers = m_form->numbers();
    // Both tests are needed: nothing may be missing while a number still cannot be read, and then
    // the empty reason makes refuse show the general error.
    if (!missing.isEmpty() || !numbers) {
        refuse(missing);
        return;
    }
    const double price = numbers->price;
    const double count = numbers->count;
    const QString typedTitle = m_form->title()->text();
    AppScope* scope = AppScope::of(this);
    // Analytics are left out when there is no scope; the save goes on regardless.
    auto report = [scope](const QString& name, const QString& title) {
        if (scope)
            scope->container().analytics().logCustomEvent(
                name, AnalyticsParams {{QStringLiteral("work_title"), title}});
    };
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    if (m_editIndex >= 0) {
        const QList<WorkEntity> works = filteredWorks();
        // The list may have become shorter since editRow stored the index.
        if (m_editIndex >= works.size()) {
            refuse();
            return;
        }
        const WorkEntity& edited = works.at(m_editIndex);
        const QString title = edited.title.value_or(QString());
        report(QStringLiteral("work_edit"), title.isEmpty() ? typedTitle : title);
        m_bloc->add(RoomEditWorkEditEvent {
            edited.applicability_uuid.value_or(QString()), m_editIndex, edited.type.value_or(0), price, count});
        // Title and unit go into the held work at once; price and count through the holder.
        int seen = 0;
        // Walks the whole list with the same test as filteredWorks, because the index counts
        // matching works only. With m_editIndex 1, the first match compares 0 and is passed over,
        // the second compares 1 and is changed.
        for (WorkEntity& work : *m_works) {
            if (work.applicability_uuid.value_or(QString()) != uuid || work.type.value_or(0) != m_type)
                continue;
            if (seen++ == m_editIndex) {
                work.title = typedTitle;
                work.measurement = m_unitIndex.value_or(0);
                break;
            }
        }
    } else if (m_chosen && m_chosen->isGroup.value_or(0) < 1) {
        report(QStringLiteral("work_add"), m_chosen->title.value_or(QString()));
        m_bloc->add(RoomEditWorkAddEvent {m_chosen, m_unitIndex.value_or(0), price, count});
    } else if (m_chosen) {
        report(QStringLiteral("work_group_add"), m_chosen->title.value_or(QString()));
        // A group is sent without a price, unlike the other additions; only unit and count go with
        // it.
        m_bloc->add(RoomEditWorkGroupAddEvent {*m_chosen, m_unitIndex.value_or(0), count});
    } else if (!typedTitle.isEmpty() && !m_form->price()->text().isEmpty() && m_unitIndex) {
        report(QStringLiteral("work_add_custom"), typedTitle);
        // A typed work has no catalogue entry to draw on, so title, section uuid and type are
        // passed explicitly.
        m_bloc->add(RoomEditWorkAddNewEvent {typedTitle, uuid, m_type, *m_unitIndex, price, count});
    } else {
        refuse();
        return;
    }
    resetForm();
}

// Returns the form to adding. Both mode members are cleared before render, which reads them for
// the editing look and for the lock on the unit box.
void WorksListWidget::resetForm()
{
    m_chosen.reset();
    m_editIndex = -1;
    m_form->clear();
    // The first unit is preselected from here on, whereas a newly opened page has no unit until
    // one is chosen.
    m_unitIndex = 0;
    m_form->unit()->setCurrentIndex(0);
    render();
}
