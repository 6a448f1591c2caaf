/*
 * Builds the five-step project wizard and moves the user through it. The step lives in the
 * WizardCubit's state: buttons ask the cubit to move, its changed signal brings onState, and
 * onState redraws the indicator, texts, page and buttons from that state. The constructor lays out
 * the frame, while the pages are made in start, once there is a cubit. Both finish buttons run
 * finalizeAndNavigate, which waits for the commit, notifies the project blocs and replaces the
 * route stack.
 */
#include "ui/screens/onboarding/wizard_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "core/services/room_shape_editor.h"
#include "cubit/wizard/wizard_cubit.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/onboarding/steps/holes_step.h"
#include "ui/screens/onboarding/steps/measures_step.h"
#include "ui/screens/onboarding/steps/room_type_step.h"
#include "ui/screens/onboarding/steps/summary_step.h"
#include "ui/screens/onboarding/steps/works_step.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the number of indicator bars and the upper clamp of the step. The literal 4 in onState and
// goNext is the last index, kSteps - 1, and start adds one page per step, so these have to change
// together.
constexpr int kSteps = 5;

struct StepTexts {
    QString title;
    QString subtitle;
};

// Step 4 has no case of its own and takes the summary texts through default, as any number outside
// 0 to 3 would.
StepTexts stepTexts(const AppLocalizations& loc, int step)
{
    switch (step) {
    case 0:
        return {loc.wizard_step_room_title(), loc.wizard_step_room_subtitle()};
    case 1:
        return {loc.wizard_step_measures_title(), loc.wizard_step_measures_subtitle()};
    case 2:
        return {loc.wizard_step_openings_title(), loc.wizard_step_openings_subtitle()};
    case 3:
        return {loc.wizard_step_works_title(), loc.wizard_step_works_subtitle()};
    default:
        return {loc.wizard_step_summary_title(), loc.wizard_step_summary_subtitle()};
    }
}

} // namespace

// Buttons are created with empty texts, which retranslate fills in. With a cubit passed in, the
// pages are built right here; otherwise showEvent does it later.
ProjectWizardScreen::ProjectWizardScreen(bool onboarding, std::shared_ptr<WizardCubit> cubit, QWidget* parent)
    : Page(parent)
    , m_onboarding(onboarding)
    , m_cubit(std::move(cubit))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    m_leading = new QToolButton(m_bar);
    m_leading->setAutoRaise(true);
    m_leading->setObjectName(QStringLiteral("wizardLeading"));
    m_bar->setLeading(m_leading);
    // The one leading button has two meanings, chosen at click time from the current step: back on
    // later steps, close on the first. On the first onboarding step it does nothing.
    connect(m_leading, &QToolButton::clicked, this, [this] {
        if (!m_cubit)
            return;
        if (m_cubit->state().step > 0)
            goBack();
        else if (!m_onboarding)
            closeAfterConfirm();
    });
    layout->addWidget(m_bar);

    // Below the bar the steps, their indicator and buttons keep a readable column.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* indicator = new QHBoxLayout();
    indicator->setContentsMargins(16, 8, 16, 4);
    indicator->setSpacing(4);
    for (int i = 0; i < kSteps; ++i) {
        auto* bar = new QFrame(this);
        bar->setFixedHeight(4);
        indicator->addWidget(bar, 1);
        m_indicator << bar;
    }
    column->addLayout(indicator);
    m_subtitle = WizardUi::hintLabel(QString(), this);
    m_subtitle->setContentsMargins(16, 4, 16, 4);
    column->addWidget(m_subtitle);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);

    auto* bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 8, 16, 12);
    m_saving = new QProgressBar(this);
    // An empty range of 0 to 0 makes Qt draw a busy bar without a percentage, as the progress of a
    // commit isn't measured.
    m_saving->setRange(0, 0);
    m_saving->setTextVisible(false);
    m_saving->setFixedHeight(6);
    bottom->addWidget(m_saving);
    m_stepButtons = new QWidget(this);
    auto* stepRow = new QHBoxLayout(m_stepButtons);
    stepRow->setContentsMargins(0, 0, 0, 0);
    m_back = WizardUi::outlinedButton(QString(), m_stepButtons, 50);
    m_next = WizardUi::raisedButton(QString(), m_stepButtons, 50);
    // Stretch 1 against 2 gives Next two thirds of the row. When onState hides Back on the first
    // step, Next takes the whole width.
    stepRow->addWidget(m_back, 1);
    stepRow->addWidget(m_next, 2);
    bottom->addWidget(m_stepButtons);
    m_finishButtons = new QWidget(this);
    auto* finishColumn = new QVBoxLayout(m_finishButtons);
    finishColumn->setContentsMargins(0, 0, 0, 0);
    m_fill = WizardUi::raisedButton(QString(), m_finishButtons, 50);
    m_done = WizardUi::outlinedButton(QString(), m_finishButtons, 46);
    finishColumn->addWidget(m_fill);
    finishColumn->addWidget(m_done);
    bottom->addWidget(m_finishButtons);
    column->addLayout(bottom);
    layout->addWidget(holdAtReadableWidth(body, this), 1);

    connect(m_next, &QPushButton::clicked, this, &ProjectWizardScreen::goNext);
    connect(m_back, &QPushButton::clicked, this, &ProjectWizardScreen::goBack);
    connect(m_fill, &QPushButton::clicked, this, [this] { commitAndOpenEdit(); });
    connect(m_done, &QPushButton::clicked, this, [this] { commitAndOpenDetail(); });

    if (m_cubit)
        start();
}

