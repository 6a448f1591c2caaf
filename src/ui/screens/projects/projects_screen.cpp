#include "ui/screens/projects/projects_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/ai_log.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool g_startedThisRun = false;
const QString kTag = QStringLiteral("ProjectsScreen");
const QString kProjectPicture = QStringLiteral("assets/images/icons/grey/project.svg");
constexpr int kPhotoSide = 80;

QLabel* makeLabel(QWidget* parent, int pixelSize, bool bold = false, bool secondary = false)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        label->setProperty("textRole", QStringLiteral("secondary"));
    return label;
}

// Simple line icons drawn in the given colour, so that they follow the theme.
QIcon lineIcon(const QString& kind, const QColor& colour)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == QLatin1String("filter")) {
        p.drawLine(8, 12, 40, 12);
        p.drawLine(14, 24, 34, 24);
        p.drawLine(20, 36, 28, 36);
    } else if (kind == QLatin1String("more")) {
        p.setBrush(colour);
        for (int y : {10, 24, 38})
            p.drawEllipse(QPointF(24, y), 2.5, 2.5);
    } else if (kind == QLatin1String("search")) {
        p.drawEllipse(QPointF(20, 20), 11, 11);
        p.drawLine(28, 28, 40, 40);
    } else if (kind == QLatin1String("clear")) {
        p.drawEllipse(QPointF(24, 24), 17, 17);
        p.drawLine(17, 17, 31, 31);
        p.drawLine(31, 17, 17, 31);
    } else if (kind == QLatin1String("sync")) {
        p.drawArc(QRectF(10, 10, 28, 28), 30 * 16, 150 * 16);
        p.drawArc(QRectF(10, 10, 28, 28), 210 * 16, 150 * 16);
        p.drawLine(36, 10, 36, 18);
        p.drawLine(12, 30, 12, 38);
    } else if (kind == QLatin1String("edit")) {
        p.drawLine(12, 36, 34, 14);
        p.drawLine(10, 38, 16, 38);
    } else if (kind == QLatin1String("copy")) {
        p.drawRoundedRect(QRectF(16, 16, 22, 24), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(10, 30), QPointF(10, 8), QPointF(30, 8)}));
    } else if (kind == QLatin1String("delete")) {
        p.drawLine(10, 12, 38, 12);
        p.drawRect(QRectF(14, 14, 20, 26));
        p.drawLine(20, 8, 28, 8);
    } else if (kind == QLatin1String("chevron")) {
        p.drawPolyline(QPolygonF({QPointF(18, 12), QPointF(30, 24), QPointF(18, 36)}));
    } else if (kind == QLatin1String("sparkle")) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(20, 6), QPointF(25, 19), QPointF(38, 24), QPointF(25, 29), QPointF(20, 42),
            QPointF(15, 29), QPointF(2, 24), QPointF(15, 19)}));
        p.drawEllipse(QPointF(38, 10), 3, 3);
    }
    return QIcon(pixmap);
}

// The search reports "search: " and the text; the status filter its title.
QString statusTitle(const AppLocalizations& loc, int position)
{
    const QStringList titles = getProjectSearchStatusList(loc);
    return position >= 0 && position < titles.size() ? titles.at(position) : QString();
}

