/*
 * Queries the projects by search text and status filter and shows them as cards, with a button for
 * adding one. Control runs in a circle: search() sends an event to the ProjectsBloc holder, the
 * holder's changed signal calls render(), and render() picks the loader, an error text, the banner
 * with the empty text, or the banner with cards. Cards are built in batches by appendCards() and
 * reused by later lists, which needs m_cards, m_shownCards, m_listed and the item order of m_list
 * to stay in step. The first show event makes the connections, sends the first search and then
 * considers the tour.
 */
#include "ui/screens/projects/projects_screen.h"
#include "ui/screens/projects/projects_parts.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "bloc/sync/bloc/sync_state.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/ai_log.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProjectsParts;

// ---- ProjectCard ------------------------------------------------------------

// ---- WizardBanner -----------------------------------------------------------

// ---- ProjectsScreen ---------------------------------------------------------

void ProjectsScreen::resetFirstStart()
{
    // The next screen to start will again request the settings sync and the user refresh in
    // startOnce().
    g_startedThisRun = false;
}

// Builds the widgets without their texts: the add button, the sync entry and the search
// placeholder stay blank until retranslate() fills them.
ProjectsScreen::ProjectsScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    guardAgainstStrayBack();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::projects));
    addBarActions();
    layout->addWidget(buildSearch());

    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_body);
    // The loader takes index 0 of the stack and the scroll area index 1; render() switches to the
    // list by that number, so keep the order.
    m_body->addWidget(m_loader);
    auto* scroll = makeScrollArea(m_body);
    // Loads the next batch before the end is reached: with a maximum of 2000, any value from 1601
    // on appends cards. Appending raises the maximum, so the condition normally turns false again
    // until the user scrolls further.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, scroll](int value) {
        if (value > scroll->verticalScrollBar()->maximum() - 400)
            appendCards();
    });
    m_listContent = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listContent);
    m_list->setContentsMargins(0, 0, 0, 80);
    m_list->setSpacing(0);
    scroll->setWidget(m_listContent);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    // The add button, and beside it the assistant's microphone when the assistant exists.
    auto* floating = new QWidget(this);
    auto* floatingRow = new QHBoxLayout(floating);
    floatingRow->setContentsMargins(0, 0, 0, 0);
    floatingRow->setSpacing(4);
    m_add = new MyFloatButton(QString(), [this] { addProject(); });
    m_add->setObjectName(QStringLiteral("addProject"));
    floatingRow->addWidget(m_add, 1, Qt::AlignVCenter);
    setFloatingButton(floating);
    AiMicButton::offerOn(this, floatingRow, 1, AiMode::estimate, std::nullopt, {});
}

// The filter and the menu of the bar.
void ProjectsScreen::addBarActions()
{
    const QColor onBar = m_bar->palette().color(QPalette::HighlightedText);
    m_filter = new QToolButton(m_bar);
    m_filter->setObjectName(QStringLiteral("filterButton"));
    m_filter->setAutoRaise(true);
    m_filter->setIcon(lineIcon(QStringLiteral("filter"), onBar));
    m_filter->setIconSize(QSize(24, 24));
    connect(m_filter, &QToolButton::clicked, this, &ProjectsScreen::openFilter);
    m_bar->addAction(m_filter);
    m_mainMenu = new QToolButton(m_bar);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    m_mainMenu->setAutoRaise(true);
    m_mainMenu->setPopupMode(QToolButton::InstantPopup);
    m_mainMenu->setIcon(lineIcon(QStringLiteral("more"), onBar));
    m_mainMenu->setIconSize(QSize(24, 24));
    m_mainMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_mainMenu);
    QAction* syncAction = menu->addAction(lineIcon(QStringLiteral("sync"), currentTheme(this).bodyText), QString());
    syncAction->setData(QStringLiteral("projects_sync"));
    // Queued, so the sheet opens from the event loop after the menu has finished handling the
    // click. openSyncSheet() returns only when the sheet closes and would otherwise hold up the
    // menu's own signal.
    connect(syncAction, &QAction::triggered, this, &ProjectsScreen::openSyncSheet, Qt::QueuedConnection);
    m_mainMenu->setMenu(menu);
    m_bar->addAction(m_mainMenu);
}

