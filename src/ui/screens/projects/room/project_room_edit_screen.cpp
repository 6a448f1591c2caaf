/*
 * Runs the room editor page around a RoomEditBloc taken from the app scope. The first show
 * subscribes to that holder and posts the load event, and from then on onState turns the holder's
 * states into what the user sees: the tabs, a message, or the closing of the page. Save, discard
 * and recalculate only post events, so their outcome also comes back through onState. The tab
 * widgets work on the same holder, which is why one can be dropped when the user leaves its tab.
 * m_room gates the building of tabs, and m_closing stops state handling once leaving has begun.
 */
#include "ui/screens/projects/room/project_room_edit_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/room_data_widget.h"
#include "ui/screens/projects/room/room_materials_widget.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ProjectRoomEditScreen::ProjectRoomEditScreen(
    std::optional<qint64> projectId, std::optional<qint64> roomId, QVariant initialSketch, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
    , m_roomId(roomId)
    , m_initialSketch(std::move(initialSketch))
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    m_calculator = new QToolButton(m_bar);
    m_calculator->setObjectName(QStringLiteral("calculator"));
    m_calculator->setIcon(QIcon(SvgPicture::pixmap(
        QStringLiteral("assets/images/icons/white/calculator.svg"), QSize(22, 22), devicePixelRatioF())));
    m_calculator->setAutoRaise(true);
    connect(m_calculator, &QToolButton::clicked, this, [this] {
        if (AppScope* scope = AppScope::of(this))
            scope->calculator().showStandaloneCalculator(this);
    });
    m_bar->addAction(m_calculator);
    m_menu = m_bar->addMenuButton();
    QMenu* menu = m_menu->menu();
    QAction* recalc = menu->addAction(QString());
    recalc->setData(QStringLiteral("recalculate"));
    connect(recalc, &QAction::triggered, this, &ProjectRoomEditScreen::recalculate);
    m_save = m_bar->addTextAction();
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &ProjectRoomEditScreen::save);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("roomTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDocumentMode(true);
    // The count and order must match the Tab enum, because the tab index is used as a Tab value in
    // retranslate and showTab. The texts stay empty until retranslate.
    for (int i = 0; i < 3; ++i)
        m_tabs->addTab(QString());
    // The tabs stand over the tab's readable column.
    layout->addWidget(holdAtReadableWidth(m_tabs, this));
    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_stack);
    // The first widget put into a QStackedWidget becomes its current one, so the loader shows
    // until onState switches to the tab host.
    m_stack->addWidget(m_loader);
    m_tabHost = new QWidget(m_stack);
    auto* host = new QVBoxLayout(m_tabHost);
    host->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_tabHost);
    layout->addWidget(m_stack, 1);
    // Connected after the tabs exist, since adding the first one already moves the current index
    // from -1 to 0. A switch made before the room has come only moves the index: showTab returns
    // early, and onState later builds whichever tab is current by then.
    connect(m_tabs, &QTabBar::currentChanged, this, &ProjectRoomEditScreen::showTab);

    // A back action (the bar's button, Esc, the mouse's back button) asks as every
    // form does while the holder has edits not saved: yes saves (the page closes on
    // the saved state), no undoes what was stored on the way (the page closes on the
    // undone state), cancel stays. The edits live in the holder, not in fields.
    m_changes.watch({},
        [this] { return QStringList {m_bloc && m_bloc->hasUnsavedEdits() ? QStringLiteral("edited") : QString()}; });
    // m_bloc is still null at this point, so the watched value is an empty string; it turns into
    // "edited" once the holder reports unsaved edits.
    m_changes.markFilled();
    askToSaveOnLeave(
        &m_changes, [this] { save(); }, [this] { discard(); });
}

ProjectRoomEditScreen::~ProjectRoomEditScreen() = default;

void ProjectRoomEditScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(title());
    m_calculator->setToolTip(loc->calculator());
    // The action is found by its position, so another one added to the menu ahead of it would
    // receive this text instead.
    m_menu->menu()->actions().first()->setText(QStringLiteral("⟳  ") + loc->recalculate());
    m_save->setText(loc->save());
    m_tabs->setTabText(DataTab, loc->common_data());
    m_tabs->setTabText(WorksTab, loc->work_types());
    m_tabs->setTabText(MaterialsTab, loc->text_materials());
}

