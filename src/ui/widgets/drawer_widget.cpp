/*
 * Lays the side menu over its host page: open() fits it to the host, starts the slide, refreshes
 * the session and schedules the tour check. The value of m_slide drives both the panel's position
 * and the barrier's opacity, and the widget hides once a closing slide ends. Each opening takes a
 * new m_generation, which the delayed coroutines compare so that work begun for an earlier opening
 * stops. The tour needs an open menu, a known user and a stored flag that is not set;
 * showTutorial() and onUserState() cover the user being known before or after the first check.
 */
#include "ui/widgets/drawer_widget.h"

#include "core/services/app_config.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/page.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoroTimer>

namespace {

constexpr int kPanelWidth = 304;
// Serves both as the name label's maximum width and as the width showHeader() shortens the text
// to; the two have to agree.
constexpr int kNameWidth = 200;

struct DrawerRoute {
    const char* route;
    const char* picture;
};

// The ten entries, in their order.
constexpr DrawerRoute kEntries[] = {
    {Routes::projects, "assets/images/icons/colored/project.svg"},
    {Routes::settingsMaterials, "assets/images/icons/colored/material.svg"},
    {Routes::settingsWorksApplicabilities, "assets/images/icons/colored/work.svg"},
    {Routes::exchange, "assets/images/icons/colored/exchange.svg"},
    {Routes::settingsSteps, "assets/images/icons/colored/stages.svg"},
    {Routes::settingsRooms, "assets/images/icons/colored/rooms.svg"},
    {Routes::settings, "assets/images/icons/colored/settings.svg"},
    {Routes::support, "assets/images/icons/colored/support.svg"},
    {Routes::pushList, "assets/images/icons/colored/notification.svg"},
    {Routes::about, "assets/images/icons/colored/information.svg"},
};

// A route without a branch here gets the "about" label, so a new row in kEntries needs its own
// branch.
QString entryLabel(const AppLocalizations& l10n, const QString& route)
{
    if (route == QLatin1String(Routes::projects))
        return l10n.my_projects();
    if (route == QLatin1String(Routes::settingsMaterials))
        return l10n.text_materials();
    if (route == QLatin1String(Routes::settingsWorksApplicabilities))
        return l10n.setting_works();
    if (route == QLatin1String(Routes::exchange))
        return l10n.exchange();
    if (route == QLatin1String(Routes::settingsSteps))
        return l10n.setting_steps();
    if (route == QLatin1String(Routes::settingsRooms))
        return l10n.setting_rooms();
    if (route == QLatin1String(Routes::settings))
        return l10n.settings();
    if (route == QLatin1String(Routes::support))
        return l10n.support();
    if (route == QLatin1String(Routes::pushList))
        return l10n.notifications();
    return l10n.about();
}

// The timer lives in the coroutine's frame and so lasts through the wait. The caller's object may
// be gone when it resumes, so callers check that before touching a member.
QCoro::Task<> waitMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Three bars: the menu button of the app bar.
QIcon menuIcon(const QColor& colour)
{
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined contents, so it is cleared before the bars are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The bars start at heights 6, 11 and 16 and are 2 high, so the last ends at 18 and leaves 6
    // free below, as above. Across, 3 + 18 = 21 leaves 3 free on each side.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(3, 6 + i * 5, 18, 2), colour);
    return QIcon(pixmap);
}

} // namespace

DrawerEntry::DrawerEntry(QString route, QString picture, bool first, QWidget* parent)
    : QWidget(parent)
    , m_route(std::move(route))
    , m_text(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(SvgPicture::pixmap(picture, QSize(28, 28), devicePixelRatioF()));
    icon->setFixedSize(28, 28);
    layout->addWidget(icon);
    QFont font = m_text->font();
    font.setPixelSize(first ? 16 : 14);
    font.setWeight(first ? QFont::Black : QFont::Medium);
    m_text->setFont(font);
    layout->addWidget(m_text, 1);
    setCursor(Qt::PointingHandCursor);
    // The route doubles as the object name, so an entry can be found among the menu's children by
    // its route.
    setObjectName(m_route);
}

void DrawerEntry::setLabel(const QString& label)
{
    m_text->setText(label);
}

QString DrawerEntry::label() const
{
    return m_text->text();
}