// The search field under the bar.
QWidget* ProjectsScreen::buildSearch()
{
    const Theme theme = currentTheme(this);
    auto* searchBox = new QWidget(this);
    searchBox->setFixedHeight(60);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 6, 12, 6);
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("projectSearch"));
    QFont searchFont = m_search->font();
    searchFont.setPixelSize(18);
    m_search->setFont(searchFont);
    m_search->addAction(lineIcon(QStringLiteral("search"), theme.secondaryText), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(searchBox);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(lineIcon(QStringLiteral("clear"), theme.secondaryText));
    m_clear->setIconSize(QSize(22, 22));
    // Clearing emits textChanged, so the full list comes back through the same search() call as
    // typing; nothing more is needed here.
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchRow->addWidget(m_clear);
    // Every edit starts a search, including the one that empties the field; only a text that is
    // not empty is logged.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        search();
        if (!text.isEmpty())
            if (AppScope* scope = AppScope::of(this))
                scope->container().analytics().logSearch(text);
    });
    return searchBox;
}

ProjectsScreen::~ProjectsScreen() = default;

// Sets the texts again in the current language, for the widgets that last and for what the list
// shows now. Hidden spare cards are left out, because setProject() receives the language when
// appendCards() reuses them.
void ProjectsScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->my_projects());
    m_search->setPlaceholderText(loc->project_search());
    m_add->setText(loc->project_add());
    // Relies on the sync entry being the first action of the menu; an entry put before it would
    // receive this text instead.
    m_mainMenu->menu()->actions().first()->setText(loc->project_sync());
    for (ProjectCard* card : cards())
        card->retranslate(*loc);
    if (WizardBanner* wizard = banner())
        wizard->retranslate(*loc);
    if (m_empty)
        m_empty->setText(loc->project_list_empty());
    // The error label has no member of its own, so it is recognised by its object name and rebuilt
    // from the message still held in the state.
    if (m_listContent->findChild<QLabel*>(QStringLiteral("errorText")))
        render(); // the error text in the new language
}

void ProjectsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page gets a show event each time it reappears, for example after a return from another
    // page. The flag keeps startOnce() from connecting the signals twice.
    if (!m_started) {
        m_started = true;
        startOnce();
    }
}

// Connects the screen to the holders, shows what is already known and asks for the list. The
// connections come before the search, so that its result cannot be missed.
void ProjectsScreen::startOnce()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto projects = scope->holder<ProjectsBloc>();
    connect(projects.get(), &StateHolder::changed, this, &ProjectsScreen::render);
    auto sync = scope->holder<SyncEngine>();
    // When the engine enters the SyncProjectState state, the current query is repeated, so the
    // list is read again with the same text and filter. The lambda holds a QPointer and not the
    // shared pointer, so the connection does not keep the engine alive.
    connect(sync.get(), &SyncEngine::stateChanged, this, [this, engine = QPointer<SyncEngine>(sync.get())] {
        if (engine && engine->stateName() == QLatin1String(SyncProjectState::name))
            search();
    });
    // The holder may already have a state from before this screen existed; drawing it first avoids
    // waiting for the new search.
    render();
    search();
    // Unlike m_started, this flag is shared by all instances: a second ProjectsScreen in the same
    // run searches but does not repeat these two requests.
    if (!g_startedThisRun) {
        g_startedThisRun = true;
        sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
        aiLog(QStringLiteral("ui.projects.init: запрашиваем пользователя с сервера (UserRefreshEvent)"));
        scope->container().get<UserSession>()->refresh();
    }
    // Runs once control is back in the event loop, after the show event has been handled.
    QPointer<ProjectsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (AppScope* s = AppScope::of(self))
            s->container().analytics().logScreenView(QStringLiteral("projects"));
        self->maybeShowTutorial();
    });
}

// Sends the current text and filter position to the holder. Nothing is returned here; the answer
// arrives as a state change that calls render().
void ProjectsScreen::search()
{
    if (AppScope* scope = AppScope::of(this))
        scope->holder<ProjectsBloc>()->add(ProjectsSearchEvent {m_search->text(), m_position});
}