// Without a room the "add room" text stands in, also while an existing room is still loading. A
// room that has no title gives an empty string.
QString ProjectRoomEditScreen::title() const
{
    return m_room ? m_room->title.value_or(QString()) : l10n()->room_add();
}

QWidget* ProjectRoomEditScreen::tabContent() const
{
    return m_tabContent.data();
}

// The loader is left when a room first arrives, and nothing here switches back to it.
bool ProjectRoomEditScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

int ProjectRoomEditScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

// Works through the tab bar, so showTab runs from currentChanged. Asking for the tab already in
// view emits nothing, and its widget and fields stay.
void ProjectRoomEditScreen::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void ProjectRoomEditScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page gets a show event each time it becomes visible again, for instance when a page above
    // it is popped. The flag keeps the load, the connection and the analytics to the first time.
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    // Leaving waits for the next turn of the event loop, because the page is still in the middle
    // of being shown. By then another page may be on top, so the pop happens only if this one is
    // current. m_bloc stays null on this path.
    if (!m_projectId || !scope) {
        // Nothing to edit a room of: say so and leave.
        QTimer::singleShot(0, this, [this] {
            SnackBar::show(window(), l10n()->project_add_hint(), SnackBar::kLongMs);
            if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
                nav->pop();
        });
        return;
    }
    m_bloc = scope->holder<RoomEditBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectRoomEditScreen::onState);
    // A refresh state that is current already would not be announced again: the
    // init state that follows the load then brings the room.
    m_initProbe = std::holds_alternative<RoomEditRefreshState>(m_bloc->state());
    // Posted after the connection above, so a state announced during the call is not missed.
    m_bloc->add(RoomEditInitEvent {*m_projectId, m_roomId});
    if (m_initProbe)
        m_bloc->add(RoomInitEvent {});
    // With this page as the timer's context, the call is dropped if the page is destroyed first.
    // m_projectId can be read without a check, since the branch above returned when it was empty.
    QTimer::singleShot(0, this, [this] {
        AppScope* s = AppScope::of(this);
        if (!s)
            return;
        AnalyticsService& analytics = s->container().analytics();
        analytics.logScreenView(QStringLiteral("room_edit"));
        if (m_roomId)
            analytics.logRoomView(*m_projectId, *m_roomId);
        else
            analytics.logRoomCreate(*m_projectId);
    });
}

void ProjectRoomEditScreen::showTab(int tab)
{
    if (!m_room)
        return;
    // The tab in view is made anew and the one left is dropped with its fields.
    m_tabs->setFocus();
    if (m_tabContent) {
        // The old widget is hidden at once so that it takes no space in the layout beside the new
        // one. Its deletion is deferred because the switch may have started in one of its own
        // handlers, which must be able to finish.
        m_tabContent->hide();
        m_tabContent->deleteLater();
    }
    QWidget* content = nullptr;
    switch (tab) {
    case DataTab: {
        auto* data = new RoomDataWidget(m_bloc, m_tabHost);
        // The sketch goes to the same route and under the same argument key that onState uses for
        // the initial sketch.
        connect(data, &RoomDataWidget::sketchRecognised, this, [this](const QVariant& sketch) {
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::roomEditComplex2),
                    QVariantMap {{QStringLiteral("initialSketch"), sketch}});
        });
        content = data;
        break;
    }
    case WorksTab:
        content = new RoomWorksWidget(m_bloc, m_tabHost);
        break;
    // Also catches an index outside the enum, such as -1, so content is never null when it is
    // added to the layout.
    default:
        content = new RoomMaterialsWidget(m_bloc, m_tabHost);
        break;
    }
    m_tabContent = content;
    m_tabHost->layout()->addWidget(content);
}

