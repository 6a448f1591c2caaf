/*
 * Shows the stages as a reorderable list and provides the name form that adds or changes one.
 * Dragging, editing and deleting do not alter the stored list here; they send events or open the
 * form, and the rows are rebuilt when the steps holder reports a new list. Deleting also queues a
 * request with the sync holder, so both holders must be resolved first. The guided tour takes its
 * targets from the rows currently built, so it depends on the list having loaded.
 */
#include "ui/screens/settings_steps/settings_steps_screen.h"

#include "bloc/setting_step/setting_step_bloc.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/reorderable_list_simple.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SettingsStepsScreen::SettingsStepsScreen(CatalogueScreenHolders holders, QWidget* parent)
    : ListPage(QString::fromLatin1(Routes::settingsSteps), QString::fromLatin1(Routes::settingsStepsEdit), parent)
    , m_holders(std::move(holders))
{
    // The list widget is created before connectWhenReady is called, because showSteps uses m_list
    // without a null check. The callback passes both positions on unchanged and checks the
    // connection first, since the steps holder may not be resolved yet.
    m_list = new ReorderableListSimple(
        [this](int from, int to) {
            if (isConnected())
                m_holders.steps->add(SettingStepReorderEvent {from, to});
        },
        70, ReorderableListSimpleSide::Right, this);
    setBody(m_list);
    connectWhenReady();
}

SettingsStepsScreen::~SettingsStepsScreen() = default;

bool SettingsStepsScreen::connectHolders()
{
    if (!m_holders.resolve(this))
        return false;
    // Connected before the first event is added, so the state change that answers it is not
    // missed.
    connect(m_holders.steps.get(), &StateHolder::changed, this, &SettingsStepsScreen::onStepsState);
    m_holders.steps->add(SettingStepListInitEvent {});
    return true;
}

void SettingsStepsScreen::offerTour()
{
    // The targets are collected after a pause, when the screen may already be gone, hence the
    // guarded pointer.
    QPointer<SettingsStepsScreen> self(this);
    CatalogueTour::offer(this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialStepsShown, [self] {
        QList<TourTarget> targets;
        // Only over stages that have arrived; otherwise again at the next opening.
        if (!self || !self->m_steps || self->m_steps->isEmpty())
            return targets;
        const auto loc = self->l10n();
        targets << TourTarget {QStringLiteral("AddButton"), self->addButton(), loc->tutorial_steps_create_and_link()};
        // The handle and the menu button are added when they exist, so the tour can be shorter
        // than three targets.
        if (QWidget* handle = self->m_list->firstHandle())
            targets << TourTarget {QStringLiteral("DragHandle"), handle, loc->tutorial_steps_reorder()};
        if (self->m_firstMenu)
            targets << TourTarget {
                QStringLiteral("MenuButton"), self->m_firstMenu, loc->tutorial_steps_edit_or_delete()};
        return targets;
    });
}

void SettingsStepsScreen::reload()
{
    m_holders.steps->add(SettingStepListInitEvent {});
}

void SettingsStepsScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->setting_steps());
    addButton()->setText(loc->add());
    showSteps();
}

// An error leaves the last received stages in place, and states other than a list or an error are
// ignored.
void SettingsStepsScreen::onStepsState()
{
    const SettingStepState& state = m_holders.steps->state();
    if (const auto* list = std::get_if<SettingStepListInitState>(&state)) {
        m_steps = list->steps;
        showSteps();
    } else if (const auto* error = std::get_if<SettingStepErrorState>(&state)) {
        showError(error->message);
    }
}

QStringList SettingsStepsScreen::rowTitles() const
{
    QStringList titles;
    if (m_steps)
        for (const SettingStepEntity& step : *m_steps)
            titles << step.title.value_or(QString());
    return titles;
}

void SettingsStepsScreen::showSteps()
{
    showLoaded(m_steps.has_value());
    // Cleared before the rows are replaced, so that the tour cannot be given a button from the
    // previous set. It stays null when the list is empty.
    m_firstMenu = nullptr;
    if (!m_steps)
        return;
    QList<QWidget*> rows;
    for (int i = 0; i < m_steps->size(); ++i) {
        QToolButton* menuButton = nullptr;
        // makeRow hands back the row's menu button through the last argument; the one from row 0
        // is kept for the tour. The row's actions capture the index, so they are valid for this
        // build of the list, and a new list brings new rows.
        rows << makeRow(
            QStringLiteral("stepCard"), (*m_steps)[i].title.value_or(QString()), [this, i] { editStep(i); },
            [this, i] { deleteStep(i); }, &menuButton);
        if (i == 0)
            m_firstMenu = menuButton;
    }
    m_list->setChildren(rows);
}

// Passes the whole stage as the route argument, so the form opens with all its fields and not just
// the name.
void SettingsStepsScreen::editStep(int index)
{
    if (!m_steps || index < 0 || index >= m_steps->size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsStepsEdit), QVariant::fromValue((*m_steps)[index]));
}

void SettingsStepsScreen::deleteStep(int index)
{
    if (!m_steps || index < 0 || index >= m_steps->size() || !isConnected())
        return;
    // Copied before the question opens, because a new state may replace m_steps while it waits.
    // Both requests below then refer to the stage the user was asked about.
    const SettingStepEntity step = (*m_steps)[index];
    const auto loc = l10n();
    if (MessageBox::question(this, loc->step_delete_title(), loc->yes(), loc->cancel(), loc->step_delete_message())
        != MessageBox::Answer::Confirm)
        return;
    // The server's notice is queued at once, as the local delete starts.
    m_holders.steps->add(SettingStepDeleteEvent {step.id.value_or(0)});
    // The local delete identifies the stage by id, while this request identifies it by uuid.
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingStepDelete),
        {{QString::fromLatin1(SyncEvents::uuidKey), step.uuid.value_or(QString())}}});
}

SettingsStepsEditScreen::SettingsStepsEditScreen(
    std::optional<SettingStepEntity> step, CatalogueScreenHolders holders, QWidget* parent)
    : NameFormPage(step ? step->title.value_or(QString()) : QString(), parent)
    , m_holders(std::move(holders))
{
    if (step) {
        m_step = *step;
    } else {
        // A new stage starts with explicit zero and empty values, so these fields are set rather
        // than absent when it is saved.
        m_step.sort = 0;
        m_step.title = QString();
        m_step.workSum = 0.0;
        m_step.uuid = QString();
    }
}

SettingsStepsEditScreen::~SettingsStepsEditScreen() = default;

NameFormPage::Texts SettingsStepsEditScreen::texts() const
{
    const auto loc = l10n();
    return {loc->add_step(), loc->step_name(), loc->step_name_empty()};
}

// Returns false before changing anything when the holders cannot be resolved. Otherwise the new
// name is put into the kept entity, and the whole entity is sent.
bool SettingsStepsEditScreen::store(const QString& name)
{
    if (!m_holders.resolve(this))
        return false;
    m_step.title = name;
    m_holders.steps->add(SettingStepEditSaveEvent {m_step});
    return true;
}