bool ProjectsScreen::showsLoader() const
{
    return m_body->currentWidget() == m_loader;
}

QList<ProjectCard*> ProjectsScreen::cards() const
{
    // first() needs a count within the list, which holds because m_shownCards advances only past
    // cards that exist in m_cards.
    return m_cards.first(m_shownCards);
}

WizardBanner* ProjectsScreen::banner() const
{
    // Null before the first list and while an error is shown. Only direct children are searched,
    // as the banner is created with m_listContent as its parent.
    return m_listContent->findChild<WizardBanner*>(QString(), Qt::FindDirectChildrenOnly);
}

// Turns the holder's state into what the body shows. It runs on each state change, so a list that
// follows a list takes a short path that keeps the widgets; any other change clears the layout and
// builds it anew.
void ProjectsScreen::render()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    const ProjectsState& state = scope->holder<ProjectsBloc>()->state();
    const auto* fetched = std::get_if<ProjectsFetchedState>(&state);
    // A fetched list without projects counts as empty too, so both forms lead to the same
    // prominent banner and text.
    const bool empty = std::holds_alternative<ProjectsEmptyState>(state) || (fetched && fetched->projects.isEmpty());
    const auto* failed = std::get_if<ProjectsErrorState>(&state);
    // Past this check at least one of the three holds; with neither empty nor failed, fetched
    // cannot be null and is used below without another test.
    if (!empty && !failed && !fetched) {
        m_body->setCurrentWidget(m_loader); // the initial state
        return;
    }
    // Stops repainting while the contents change. Each return below has to enable updates again,
    // or the list would stay frozen.
    m_listContent->setUpdatesEnabled(false);
    // A list after a list keeps the compact banner and shows the new projects in the
    // cards already built, as long as the theme is the one they were built in.
    const bool dark = currentTheme(this).dark;
    // A banner that is not prominent means the last full build was for a list with projects; after
    // an empty list or an error the contents must be rebuilt.
    const WizardBanner* shownBanner = banner();
    if (!empty && !failed && shownBanner && !shownBanner->isProminent() && dark == m_cardsDark) {
        m_listed = fetched->projects;
        // Starting again from zero makes appendCards() refill the existing cards from the top.
        // With 30 cards shown and a new list of 20, the first 12 cards get new projects, the other
        // 18 are hidden, and scrolling brings back 8 of them.
        m_shownCards = 0;
        appendCards();
        hideCardsFrom(m_shownCards);
        m_listContent->setUpdatesEnabled(true);
        m_body->setCurrentIndex(1);
        return;
    }
    // The members reset below refer to the old contents, so they are cleared along with the
    // layout. An empty m_listed also makes appendCards() return at once if the scroll bar moves
    // while an error or the empty text is shown.
    clearLayout(m_list);
    m_cards.clear();
    m_shownCards = 0;
    m_listed.clear();
    m_empty = nullptr;
    m_cardsDark = dark;
    if (failed) {
        // The list could not be read: say so instead of loading for ever.
        auto* error = makeLabel(m_listContent, 14);
        error->setObjectName(QStringLiteral("errorText"));
        error->setAlignment(Qt::AlignCenter);
        error->setContentsMargins(20, 24, 20, 8);
        error->setText(l10n()->list_read_failed() + QStringLiteral("\n\n") + failed->message);
        m_list->addWidget(error);
        m_list->addStretch();
        m_listContent->setUpdatesEnabled(true);
        m_body->setCurrentIndex(1);
        return;
    }
    auto* banner = new WizardBanner(empty, m_listContent);
    connect(banner, &WizardBanner::tapped, this, &ProjectsScreen::openBanner);
    // This box must be the first item of m_list: the positions used for cards in appendCards() and
    // hideCardsFrom() count one item before them.
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(8, 8, 8, 4);
    bannerBox->addWidget(banner);
    m_list->addLayout(bannerBox);
    if (empty) {
        m_empty = makeLabel(m_listContent, 14);
        m_empty->setObjectName(QStringLiteral("emptyText"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setContentsMargins(20, 24, 20, 8);
        m_empty->setText(l10n()->project_list_empty());
        m_list->addWidget(m_empty);
    } else {
        m_listed = fetched->projects;
        appendCards();
    }
    // Added last, it takes up the spare height below the cards. Later batches are inserted by
    // position and so stay above it.
    m_list->addStretch();
    m_listContent->setUpdatesEnabled(true);
    m_body->setCurrentIndex(1);
}

// Shows the next batch of m_listed, continuing at m_shownCards. Both render() and the scroll bar
// call it, and it does nothing once the whole list is shown.
void ProjectsScreen::appendCards()
{
    // Cards are shown a screenful at a time: the rest follow as the list scrolls.
    // A card built for an earlier list is given the project, a new one is built only
    // past the last of them.
    constexpr int kBatch = 12;
    if (m_shownCards >= m_listed.size())
        return;
    const auto loc = l10n();
    // The last batch may be short: 30 projects appear as 12, then 24, then 30.
    const qsizetype end = std::min<qsizetype>(m_listed.size(), m_shownCards + kBatch);
    for (; m_shownCards < end; ++m_shownCards) {
        const ProjectEntity& project = m_listed.at(m_shownCards);
        // The signals of a reused card were connected when it was built and must not be connected
        // again, or one click would open the project twice.
        if (m_shownCards < m_cards.size()) {
            ProjectCard* card = m_cards.at(m_shownCards);
            card->setProject(project, *loc);
            if (card->isHidden()) // a spare
                card->show();
            continue;
        }
        auto* card = new ProjectCard(project, m_listContent);
        card->retranslate(*loc);
        // The project is read from the card at the moment of the click, not captured, because the
        // card may have been given another one since it was built.
        connect(card, &ProjectCard::opened, this, [this, card] {
            const qint64 id = card->project().id.value_or(0);
            if (AppScope* s = AppScope::of(this))
                s->container().analytics().logProjectView(id);
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::projectsDetail), id);
        });
        connect(card, &ProjectCard::menuChosen, this, [this, card](const QString& value) {
            // Copied now, as the card may show another project or be gone when the timer fires.
            // The delay lets the card's signal finish before a choice such as delete opens a
            // blocking question.
            const ProjectEntity chosen = card->menuProject();
            QTimer::singleShot(0, this, [this, chosen, value] { chooseCardAction(chosen, value); });
        });
        auto* box = new QVBoxLayout;
        box->setContentsMargins(5, 5, 5, 5);
        box->addWidget(card);
        // After the banner and the cards before it.
        m_list->insertLayout(int(m_cards.size()) + 1, box);
        // Appended only after the insert, whose index counts the cards already in place: the first
        // card goes to index 1, the thirteenth to index 13.
        m_cards.append(card);
    }
}