QString dateText(const ProjectEntity& project)
{
    if (!project.dateCreate)
        return {};
    return project.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Drops the widgets of a layout (and its nested layouts).
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: a card may be the sender of the signal that led here.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// ---- ProjectCard ------------------------------------------------------------

ProjectCard::ProjectCard(ProjectEntity project, QWidget* parent)
    : QFrame(parent)
    , m_project(std::move(project))
{
    setObjectName(QStringLiteral("projectCard"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    const Theme theme = currentTheme(parent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme.card);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_photo = new QLabel(this);
    m_photo->setFixedSize(kPhotoSide, kPhotoSide);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setPixmap(SvgPicture::pixmap(kProjectPicture, QSize(kPhotoSide, kPhotoSide), devicePixelRatioF()));
    row->addWidget(m_photo, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeLabel(this, 16);
    m_address = makeLabel(this, 14, false, true);
    m_client = makeLabel(this, 14, false, true);
    texts->addWidget(m_title);
    texts->addWidget(m_address);
    texts->addWidget(m_client);
    texts->addStretch();
    row->addLayout(texts, 1);
    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("cardMenu"));
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setIcon(lineIcon(QStringLiteral("more"), theme.bodyText));
    m_menu->setIconSize(QSize(22, 22));
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_menu);
    for (const char* value : {"sync", "edit", "copy", "delete"}) {
        const QString v = QString::fromLatin1(value);
        QAction* action = menu->addAction(lineIcon(v, theme.bodyText), QString());
        action->setData(v);
        connect(action, &QAction::triggered, this, [this, v] { Q_EMIT menuChosen(v); });
    }
    m_menu->setMenu(menu);
    row->addWidget(m_menu, 0, Qt::AlignTop);
    outer->addLayout(row);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(25);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(Qt::gray).name()));
    outer->addWidget(divider);
    auto* footer = new QHBoxLayout;
    m_status = makeLabel(this, 14);
    m_status->setObjectName(QStringLiteral("status"));
    m_date = makeLabel(this, 14);
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(m_status, 1);
    footer->addWidget(m_date, 1);
    outer->addLayout(footer);

    m_date->setText(dateText(m_project));
    const QColor colour = getProjectStatusColor(int(m_project.status.value_or(0)));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    loadPhoto();
}

QString ProjectCard::addressLine(const ProjectEntity& project, const AppLocalizations& loc)
{
    auto pair = [](const std::optional<QString>& value, const QString& label) {
        return value.value_or(QString()) + QLatin1Char(' ') + label;
    };
    return QStringList {pair(project.street, loc.project_street()), pair(project.house, loc.project_house()),
        pair(project.flat, loc.project_flat())}
        .join(QStringLiteral(", "));
}

void ProjectCard::retranslate(const AppLocalizations& loc)
{
    m_title->setText(m_project.title.value_or(QString()));
    m_address->setText(addressLine(m_project, loc));
    m_client->setText(m_project.clientName.value_or(QString()));
    const QStringList statuses = getProjectStatusList(loc);
    const int status = int(m_project.status.value_or(0));
    m_status->setText(
        QStringLiteral("⬤ ") + (status >= 0 && status < statuses.size() ? statuses.at(status) : QString()));
    const QList<QAction*> actions = m_menu->menu()->actions();
    const QStringList labels {loc.sync(), loc.edit(), loc.copy(), loc.delete_()};
    for (int i = 0; i < actions.size() && i < labels.size(); ++i)
        actions[i]->setText(labels.at(i));
}