void ProjectRoomEditScreen::onState()
{
    // Popping pages can take a while to settle and the holder may announce more states meanwhile;
    // a second saved state would otherwise post its events and pop again.
    if (m_closing)
        return;
    // Kept as a local copy so the pointers taken from it below remain valid even if a handler
    // moves the holder to another state.
    const RoomEditState state = m_bloc->state();
    const RoomEditRefreshState* refresh = std::get_if<RoomEditRefreshState>(&state);
    RoomEditRefreshState probed;
    // An init state counts as a refresh only while the probe is on. It is copied into probed,
    // which is declared outside this block because refresh points to it further down.
    if (const auto* init = std::get_if<RoomInitState>(&state); init && m_initProbe) {
        probed.room = init->room;
        refresh = &probed;
    }
    if (refresh) {
        m_initProbe = false;
        // Worked out before m_room is replaced. If a refresh without a room comes in between, the
        // next room counts as first again and the tab is rebuilt.
        const bool first = !m_room && refresh->room;
        m_room = refresh->room;
        m_bar->setTitle(title());
        if (!m_room)
            return;
        // Later refreshes update the title but do not rebuild the tab, so its fields are not
        // thrown away while the user types.
        if (first) {
            m_stack->setCurrentWidget(m_tabHost);
            showTab(m_tabs->currentIndex());
        }
        // Refreshes come repeatedly, but the sketch page opens once. The flag is set before the
        // push so that a refresh arriving during it cannot open a second one.
        if (m_initialSketch.isValid() && !m_sketchOpened) {
            m_sketchOpened = true;
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::roomEditComplex2),
                    QVariantMap {{QStringLiteral("initialSketch"), m_initialSketch}});
        }
    } else if (const auto* refused = std::get_if<RoomEditValidationErrorState>(&state)) {
        setCurrentTab(DataTab);
        // A size at fault is named; nothing was stored.
        const QString text = refused->size ? RoomNumbers::sizeProblemText(
                                 *l10n(), refused->size->size, refused->size->problem, RoomNumbers::lengthUnit(this))
                                           : l10n()->room_name_empty();
        SnackBar::show(this, text, SnackBar::kLongMs);
    } else if (const auto* error = std::get_if<RoomEditSaveErrorState>(&state)) {
        // Nothing was stored: the editor stays open with the user's changes.
        Q_UNUSED(error);
        SnackBar::showError(this, l10n()->calc_error(), SnackBar::kLongMs);
    } else if (std::holds_alternative<RoomEditSaveState>(state)) {
        // These events go out before the page closes, while the scope can still be reached from
        // it.
        if (AppScope* scope = AppScope::of(this); scope && m_projectId) {
            scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncProject),
                {{QString::fromLatin1(SyncEvents::projectIdKey), *m_projectId}}});
            scope->holder<ProjectBloc>()->add(ProjectRecalculateEvent {*m_projectId});
            scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsInitEvent {*m_projectId});
        }
        closeScreen();
    } else if (std::holds_alternative<RoomDoNotSaveState>(state)) {
        // Undoing posts nothing to the sync engine, the project or the room list.
        closeScreen();
    }
}

void ProjectRoomEditScreen::recalculate()
{
    // m_bloc is null before the first show, and remains so without a project or scope; the request
    // is then ignored.
    if (m_bloc)
        m_bloc->add(RoomEditCalculateEvent {});
}

void ProjectRoomEditScreen::save()
{
    if (m_bloc)
        m_bloc->add(RoomEditSaveEvent {});
}

void ProjectRoomEditScreen::discard()
{
    if (m_bloc)
        m_bloc->add(RoomDoNotSaveEvent {});
}

void ProjectRoomEditScreen::closeScreen()
{
    // Set before the first pop, so states announced while pages are closing are ignored.
    m_closing = true;
    Navigator* nav = navigator();
    if (!nav)
        return;
    // Close pages opened over the editor first, then the editor itself.
    while (nav->currentPage() && nav->currentPage() != this && nav->pages().contains(this))
        nav->pop();
    // With the stack rooms, editor, sketch, the loop pops the sketch and this pops the editor. If
    // the editor is not in the stack, neither pops anything.
    if (nav->currentPage() == this)
        nav->pop();
}