// Keeps the first `count` cards as they are, hides the rest and removes those beyond the spares,
// from the end. With 60 cards and a count of 5, 29 cards remain, 24 of them hidden, and 31 are
// removed.
void ProjectsScreen::hideCardsFrom(qsizetype count)
{
    // A few spares stay for a longer list to come (typing back a letter); more would
    // only lengthen every layout pass.
    constexpr qsizetype kSpares = 24;
    for (qsizetype i = count; i < m_cards.size(); ++i)
        m_cards.at(i)->hide();
    while (m_cards.size() > count + kSpares) {
        // Taken off first, so that the new size gives the position of its box: of 30 cards 29
        // remain, and the box of the thirtieth is item 30. Deleting the box frees only the layout,
        // not the card.
        ProjectCard* card = m_cards.takeLast();
        // Its box sits after the banner's and those of the cards before it.
        delete m_list->takeAt(int(m_cards.size()) + 1);
        // Later: a card may be the sender of the signal that led here.
        card->setParent(nullptr);
        card->deleteLater();
    }
}

// Carries out one entry of the card menu; a value other than the four handled here does nothing. A
// project without an id is passed on as id 0.
void ProjectsScreen::chooseCardAction(const ProjectEntity& project, const QString& value)
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    AnalyticsService& analytics = scope->container().analytics();
    const qint64 id = project.id.value_or(0);
    const QString edit = QString::fromLatin1(Routes::projectsEdit);
    if (value == QLatin1String("sync")) {
        analytics.logProjectSync(id);
        scope->holder<SyncEngine>()->add(SyncRequest {
            QString::fromLatin1(SyncEvents::syncProject), {{QString::fromLatin1(SyncEvents::projectIdKey), id}}});
    } else if (value == QLatin1String("edit")) {
        analytics.logProjectEdit(id);
        if (Navigator* nav = navigator())
            nav->pushNamed(edit, QVariantMap {{QStringLiteral("id"), id}});
    } else if (value == QLatin1String("copy")) {
        // Uses the same route as edit; only the key of the argument, "copy" in place of "id",
        // tells the two apart.
        analytics.logProjectCopy(id);
        if (Navigator* nav = navigator())
            nav->pushNamed(edit, QVariantMap {{QStringLiteral("copy"), id}});
    } else if (value == QLatin1String("delete")) {
        const auto loc = l10n();
        // Blocks until answered. Anything but a confirmation leaves before the deletion is logged
        // or requested.
        if (MessageBox::question(this, loc->project_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
            return;
        analytics.logProjectDelete(id);
        // Two requests are needed: one to the list's holder with id and uuid, and one to the sync
        // engine, which gets the uuid alone.
        scope->holder<ProjectsBloc>()->add(ProjectsDeleteEvent {id, project.uuid});
        scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncProjectDelete),
            {{QString::fromLatin1(SyncEvents::uuidKey), project.uuid}}});
    }
}

