/*
 * Draws the logo page and chooses the page that replaces it. The first show event starts one
 * timer; when it fires, route() reads the stored preferences, counts the projects and asks the
 * navigator for the replacement. route() can suspend at each wait, and the page may be destroyed
 * meanwhile, so it keeps a guarded pointer and checks it before it goes on.
 */
#include "ui/screens/welcome/main_screen.h"

#include "bloc/projects/projects_bloc.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/svg_picture.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

MainScreen::MainScreen(ProjectCounter countProjects, int delayMs, QWidget* parent)
    : Page(parent)
    , m_countProjects(std::move(countProjects))
    , m_delayMs(delayMs)
    , m_bar(new AppBar(this))
    , m_loading(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    // The stretch takes the spare height, so the text and the waiting bar stay at the bottom,
    // clear of the logo that paintEvent() draws in the middle.
    layout->addStretch();
    m_loading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_loading);
    layout->addSpacing(20);
    layout->addLayout(waitingBar(this));
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::splash));
}

void MainScreen::retranslate()
{
    m_loading->setText(l10n()->loading());
}

void MainScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown again; a second timer would run route() twice.
    if (m_started)
        return;
    m_started = true;
    // The timer is not tied to the page: a page gone by then decides nothing.
    QPointer<MainScreen> self(this);
    QTimer::singleShot(m_delayMs, [self] {
        if (self)
            self->route();
    });
}

void MainScreen::paintEvent(QPaintEvent* event)
{
    Page::paintEvent(event);
    QPainter p(this);
    const bool dark = currentTheme(this).dark;
    const QString logo = dark ? QStringLiteral("assets/images/logo/logo-white.svg")
                              : QStringLiteral("assets/images/logo/logo-colored.svg");
    // The logo's box takes 60% of the width, up to 260: a page 400 wide gives 240 with 80 free on
    // each side, one 500 wide gives 260.
    const QSizeF size(std::min(width() * 0.6, 260.0), 120);
    SvgPicture::paint(p, logo, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

QCoro::Task<qint64> MainScreen::countProjects()
{
    if (m_countProjects)
        co_return co_await m_countProjects();
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return 0;
    // The local pointer keeps the bloc alive until the count is back.
    std::shared_ptr<ProjectsBloc> projects = scope->holder<ProjectsBloc>();
    const qint64 count = co_await projects->countProjects();
    co_return count;
}

QCoro::Task<> MainScreen::route()
{
    QPointer<MainScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    const std::optional<bool> welcome = co_await storage->get(PreferenceKeys::welcome);
    if (!self)
        co_return;
    // Only the presence of a value counts, not whether it is true.
    if (!welcome.has_value()) {
        if (Navigator* navigator = self->navigator())
            navigator->pushReplacementNamed(QString::fromLatin1(Routes::welcome));
        co_return;
    }
    const std::optional<bool> wizardShown = co_await storage->get(PreferenceKeys::wizardShown);
    if (!self)
        co_return;
    qint64 count = 0;
    try {
        count = co_await self->countProjects();
    } catch (const std::exception& e) {
        // A count that fails counts as no projects.
        devLog(QStringLiteral("MainScreen"), QStringLiteral("projects not counted: ") + QString::fromUtf8(e.what()));
        count = 0;
    }
    if (!self)
        co_return;
    Navigator* navigator = self->navigator();
    if (!navigator)
        co_return;
    // A wizard already shown or any project leads to the list: nothing stored and 3 projects gives
    // the list, nothing stored and 0 gives the wizard.
    const bool toProjects = wizardShown.value_or(false) || count != 0;
    navigator->pushReplacementNamed(QString::fromLatin1(toProjects ? Routes::projects : Routes::wizardOnboarding));
}
