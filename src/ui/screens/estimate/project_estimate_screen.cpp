// The estimate screen: its frame, the holder it follows and what it loads.
#include "ui/screens/estimate/project_estimate_screen.h"

#include "core/helpers/number_helper.h"
#include "ui/screens/estimate/estimate_parts.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/generators/estimate/estimate_generator.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/services/analytics_service.h"
#include "core/services/clock.h"
#include "domain/entities/work_price.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/svg_picture.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace EstimateParts;

// The two public constructors differ only in the executor flag they pass on, which selects the
// menu, the prices and the title.
ProjectEstimateScreen::ProjectEstimateScreen(const Arguments& arguments, QWidget* parent)
    : ProjectEstimateScreen(arguments, false, parent)
{
}

ProjectEstimateExecScreen::ProjectEstimateExecScreen(const Arguments& arguments, QWidget* parent)
    : ProjectEstimateScreen(arguments, true, parent)
{
}

// Builds the frame without any data: loading waits for the first show, when start looks up the
// scope and its holders.
ProjectEstimateScreen::ProjectEstimateScreen(const Arguments& arguments, bool isExec, QWidget* parent)
    : Page(parent)
    , m_isExec(isExec)
    , m_projectId(arguments.projectId)
    , m_viewType(arguments.type)
    , m_sendExcel(arguments.sendExcel)
    , m_sendWithMaterials(arguments.sendWithMaterials)
    // The money style of the interface language: quantities without a sign, amounts
    // with the currency sign where the language puts it, as every screen shows money.
    , m_format(NumberHelper::formatter())
    , m_money(NumberHelper::formatterCurrency())
    , m_autoOpen(arguments.autoOpenSend)
{
    m_bar = new AppBar(this);
    const PageFrame frame = makePageFrame(this, m_bar, QMargins(10, 8, 10, 8), 8);
    m_discount = new QToolButton(m_bar);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_discount->setAutoRaise(true);
    m_discount->setIcon(QIcon(SvgPicture::pixmap(kDiscountIcon, QSize(24, 24), devicePixelRatioF())));
    m_discount->setIconSize(QSize(24, 24));
    connect(m_discount, &QToolButton::clicked, this, &ProjectEstimateScreen::percentForm);
    m_bar->addAction(m_discount);
    m_menuButton = m_bar->addMenuButton();
    m_menu = m_menuButton->menu();

    // A second bar for the time lines are selected. It sits next to the main bar in the frame's
    // layout and starts hidden.
    m_selectionBar = new AppBar(this);
    auto* close = new QToolButton(m_selectionBar);
    close->setObjectName(QStringLiteral("selectionClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 18px; }").arg(currentTheme(this).onPrimary.name()));
    connect(close, &QToolButton::clicked, this, &ProjectEstimateScreen::clearSelection);
    m_selectionBar->setLeading(close);
    m_selectionMenuButton = makeMenuButton(m_selectionBar, QStringLiteral("selectionMenu"));
    m_selectionMenuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; } "
                                                        "QToolButton::menu-indicator { image: none; }")
                                             .arg(currentTheme(this).onPrimary.name()));
    m_selectionMenu = new QMenu(m_selectionMenuButton);
    m_selectionMenuButton->setMenu(m_selectionMenu);
    m_selectionBar->addAction(m_selectionMenuButton);
    m_selectionBar->hide();
    frame.layout->insertWidget(1, m_selectionBar);

    m_stack = frame.stack;
    m_loader = frame.loader;
    m_errorView = new ErrorView(m_stack);
    connect(m_errorView->backButton(), &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pop();
    });
    // The error view joins the frame's own pages in one stack, so the loader, the error and the
    // content replace each other.
    m_stack->insertWidget(1, m_errorView);
    m_content = frame.body.content;
    m_column = frame.body.column;

    // Only a press of this button is logged as an export; the automatic opening in onInited calls
    // openSend without logging.
    m_send = new MyFloatButton(QString(), [this] {
        if (AppScope* scope = AppScope::of(this))
            scope->container().analytics().logEstimateExport(m_projectId);
        openSend();
    });
    m_send->setObjectName(QStringLiteral("sendEstimate"));
    setFloatingButton(m_send);
    // There is nothing to send before an estimate has loaded.
    m_send->hide();
}