QCoro::Task<> ProjectCard::loadPhoto()
{
    QPointer<ProjectCard> self(this);
    const QString photo = m_project.photo;
    if (photo.isEmpty())
        co_return;
    const QString path = co_await PhotoFile::existingPath(photo);
    if (!self || path.isEmpty())
        co_return;
    const QPixmap picture(path);
    if (picture.isNull())
        co_return; // an unreadable file keeps the picture asset
    m_photo->setPixmap(picture.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ProjectCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
}

// ---- WizardBanner -----------------------------------------------------------

WizardBanner::WizardBanner(bool prominent, QWidget* parent)
    : QFrame(parent)
    , m_prominent(prominent)
{
    setObjectName(QStringLiteral("wizardBanner"));
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    const Theme theme = currentTheme(parent);
    QPalette pal = palette();
    QColor fill = theme.card;
    if (prominent) {
        fill = theme.primary;
        fill.setAlpha(40);
        fill = QColor::fromRgbF(fill.redF() * fill.alphaF() + theme.background.redF() * (1 - fill.alphaF()),
            fill.greenF() * fill.alphaF() + theme.background.greenF() * (1 - fill.alphaF()),
            fill.blueF() * fill.alphaF() + theme.background.blueF() * (1 - fill.alphaF()));
    }
    pal.setColor(QPalette::Window, fill);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(lineIcon(QStringLiteral("sparkle"), theme.primary).pixmap(28, 28));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeLabel(this, 15, true);
    auto* subtitle = makeLabel(this, 13, false, true);
    m_title->setText(prominent ? QStringLiteral("Не знаете с чего начать?") : QStringLiteral("Пошаговое добавление"));
    subtitle->setText(prominent ? QStringLiteral("Создайте первый проект за 5 шагов с подсказками")
                                : QStringLiteral("Создать проект пошагово"));
    texts->addWidget(m_title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(lineIcon(QStringLiteral("chevron"), theme.secondaryText).pixmap(20, 20));
    row->addWidget(chevron);
}

void WizardBanner::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// ---- ProjectsScreen ---------------------------------------------------------

void ProjectsScreen::resetFirstStart()
{
    g_startedThisRun = false;
}

ProjectsScreen::ProjectsScreen(QWidget* parent)
    : Page(parent)
    , m_bar(new AppBar(this))
{
    guardAgainstStrayBack();
    const Theme theme = currentTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::projects));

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
    QAction* syncAction = menu->addAction(lineIcon(QStringLiteral("sync"), theme.bodyText), QString());
    syncAction->setData(QStringLiteral("projects_sync"));
    connect(syncAction, &QAction::triggered, this, &ProjectsScreen::openSyncSheet, Qt::QueuedConnection);
    m_mainMenu->setMenu(menu);
    m_bar->addAction(m_mainMenu);

    // The search field under the bar.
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
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchRow->addWidget(m_clear);
    layout->addWidget(searchBox);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        search();
        if (!text.isEmpty())
            if (AppScope* scope = AppScope::of(this))
                scope->container().analytics().logSearch(text);
    });

    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_body);
    m_body->addWidget(m_loader);
    auto* scroll = new QScrollArea(m_body);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, scroll](int value) {
        if (value > scroll->verticalScrollBar()->maximum() - 400)
            appendCards();
    });
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listContent = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listContent);
    m_list->setContentsMargins(0, 0, 0, 80);
    m_list->setSpacing(0);
    scroll->setWidget(m_listContent);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    // The add button; the assistant's microphone takes its place beside it once it exists.
    m_add = new MyFloatButton(QString(), [this] { addProject(); });
    m_add->setObjectName(QStringLiteral("addProject"));
    setFloatingButton(m_add);
}

ProjectsScreen::~ProjectsScreen() = default;

void ProjectsScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->my_projects());
    m_search->setPlaceholderText(loc->project_search());
    m_add->setText(loc->project_add());
    m_mainMenu->menu()->actions().first()->setText(loc->project_sync());
    for (ProjectCard* card : cards())
        card->retranslate(*loc);
    if (m_empty)
        m_empty->setText(loc->project_list_empty());
    if (m_listContent->findChild<QLabel*>(QStringLiteral("errorText")))
        render(); // the error text in the new language
}

void ProjectsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_started) {
        m_started = true;
        startOnce();
    }
}

void ProjectsScreen::startOnce()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto projects = scope->holder<ProjectsBloc>();
    connect(projects.get(), &StateHolder::changed, this, &ProjectsScreen::render);
    auto sync = scope->holder<SyncEngine>();
    connect(sync.get(), &SyncEngine::stateChanged, this, [this, engine = QPointer<SyncEngine>(sync.get())] {
        if (engine && engine->stateName() == QLatin1String("SyncProjectState"))
            search();
    });
    render();
    search();
    if (!g_startedThisRun) {
        g_startedThisRun = true;
        sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
        aiLog(QStringLiteral("ui.projects.init: запрашиваем пользователя с сервера (UserRefreshEvent)"));
        scope->container().get<UserSession>()->refresh();
    }
    QPointer<ProjectsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (AppScope* s = AppScope::of(self))
            s->container().analytics().logScreenView(QStringLiteral("projects"));
        self->maybeShowTutorial();
    });
}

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
    return m_listContent->findChildren<ProjectCard*>(QString(), Qt::FindDirectChildrenOnly);
}

WizardBanner* ProjectsScreen::banner() const
{
    return m_listContent->findChild<WizardBanner*>(QString(), Qt::FindDirectChildrenOnly);
}