void DrawerEntry::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// The widget that got the press also gets the release, even when the pointer has moved away; a
// release outside the entry therefore does not count as a tap.
void DrawerEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void DrawerEntry::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QPainter p(this);
    p.fillRect(rect(), currentTheme(this).selectedEntry);
}

// m_name and m_version take m_panel as their parent in the initialiser list, so m_panel has to
// stay declared before them in the class.
DrawerWidget::DrawerWidget(const QString& routeName, Page* host)
    : QWidget(host)
    , m_routeName(routeName)
    , m_host(host)
    , m_panel(new QFrame(this))
    , m_name(new QLabel(m_panel))
    , m_version(new QLabel(m_panel))
    , m_slide(new QVariantAnimation(this))
{
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_panel);
    scroll->setObjectName(QStringLiteral("drawerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    panelLayout->addWidget(scroll);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("drawerList"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the avatar and the name (or the sign-in text).
    auto* header = new QWidget(list);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 24, 16, 16);
    headerLayout->setSpacing(12);
    auto* avatar = new QLabel(header);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(
        SvgPicture::pixmap(QStringLiteral("assets/images/icons/grey/profile.svg"), QSize(32, 32), devicePixelRatioF()));
    const Theme theme = currentTheme(host);
    // The rule names the three widgets by id. A bare background rule would pass down to the child
    // widgets and cover things such as the marked entry's fill.
    m_panel->setStyleSheet(
        QStringLiteral("#drawerPanel, #drawerScroll, #drawerList { background: %1; }").arg(theme.card.name()));
    // The border takes 2 pixels on each side of the 44, leaving 40, so the 32 pixel picture has 4
    // free around it.
    avatar->setStyleSheet(
        QStringLiteral("QLabel { border: 2px solid %1; border-radius: 8px; }").arg(theme.primary.name()));
    headerLayout->addWidget(avatar);
    QFont bold = m_name->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_name->setFont(bold);
    m_name->setMaximumWidth(kNameWidth);
    // A QLabel has no clicked signal, so eventFilter() picks up the mouse release and calls
    // nameTapped().
    m_name->installEventFilter(this);
    headerLayout->addWidget(m_name, 1);
    layout->addWidget(header);

    auto divider = [&] {
        auto* line = new QFrame(list);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        // HexArgb keeps the colour's alpha, which the default name() would drop.
        line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.divider.name(QColor::HexArgb)));
        layout->addWidget(line);
    };
    divider();
    bool first = true;
    for (const DrawerRoute& row : kEntries) {
        auto* entry = new DrawerEntry(QString::fromLatin1(row.route), QString::fromLatin1(row.picture), first, list);
        first = false;
        // When the host's route is not in kEntries, no entry is marked.
        entry->setSelected(entry->route() == m_routeName);
        const QString route = entry->route();
        connect(entry, &DrawerEntry::tapped, this, [this, route] { entryTapped(route); });
        m_entries << entry;
        layout->addWidget(entry);
    }
    divider();
    m_version->setContentsMargins(16, 12, 16, 16);
    // retranslate() writes the version with markup, which needs rich text.
    m_version->setTextFormat(Qt::RichText);
    layout->addWidget(m_version);
    layout->addStretch();

    m_slide->setDuration(200);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { placePanel(v.toReal()); });
    // The signal comes at the end of a slide in either direction; m_open tells them apart, so a
    // menu that has just slid in stays visible.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    // The menu is not in the host's layout, so it follows the host's size through eventFilter().
    host->installEventFilter(this);
    hide();

    // Comes last because it writes to the entries and labels made above.
    retranslate();
}

DrawerWidget::~DrawerWidget()
{
    // The tour sits on the window, not on the menu: it ends with the menu.
    if (m_tour)
        m_tour->close();
}

// The menu belongs to `host` and the button to `bar`, so the caller gets a pointer it must not
// delete.
DrawerWidget* DrawerWidget::attach(Page* host, AppBar* bar, const QString& routeName)
{
    auto* drawer = new DrawerWidget(routeName, host);
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("drawerButton"));
    button->setAutoRaise(true);
    button->setIcon(menuIcon(bar->palette().color(QPalette::HighlightedText)));
    button->setIconSize(QSize(24, 24));
    connect(button, &QToolButton::clicked, drawer, &DrawerWidget::open);
    bar->setLeading(button);
    return drawer;
}