ProjectWizardScreen::~ProjectWizardScreen() = default;

// Works before a cubit exists too, since showStepTexts then falls back to the texts of step 0.
void ProjectWizardScreen::retranslate()
{
    const auto loc = l10n();
    m_back->setText(loc->back());
    m_next->setText(loc->button_next());
    m_fill->setText(loc->wizard_fill_site_details());
    m_done->setText(loc->done());
    showStepTexts();
}

void ProjectWizardScreen::showStepTexts()
{
    const int step = m_cubit ? std::clamp(m_cubit->state().step, 0, kSteps - 1) : 0;
    const StepTexts texts = stepTexts(*l10n(), step);
    m_bar->setTitle(texts.title);
    m_subtitle->setText(texts.subtitle);
}

// Looks for a cubit only while there is none. If no scope is found, m_cubit stays null and the
// next show tries again.
void ProjectWizardScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_cubit) {
        if (AppScope* scope = AppScope::of(this))
            m_cubit = scope->container().get<WizardCubit>();
        if (m_cubit)
            start();
    }
}

// Runs once; m_started guards against building the pages twice. Needs m_cubit to be set. The shape
// editor is optional: without a scope or a registration the measures step is handed a null
// pointer.
void ProjectWizardScreen::start()
{
    if (m_started)
        return;
    m_started = true;
    std::shared_ptr<RoomShapeEditor> shapeEditor;
    if (AppScope* scope = AppScope::of(this)) {
        if (scope->container().locator().isRegistered<RoomShapeEditor>())
            shapeEditor = scope->container().get<RoomShapeEditor>();
    }
    m_roomType = new WizardRoomTypeStep(m_cubit, m_pages);
    m_measures = new WizardMeasuresStep(m_cubit, shapeEditor, m_pages);
    m_holes = new WizardHolesStep(m_cubit, m_pages);
    m_works = new WizardWorksStep(m_cubit, m_pages);
    m_summary = new WizardSummaryStep(m_cubit, m_pages);
    // The order of this list is the step numbering, because slideTo uses the step as the page
    // index.
    for (QWidget* page : {static_cast<QWidget*>(m_roomType), static_cast<QWidget*>(m_measures),
             static_cast<QWidget*>(m_holes), static_cast<QWidget*>(m_works), static_cast<QWidget*>(m_summary)})
        m_pages->addWidget(page);
    // Connected before initialize so that no change it makes is missed. The direct onState call
    // draws the state as it stands, without waiting for a first signal.
    connect(m_cubit.get(), &StateHolder::changed, this, &ProjectWizardScreen::onState);
    onState();
    m_cubit->initialize();
}

// The old index must be read before the switch, as it decides the direction. With pages 360 wide,
// going from step 1 to 2 starts the new page at x = 360, and going from 2 to 1 starts it at x =
// -360; both end at 0. A hidden screen switches without animation.
void ProjectWizardScreen::slideTo(int step)
{
    const int from = m_pages->currentIndex();
    m_pages->setCurrentIndex(step);
    if (from < 0 || !isVisible())
        return;
    QWidget* page = m_pages->currentWidget();
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    slide->setStartValue(QPoint(step > from ? m_pages->width() : -m_pages->width(), 0));
    slide->setEndValue(QPoint(0, 0));
    // DeleteWhenStopped destroys the animation at its end, which clears this QPointer; isSliding
    // relies on that.
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ProjectWizardScreen::isSliding() const
{
    return !m_slide.isNull();
}

// Steps count from 0, so step 2 means three lit bars. Without a cubit the answer is 1.
int ProjectWizardScreen::litSteps() const
{
    return m_cubit ? m_cubit->state().step + 1 : 1;
}

// Called on every change of the cubit, not just a change of step, so everything here must bear
// being repeated.
void ProjectWizardScreen::onState()
{
    const WizardState& s = m_cubit->state();
    const int step = std::clamp(s.step, 0, kSteps - 1);
    showStepTexts();
    const Theme theme = currentTheme(this);
    for (int i = 0; i < kSteps; ++i)
        m_indicator[i]->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                          .arg(WizardUi::css(i <= step ? theme.primary : theme.divider)));
    // Skipped when the page is already shown, otherwise an edit within a step would replay the
    // slide.
    if (m_pages->currentIndex() != step)
        slideTo(step);

    const QColor iconColour = palette().color(QPalette::HighlightedText);
    if (step > 0) {
        m_leading->setIcon(backArrowIcon(iconColour));
        m_leading->setText(QString());
        m_leading->setVisible(true);
    } else if (!m_onboarding) {
        m_leading->setIcon(QIcon());
        m_leading->setText(QStringLiteral("✕"));
        m_leading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(WizardUi::css(iconColour)));
        m_leading->setVisible(true);
    } else {
        m_leading->setVisible(false);
    }

    // Just one of the three is visible at a time: the busy bar, the Back and Next row, or the
    // finish buttons on step 4. While saving, both button rows are gone, so a second commit can't
    // be clicked.
    m_saving->setVisible(s.isSaving);
    m_stepButtons->setVisible(!s.isSaving && step < 4);
    m_finishButtons->setVisible(!s.isSaving && step == 4);
    m_back->setVisible(step > 0);
}