void ProjectEstimateScreen::retranslate()
{
    const auto loc = l10n();
    // The formatters follow the interface language, so they are fetched again before render writes
    // any amounts with them.
    m_format = NumberHelper::formatter();
    m_money = NumberHelper::formatterCurrency();
    m_bar->setTitle(m_isExec ? loc->estimate_exec() : loc->estimate());
    m_send->setText(loc->estimate_send());
    m_errorView->setTitle(loc->calc_error());
    m_errorView->setBackText(loc->back());

    // Clearing deletes the actions the menu owns together with their connections, so repeated
    // language changes do not pile up entries.
    m_menu->clear();
    QList<std::pair<QString, QString>> entries;
    if (m_isExec) {
        entries << std::pair {QStringLiteral("report"), loc->reports_exec()};
    } else {
        entries << std::pair {QStringLiteral("estimate_exec"), loc->estimate_exec()}
                << std::pair {QStringLiteral("report"), loc->reports()}
                << std::pair {QStringLiteral("account"), loc->accounts()}
                << std::pair {QStringLiteral("additional_work"), loc->estimate_menu_extra_work()}
                << std::pair {QStringLiteral("refresh_prices"), loc->refresh_prices()};
    }
    for (const auto& [value, text] : entries) {
        QAction* action = m_menu->addAction(text);
        action->setData(value);
        // The choice is handled on the next pass of the event loop, after the menu has finished
        // with the click, so a page or dialog is not opened from inside the menu's own signal. The
        // value is captured by name because a structured binding cannot be captured directly
        // before C++20.
        connect(action, &QAction::triggered, this,
            [this, value = value] { QTimer::singleShot(0, this, [this, value] { chooseMainMenu(value); }); });
    }
    render();
}

std::shared_ptr<EstimateBloc> ProjectEstimateScreen::bloc() const
{
    return m_bloc;
}

// Derived from the visible page of the stack, so there is no separate flag to keep in step.
bool ProjectEstimateScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

QString ProjectEstimateScreen::money(double value) const
{
    return m_money.format(value);
}

// The price depends on the project and on the executor flag, so before a project is loaded it is 0
// and not a guess.
double ProjectEstimateScreen::workPrice(const WorkEntity& work) const
{
    if (!m_project)
        return 0.0;
    return getWorkPrice(work, *m_project, m_isExec);
}

double ProjectEstimateScreen::groupPrice(const WorkGroupEntity& group) const
{
    return m_project ? EstimateGenerator::workGroupPrice(group, *m_project, m_isExec) : 0.0;
}

// Sums unit price times quantity over all works, not just selected ones. Works priced 100 with
// count 2 and 50 with count 3 give 350; a work without a count adds nothing.
double ProjectEstimateScreen::getProjectWorkSum() const
{
    double sum = 0.0;
    for (const WorkEntity& work : m_works)
        sum += workPrice(work) * work.count.value_or(0.0);
    return sum;
}

void ProjectEstimateScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_started) {
        m_started = true;
        start();
    }
}

// Runs once, from the first show. Without a scope the holders stay unset, and load then does
// nothing.
void ProjectEstimateScreen::start()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<EstimateBloc>();
    m_lists = scope->holder<EstimateDocumentLists>();
    // Connected before load is called, so the states it brings about are not missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectEstimateScreen::onState);
    // A load announces its first state only when the holder is not in it already.
    m_afterInitState = std::holds_alternative<EstimateInitState>(m_bloc->state());
    // Reports and reworks arrive by signals of their own, apart from the estimate state, and each
    // signal replaces the whole list.
    connect(m_lists.get(), &EstimateDocumentLists::reportList, this,
        [this](const QList<ReportEntity>& reports) { m_reports = reports; });
    connect(m_lists.get(), &EstimateDocumentLists::reworkList, this,
        [this](const QList<ReworkEntity>& reworks) { m_reworks = reworks; });
    // Until the load delivers a project, the price methods return 0.
    m_project.reset();
    load();
    scope->container().analytics().logScreenView(QStringLiteral("estimate"));
}

// Another page may have changed the estimate in the meantime, so it is read again. Before the
// first show this does nothing, as start does the first load.
void ProjectEstimateScreen::visibleAgain()
{
    if (m_started)
        load();
}

void ProjectEstimateScreen::load()
{
    if (m_bloc)
        m_bloc->add(EstimateInitEvent {m_projectId});
}

void ProjectEstimateScreen::onState()
{
    // A copy, so the pointers taken from it below stay valid even if a handler makes the holder
    // move on to another state.
    const EstimateState state = m_bloc->state();
    // The old flag is read before it is overwritten, because it describes the previous state. Init
    // followed by Inited is a load's result and is taken; Inited after any other state is passed
    // over.
    const bool afterInit = m_afterInitState;
    m_afterInitState = std::holds_alternative<EstimateInitState>(state);
    if (const auto* inited = std::get_if<EstimateInitedState>(&state)) {
        // Only a load's result is taken; the one after a project save carries
        // the objects already shown.
        if (afterInit && inited->project && inited->project->id == m_projectId)
            onInited();
    } else if (const auto* error = std::get_if<EstimateInitErrorState>(&state)) {
        // On a failed first load render runs with no project set, so it has to work from the error
        // alone.
        m_initError = error->message;
        render();
    } else if (const auto* edit = std::get_if<EstimateWorkEditInitState>(&state)) {
        // The holder is shared, so another estimate screen may have asked for this edit. Only the
        // screen that set the flag opens the dialog, and clearing it first keeps a repeated state
        // from opening a second one.
        if (!m_awaitingEdit)
            return;
        m_awaitingEdit = false;
        if (Navigator* nav = navigator())
            nav->push(nav->makePage<WorkDialog>(edit->room, edit->applicability, edit->work));
    } else if (std::holds_alternative<EstimateWorkDeleteState>(state)) {
        // Same rule as for editing: only the screen that asked for the deletion reacts.
        if (!m_awaitingDelete)
            return;
        m_awaitingDelete = false;
        // A list the holder does not have leaves the one on screen unchanged.
        if (m_bloc->works())
            m_works = *m_bloc->works();
        if (m_bloc->rooms())
            m_rooms = *m_bloc->rooms();
        render();
        // Removing a work changes the project's totals, so the project holder is asked to work
        // them out again.
        if (AppScope* scope = AppScope::of(this))
            scope->holder<ProjectBloc>()->add(ProjectRecalculateEvent {m_projectId});
    } else if (std::holds_alternative<EstimateUpdatePricesState>(state)) {
        onPricesUpdated();
    } else if (std::holds_alternative<EstimateReportGenerated>(state)) {
        onGenerated(Pending::Report);
    } else if (std::holds_alternative<EstimateReworkGenerated>(state)) {
        onGenerated(Pending::Rework);
    } else if (std::holds_alternative<EstimateAccountGenerated>(state)) {
        onGenerated(Pending::Account);
    }
}