// Gives null when the host has no scope; checkTour() then ends without a tour.
std::shared_ptr<PreferenceStorage> DrawerWidget::storage() const
{
    if (AppScope* scope = AppScope::of(m_host))
        return scope->container().get<PreferenceStorage>();
    return nullptr;
}

void DrawerWidget::open()
{
    if (m_open || !m_host)
        return;
    // Every opening is a new menu: a new refresh, a new look at the stored flag.
    // The account holder of the scope the host now sits in.
    if (!m_session) {
        if (AppScope* scope = AppScope::of(m_host)) {
            // Held through a QPointer, so the menu does not keep the session alive. If the session
            // is destroyed, the next opening looks it up and connects again.
            m_session = scope->container().get<UserSession>().get();
            connect(m_session, &UserSession::stateChanged, this, &DrawerWidget::onUserState);
        }
    }
    // Takes the user already known, so the header has a name at once; the answer to refresh()
    // below comes later through onUserState().
    if (m_session)
        m_user = m_session->currentUser();
    retranslate();
    m_open = true;
    ++m_generation;
    m_tutorialStarted = false;
    if (m_tour)
        m_tour->close();
    // Has to come before the slide starts, since placePanel() works from this widget's width and
    // height.
    setGeometry(m_host->rect());
    raise();
    show();
    // Cuts short a closing slide that may still run. The new one begins at 0, with the panel fully
    // out of view, not from where the old one stopped.
    m_slide->stop();
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->start();
    if (m_session)
        m_session->refresh();
    // After the first frame of the menu.
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] { checkTour(generation, false); });
}

// m_open falls at once, so stillOpen() fails from the first moment of the slide out, while the
// widget stays visible until the slide has finished.
void DrawerWidget::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_slide->stop();
    m_slide->setStartValue(1.0);
    m_slide->setEndValue(0.0);
    m_slide->start();
}

bool DrawerWidget::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void DrawerWidget::placePanel(qreal shown)
{
    // A host 1000 wide gives min(304, 850) = 304; one 300 wide gives 255, which leaves a strip of
    // barrier to tap.
    const int width = std::min(kPanelWidth, int(this->width() * 0.85));
    // With a width of 304, `shown` 0 puts the left edge at -304, 0.5 at -152 and 1 at 0.
    m_panel->setGeometry(int((shown - 1.0) * width), 0, width, height());
    update();
}

void DrawerWidget::retranslate()
{
    const auto l10n = currentAppLocalizations(m_host ? m_host.data() : this);
    for (DrawerEntry* entry : m_entries)
        entry->setLabel(entryLabel(*l10n, entry->route()));
    const Theme theme = currentTheme(this);
    // The texts are escaped because the label reads them as HTML. Passing all three to one arg()
    // call keeps a percent sign in one value from being taken as a place for the next.
    m_version->setText(
        QStringLiteral("<span style=\"color:%1\">%2: </span><b>%3</b>")
            .arg(theme.secondaryText.name(), l10n->version().toHtmlEscaped(), AppConfig::version().toHtmlEscaped()));
    showHeader();
}

void DrawerWidget::showHeader()
{
    const QString name = m_user && !m_user->name.isEmpty() ? m_user->name : currentAppLocalizations(this)->auth();
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
    // The pointing hand matches nameTapped(), which acts only without a user.
    m_name->setCursor(m_user ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// A state without user data is ignored, so the header keeps the last known user.
void DrawerWidget::onUserState(const UserSessionState& state)
{
    if (!state.isUserData())
        return;
    m_user = state.user;
    showHeader();
    // m_tutorialStarted with no tour means this opening's check already ran and found nobody
    // signed in, so it is repeated for the user who has now arrived. Before that point nothing is
    // needed: the pending check will find m_user itself.
    if (m_open && m_user && m_tutorialStarted && !m_tour) {
        const int generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] { checkTour(generation, true); });
    }
}

void DrawerWidget::entryTapped(const QString& route)
{
    // Navigation comes last, since replacing the page may destroy the host and this menu with it.
    close();
    if (route == m_routeName)
        return;
    if (Navigator* navigator = Navigator::of(m_host))
        navigator->pushReplacementNamed(route);
}

void DrawerWidget::nameTapped()
{
    // Only while nobody is signed in.
    if (m_user)
        return;
    close();
    if (Navigator* navigator = Navigator::of(m_host))
        navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::userLogin), Navigator::removeAll());
}