// Only steps 1 and 3 have conditions. Sizes of 4 by 3 by 0 are refused because each must be above
// zero, unless the room is marked complex; the works step needs at least one pick. A refusal shows
// its reason in a snack bar.
bool ProjectWizardScreen::validateCurrentStep()
{
    const WizardState& s = m_cubit->state();
    if (s.step == 1 && !s.complex && !(s.length > 0.0 && s.width > 0.0 && s.height > 0.0)) {
        SnackBar::show(this, l10n()->wizard_sizes_missing(), SnackBar::kLongMs);
        return false;
    }
    if (s.step == 3 && s.totalPicksCount() <= 0) {
        SnackBar::show(this, l10n()->wizard_works_missing(), SnackBar::kLongMs);
        return false;
    }
    return true;
}

void ProjectWizardScreen::goNext()
{
    if (!m_cubit || !validateCurrentStep() || m_cubit->state().step >= 4)
        return;
    m_cubit->next();
}

void ProjectWizardScreen::goBack()
{
    if (m_cubit && m_cubit->state().step > 0)
        m_cubit->back();
}

// Gives the answer directly instead of as a task. Anything but Confirm counts as staying.
bool ProjectWizardScreen::confirmExit()
{
    const auto loc = l10n();
    return MessageBox::question(
               this, loc->wizard_exit_title(), loc->close(), loc->wizard_exit_continue(), loc->wizard_exit_text())
        == MessageBox::Answer::Confirm;
}

QCoro::Task<> ProjectWizardScreen::closeAfterConfirm()
{
    // The screen may be destroyed while the question is open, so self is checked before any member
    // is touched.
    QPointer<ProjectWizardScreen> self(this);
    const bool close = confirmExit();
    if (!self || !close)
        co_return;
    if (Navigator* nav = navigator())
        nav->pop();
}

// Treats a pop request as one step back where it can: on step 3 it moves to step 2 and refuses the
// pop. On step 0 onboarding refuses outright, and otherwise the user is asked.
QCoro::Task<bool> ProjectWizardScreen::willPop()
{
    if (!m_cubit)
        co_return !m_onboarding;
    if (m_cubit->state().step > 0) {
        goBack();
        co_return false;
    }
    if (m_onboarding)
        co_return false;
    const bool leave = confirmExit();
    co_return leave;
}

QCoro::Task<> ProjectWizardScreen::commitAndOpenDetail()
{
    return finalizeAndNavigate(false);
}

QCoro::Task<> ProjectWizardScreen::commitAndOpenEdit()
{
    return finalizeAndNavigate(true);
}

// Everything needed after the wait is fetched first. The local cubit pointer keeps the cubit alive
// during commit even if the screen goes away, and self and nav tell afterwards whether their
// objects still exist.
QCoro::Task<> ProjectWizardScreen::finalizeAndNavigate(bool openEdit)
{
    if (!m_cubit)
        co_return;
    QPointer<ProjectWizardScreen> self(this);
    std::shared_ptr<WizardCubit> cubit = m_cubit;
    QPointer<Navigator> nav(navigator());
    std::shared_ptr<ProjectsBloc> projects;
    std::shared_ptr<ProjectBloc> project;
    if (AppScope* scope = AppScope::of(this)) {
        projects = scope->holder<ProjectsBloc>();
        project = scope->holder<ProjectBloc>();
    }
    const std::optional<qint64> id = co_await cubit->commit();
    if (!self)
        co_return;
    // No id means the save failed; the wizard stays open with its state, and neither bloc is
    // notified.
    if (!id) {
        SnackBar::show(this, l10n()->wizard_save_failed(), SnackBar::kLongMs);
        co_return;
    }
    if (project)
        project->add(ProjectRecalculateEvent {*id});
    if (projects)
        projects->add(ProjectsRefreshEvent {});
    if (!nav)
        co_return;
    // Clears the whole stack, this screen's route included, so from here on only locals are used.
    // The list goes in first so that leaving the project's page returns to it.
    nav->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::projects), Navigator::removeAll());
    if (openEdit) {
        // The two routes take different arguments: the form expects a map with "id", the detail
        // page the bare qint64.
        QVariantMap arguments;
        arguments.insert(QStringLiteral("id"), *id);
        nav->pushNamed(QString::fromLatin1(Routes::projectsEdit), arguments);
    } else {
        nav->pushNamed(QString::fromLatin1(Routes::projectsDetail), QVariant::fromValue<qint64>(*id));
    }
}