// Replaces everything shown with the loaded data. It reads the holder's current state without a
// null check, so it may be called only while that state is EstimateInitedState, as onState makes
// sure.
void ProjectEstimateScreen::onInited()
{
    const auto* inited = std::get_if<EstimateInitedState>(&m_bloc->state());
    // A successful load clears the message left by an earlier failure.
    m_initError.reset();
    m_project = inited->project;
    const ProjectEntity& p = *m_project;
    // The modifiers are kept as text, the form in which PercentForm takes and returns them; a
    // missing one becomes 0.
    m_percentText = QString::number(p.percent.value_or(0));
    m_percentExecText = QString::number(p.percentExec.value_or(0));
    m_boostText = QString::number(p.boostCoefficient.value_or(0));
    m_percentMaterialText = QString::number(p.percentMaterial.value_or(0));
    // A list missing from the state becomes an empty one, so no lines of an earlier load remain.
    m_rooms = inited->rooms ? *inited->rooms : QList<RoomEntity>();
    m_steps = inited->steps ? *inited->steps : QList<SettingStepEntity>();
    m_works = inited->works ? *inited->works : QList<WorkEntity>();
    m_materialGroups = groupMaterialsFunction(inited->materials ? *inited->materials : QList<MaterialEntity>());
    // Material is counted in whole units, rounded up after grouping. A group priced 10 with count
    // 2.3 costs 30 and one priced 4 with count 5 costs 20, so materialSum is 50; with a workSum of
    // 200 the project comes to 250.
    double materialSum = 0.0;
    for (const MaterialGroupEntity& group : m_materialGroups)
        materialSum += group.price * Rounding::ceilWhole(group.count);
    m_project->materialCount = m_materialGroups.size();
    m_project->materialSum = materialSum;
    m_project->projectSum = materialSum + m_project->workSum;
    m_sections = inited->settingApplicabilities ? *inited->settingApplicabilities : QList<SettingApplicabilityEntity>();
    // New data: a selection of the lines shown before no longer applies.
    m_selectedWorks.clear();
    m_selectedGroups.clear();
    m_selectedMaterials.clear();
    render();
    if (m_autoOpen) {
        // Cleared before the page is opened, because coming back from it loads again and would
        // otherwise open it a second time.
        m_autoOpen = false;
        // Opened after the current state change has been handled. By then the user may have left,
        // so visibility and the project are checked again.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_project)
                openSend(m_sendExcel ? QStringLiteral("excel") : QStringLiteral("pdf"), m_sendWithMaterials);
        });
    }
}

// Takes over refreshed material prices and sends the new room and project sums to the holder.
// Every client screen that is open reacts, with no flag for who asked.
void ProjectEstimateScreen::onPricesUpdated()
{
    // The executor's estimate shows no materials: the client's screen stores them.
    if (m_isExec)
        return;
    const auto* updated = std::get_if<EstimateUpdatePricesState>(&m_bloc->state());
    // Copied out of the state before the events below are added, since handling them may replace
    // that state.
    const QList<MaterialEntity> materials = updated->materials ? *updated->materials : QList<MaterialEntity>();
    m_materialGroups = groupMaterialsFunction(materials);
    // The groups have just been rebuilt, so a selection made among the old ones no longer applies.
    // Selected works are kept.
    m_selectedMaterials.clear();
    if (m_project) {
        double sum = 0.0;
        for (const MaterialGroupEntity& group : m_materialGroups)
            sum += group.sum;
        m_project->materialSum = sum;
    }
    // Taken by reference, so the new sum lands in m_rooms for render as well as in the event for
    // the holder. A room without materials gets the total of an empty list, which replaces its old
    // sum.
    for (RoomEntity& room : m_rooms) {
        QList<MaterialEntity> lines;
        for (const MaterialEntity& material : materials)
            if (material.room == room.id)
                lines << material;
        room.materialSum = MaterialEntity::totalCost(lines);
        m_bloc->add(EstimateUpdateRoomEvent {room});
    }
    // Sent after the rooms, with the project already carrying its new material sum.
    if (m_project)
        m_bloc->add(EstimateUpdateProjectEvent {*m_project});
    render();
}