QCoro::Task<> DrawerWidget::checkTour(int generation, bool userArrived)
{
    // The menu can be destroyed during either wait, so `self` is tested after each one before a
    // member is used.
    QPointer<DrawerWidget> self(this);
    std::shared_ptr<PreferenceStorage> preferences = storage();
    if (!preferences)
        co_return;
    std::optional<bool> shown;
    try {
        shown = co_await preferences->get(PreferenceKeys::tutorialDrawerShown);
    } catch (const std::exception& e) {
        // An unreadable flag ends the check without a tour; the next opening tries again.
        devLog(QStringLiteral("DrawerWidget"), QStringLiteral("tour flag unreadable: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // A flag that was never stored counts as not shown.
    if (!self || shown.value_or(false))
        co_return;
    const int wait = AppScope::timingsOf(this).drawerTourDelayMs;
    co_await waitMs(wait);
    // If the menu is closed and opened again during the wait, generation 1 no longer matches 2:
    // this check stops and the one of the new opening carries on.
    if (!self || !stillOpen(generation))
        co_return;
    // showTutorial() would return at once here, because m_tutorialStarted is already set when the
    // user arrives late.
    if (userArrived)
        initTutorial();
    else
        showTutorial();
}

void DrawerWidget::showTutorial()
{
    if (m_tutorialStarted)
        return;
    // Set even when nobody is signed in: this is what lets onUserState() start the tour later in
    // the same opening.
    m_tutorialStarted = true;
    if (m_user)
        initTutorial();
}

void DrawerWidget::initTutorial()
{
    // More than one check can get this far in one opening; the first makes the overlay and the
    // others stop here.
    if (m_tour || !m_host)
        return;
    auto target = [this](const char* id, const char* route, const QString& text) {
        return TourTarget {QString::fromLatin1(id), entry(QString::fromLatin1(route)), text};
    };
    const auto l = currentAppLocalizations(this);
    QList<TourTarget> targets {
        target("NotificationsMenu", Routes::pushList, l->drawer_tour_notifications()),
        target("SupportMenu", Routes::support, l->drawer_tour_support()),
        target("SettingsMenu", Routes::settings, l->drawer_tour_settings()),
        target("ProjectsMenu", Routes::projects, l->drawer_tour_projects()),
    };
    // The window is the parent, so the overlay is not deleted along with the menu, and the
    // destructor has to close it.
    m_tour = new TourOverlay(std::move(targets), l->cancel(), window());
    // Uses the same key that checkTour() reads before it offers the tour.
    m_tour->rememberIn(storage(), PreferenceKeys::tutorialDrawerShown);
    showTourLater(m_generation);
}

QCoro::Task<> DrawerWidget::showTourLater(int generation)
{
    QPointer<DrawerWidget> self(this);
    const int wait = AppScope::timingsOf(this).drawerTourDelayMs;
    co_await waitMs(wait);
    // The overlay may have been closed during the wait, which clears m_tour.
    if (!self || !stillOpen(generation) || !m_tour)
        co_return;
    m_tour->start();
}

// Returns null for a route that has no entry.
DrawerEntry* DrawerWidget::entry(const QString& route) const
{
    for (DrawerEntry* e : m_entries)
        if (e->route() == route)
            return e;
    return nullptr;
}

void DrawerWidget::paintEvent(QPaintEvent*)
{
    // The dimmed barrier, fading in with the panel.
    QPainter p(this);
    // Before the first slide the animation has no value, so m_open decides. Halfway through a
    // slide the alpha is int(138 * 0.5) = 69.
    const qreal shown = m_slide->currentValue().isValid() ? m_slide->currentValue().toReal() : (m_open ? 1.0 : 0.0);
    p.fillRect(rect(), QColor(0, 0, 0, int(138 * shown)));
}

void DrawerWidget::mousePressEvent(QMouseEvent* event)
{
    // A tap on the barrier closes the menu.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void DrawerWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool DrawerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The panel goes straight to its end position for the new size; a slide still running moves it
    // again at its next step.
    if (watched == m_host && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(m_host->rect());
        placePanel(m_open ? 1.0 : 0.0);
    }
    if (watched == m_name && event->type() == QEvent::MouseButtonRelease)
        nameTapped();
    // The base filter lets the event through, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