void ProjectsScreen::addProject()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    scope->container().analytics().reportEvent(QStringLiteral("project_create"));
    // Done before the form opens, so that the project last held there is not carried into a new
    // one.
    scope->holder<ProjectBloc>()->clearCurrentProject();
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::projectsEdit));
}

void ProjectsScreen::openBanner()
{
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().reportEvent(QStringLiteral("wizard_banner_tap"));
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::wizard));
}

// Reads the stored flag and, if the tour has not been shown, starts it after a delay. The caller
// does not wait for the task, and the screen may be destroyed during the co_await, so after it
// only `self` is used.
QCoro::Task<> ProjectsScreen::maybeShowTutorial()
{
    QPointer<ProjectsScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    std::optional<bool> shown;
    try {
        // A failed read ends here without a tour; a flag that was never stored, by contrast,
        // counts as not shown.
        shown = co_await storage->getTutorialProjectsShown();
    } catch (const std::exception& e) {
        devLog(kProjectsTag, QStringLiteral("tutorial flag not read: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || shown.value_or(false))
        co_return;
    // Visibility is checked when the delay is over, since the user may have moved to another page
    // by then.
    QTimer::singleShot(AppScope::timingsOf(self).projectsTourDelayMs, self, [self] {
        if (self && self->isVisible())
            self->showTutorial();
    });
}

void ProjectsScreen::showTutorial()
{
    if (m_tutorialStarted)
        return;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    // Set only once a scope is found, so a call that came too early does not use up the one start
    // per screen.
    m_tutorialStarted = true;
    AnalyticsService& analytics = scope->container().analytics();
    analytics.logTutorialStart();
    auto* menuButton = m_bar->findChild<QWidget*>(QStringLiteral("drawerButton"));
    const QList<TourTarget> targets {{QStringLiteral("MenuButton"), menuButton, l10n()->projects_tour_menu()}};
    // The parent is the window, so the overlay is not confined to this page. m_tour is a QPointer
    // and becomes null when the overlay is deleted.
    m_tour = new TourOverlay(targets, l10n()->cancel(), window());
    m_tour->rememberIn(scope->container().get<PreferenceStorage>(), PreferenceKeys::tutorialProjectsShown);
    // The lambdas run after this method has returned; the captured reference stands for the
    // container's service, which must live as long as these connections.
    connect(m_tour, &TourOverlay::finished, this, [&analytics] { analytics.logTutorialComplete(); });
    connect(m_tour, &TourOverlay::skipped, this, [&analytics] { analytics.logTutorialSkip(); });
    m_tour->start();
}