void ProjectsScreen::render()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    const ProjectsState state = scope->holder<ProjectsBloc>()->state();
    QList<ProjectEntity> projects;
    if (const auto* fetched = std::get_if<ProjectsFetchedState>(&state))
        projects = fetched->projects;
    const bool empty = std::holds_alternative<ProjectsEmptyState>(state)
        || (std::holds_alternative<ProjectsFetchedState>(state) && projects.isEmpty());
    const auto* failed = std::get_if<ProjectsErrorState>(&state);
    if (!empty && !failed && projects.isEmpty()) {
        m_body->setCurrentWidget(m_loader); // the initial state
        return;
    }
    m_listContent->setUpdatesEnabled(false);
    clearLayout(m_list);
    m_empty = nullptr;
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
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(8, 8, 8, 4);
    bannerBox->addWidget(banner);
    m_list->addLayout(bannerBox);
    const auto loc = l10n();
    if (empty) {
        m_empty = makeLabel(m_listContent, 14);
        m_empty->setObjectName(QStringLiteral("emptyText"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setContentsMargins(20, 24, 20, 8);
        m_empty->setText(loc->project_list_empty());
        m_list->addWidget(m_empty);
    } else {
        m_pending = projects;
        appendCards();
    }
    m_list->addStretch();
    m_listContent->setUpdatesEnabled(true);
    m_body->setCurrentIndex(1);
}

void ProjectsScreen::appendCards()
{
    // Cards are built a screenful at a time: the rest follow as the list scrolls.
    constexpr int kBatch = 12;
    if (m_pending.isEmpty())
        return;
    const auto loc = l10n();
    // Before the closing stretch, once there is one.
    const int count = m_list->count();
    int insertAt = count > 0 && m_list->itemAt(count - 1)->spacerItem() ? count - 1 : count;
    for (int i = 0; i < kBatch && !m_pending.isEmpty(); ++i) {
        const ProjectEntity project = m_pending.takeFirst();
        auto* card = new ProjectCard(project, m_listContent);
        card->retranslate(*loc);
        const qint64 id = project.id.value_or(0);
        connect(card, &ProjectCard::opened, this, [this, id] {
            if (AppScope* s = AppScope::of(this))
                s->container().analytics().logProjectView(id);
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::projectsDetail), id);
        });
        connect(card, &ProjectCard::menuChosen, this, [this, card](const QString& value) {
            const ProjectEntity chosen = card->project();
            QTimer::singleShot(0, this, [this, chosen, value] { chooseCardAction(chosen, value); });
        });
        auto* box = new QVBoxLayout;
        box->setContentsMargins(5, 5, 5, 5);
        box->addWidget(card);
        m_list->insertLayout(insertAt++, box);
    }
}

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
        scope->holder<SyncEngine>()->add(
            SyncRequest {QStringLiteral("SyncProjectEvent"), {{QStringLiteral("projectId"), id}}});
    } else if (value == QLatin1String("edit")) {
        analytics.logProjectEdit(id);
        if (Navigator* nav = navigator())
            nav->pushNamed(edit, QVariantMap {{QStringLiteral("id"), id}});
    } else if (value == QLatin1String("copy")) {
        analytics.logProjectCopy(id);
        if (Navigator* nav = navigator())
            nav->pushNamed(edit, QVariantMap {{QStringLiteral("copy"), id}});
    } else if (value == QLatin1String("delete")) {
        const auto loc = l10n();
        if (MessageBox::question(this, loc->project_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
            return;
        analytics.logProjectDelete(id);
        scope->holder<ProjectsBloc>()->add(ProjectsDeleteEvent {id, project.uuid});
        scope->holder<SyncEngine>()->add(
            SyncRequest {QStringLiteral("SyncProjectDeleteEvent"), {{QStringLiteral("uuid"), project.uuid}}});
    }
}

void ProjectsScreen::addProject()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    scope->container().analytics().reportEvent(QStringLiteral("project_create"));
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

void ProjectsScreen::chooseStatus(int position)
{
    m_position = position;
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logFilter(statusTitle(*l10n(), position));
    search();
}

void ProjectsScreen::openFilter()
{
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("projectFilter"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->project_filter());
    auto* column = new QVBoxLayout(dialog);
    auto* title = makeLabel(dialog, 18, true);
    title->setText(loc->project_filter());
    column->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* items = new QWidget(scroll);
    auto* itemColumn = new QVBoxLayout(items);
    const QStringList titles = getProjectSearchStatusList(*loc);
    for (int i = 0; i < titles.size(); ++i) {
        auto* radio = new QRadioButton(titles.at(i), items);
        radio->setChecked(titles.indexOf(titles.at(i)) == m_position);
        const int value = int(titles.indexOf(titles.at(i)));
        connect(radio, &QRadioButton::clicked, dialog, [this, dialog, value] {
            chooseStatus(value);
            dialog->close();
        });
        itemColumn->addWidget(radio);
    }
    scroll->setWidget(items);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(loc->cancel(), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    dialog->resize(320, 460);
    dialog->open();
}

void ProjectsScreen::openSyncSheet()
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("syncSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(loc->project_sync());
    auto* column = new QVBoxLayout(sheet);
    auto addItem = [&](const QString& icon, const QString& title, const QString& subtitle, std::function<void()> tap) {
        auto* item = new QPushButton(sheet);
        item->setFlat(true);
        item->setIcon(lineIcon(icon, theme.bodyText));
        item->setIconSize(QSize(24, 24));
        item->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
        item->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
        connect(item, &QPushButton::clicked, sheet, [sheet, tap] {
            sheet->close();
            tap();
        });
        column->addWidget(item);
    };
    const QString replaceTitle = QStringLiteral("Выгрузить проекты с полной заменой");
    const QString mergeTitle = QStringLiteral("Выгрузить проекты и объединить с проектами на сервере");
    QPointer<ProjectsScreen> self(this);
    addItem(QStringLiteral("sync"), replaceTitle,
        QStringLiteral("Все проекты на сервере будут заменены на проекты из приложения"), [self] {
            if (self)
                self->uploadProjects(true);
        });
    addItem(QStringLiteral("copy"), mergeTitle,
        QStringLiteral("Проекты на сервере будут объединены с проектами из приложения"), [self] {
            if (self)
                self->uploadProjects(false);
        });
    auto* divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    addItem(QStringLiteral("clear"), loc->cancel(), {}, [] {});
    sheet->open();
}

void ProjectsScreen::uploadProjects(bool replace)
{
    const QString title = replace ? QStringLiteral("Выгрузить проекты с полной заменой")
                                  : QStringLiteral("Выгрузить проекты и объединить с проектами на сервере");
    devLog(QStringLiteral("ProjectsScreen"), QStringLiteral("Нажата кнопка \"%1\"").arg(title), QStringLiteral("SYNC"));
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::syncData),
            QVariant::fromValue(
                SyncRequest {QStringLiteral("SyncProjectsEvent"), {{QStringLiteral("replace"), replace}}}));
}

QCoro::Task<> ProjectsScreen::maybeShowTutorial()
{
    QPointer<ProjectsScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    std::optional<bool> shown;
    try {
        shown = co_await storage->getTutorialProjectsShown();
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("tutorial flag not read: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || shown.value_or(false))
        co_return;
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
    m_tutorialStarted = true;
    AnalyticsService& analytics = scope->container().analytics();
    analytics.logTutorialStart();
    auto* menuButton = m_bar->findChild<QWidget*>(QStringLiteral("drawerButton"));
    const QList<TourTarget> targets {{QStringLiteral("MenuButton"), menuButton,
        QStringLiteral("Нажми главное меню, там основные разделы приложения")}};
    m_tour = new TourOverlay(targets, l10n()->cancel(), window());
    m_tour->rememberIn(scope->container().get<PreferenceStorage>(), PreferenceKeys::tutorialProjectsShown);
    connect(m_tour, &TourOverlay::finished, this, [&analytics] { analytics.logTutorialComplete(); });
    connect(m_tour, &TourOverlay::skipped, this, [&analytics] { analytics.logTutorialSkip(); });
    m_tour->start();
}
