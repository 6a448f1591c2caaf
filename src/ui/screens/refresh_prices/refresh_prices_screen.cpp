/*
 * Runs one estimate event while the page is shown and closes the page with the outcome. The first
 * showEvent calls start, which takes the wake lock and the EstimateBloc from the AppScope,
 * connects onState and then adds the event. onState turns the states that follow into a material
 * title or a call to finish. m_started and m_finished keep the start and the end from happening
 * twice.
 */
#include "ui/screens/refresh_prices/refresh_prices_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "core/services/wake_lock.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kMessageMs = 4000;
}

RefreshPricesScreen::RefreshPricesScreen(std::optional<EstimateEvent> estimateEvent, QWidget* parent)
    : Page(parent)
    , m_event(std::move(estimateEvent))
    , m_bar(new AppBar(this))
    , m_material(new QLabel(this))
    , m_updating(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    // Pushes the texts and the bar to the bottom, leaving the middle free for the logo that
    // paintEvent draws there.
    layout->addStretch();
    m_material->setObjectName(QStringLiteral("refreshMaterial"));
    m_material->setAlignment(Qt::AlignHCenter);
    m_material->setWordWrap(true);
    m_material->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_material);
    layout->addSpacing(8);
    m_updating->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_updating);
    layout->addSpacing(20);
    layout->addLayout(waitingBar(this));
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::splash));
}

RefreshPricesScreen::~RefreshPricesScreen()
{
    // The display may sleep again once the page is gone, however it closed.
    if (m_wakeLock)
        m_wakeLock->disable();
}

void RefreshPricesScreen::retranslate()
{
    m_updating->setText(l10n()->prices_updating());
}

QString RefreshPricesScreen::currentTitle() const
{
    return m_material->text();
}

void RefreshPricesScreen::paintEvent(QPaintEvent* event)
{
    Page::paintEvent(event);
    QPainter p(this);
    const bool dark = currentTheme(this).dark;
    const QString logo = dark ? QStringLiteral("assets/images/logo/logo-white.svg")
                              : QStringLiteral("assets/images/logo/logo-colored.svg");
    // 60 % of the width, but at most 260: a page 400 wide gives 240, one 600 wide gives 260.
    const QSizeF size(std::min(width() * 0.6, 260.0), 120);
    SvgPicture::paint(p, logo, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void RefreshPricesScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page gets this event each time it is shown again; without the flag the refresh would be
    // started anew.
    if (m_started)
        return;
    m_started = true;
    start();
}

void RefreshPricesScreen::start()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    ServiceLocator& locator = scope->container().locator();
    // The wake lock is optional. Where none is registered m_wakeLock stays null, which the
    // destructor allows for.
    if (locator.isRegistered<WakeLock>()) {
        m_wakeLock = locator.get<WakeLock>();
        m_wakeLock->enable();
    }
    // finish pops the page, which should not happen inside its own showEvent, so the call waits
    // for the event loop. The empty text closes the page without a message.
    if (!m_event) {
        // Nothing to run: the page would wait for ever.
        QTimer::singleShot(0, this, [this] { finish(QString(), false); });
        return;
    }
    m_bloc = scope->holder<EstimateBloc>();
    connect(m_bloc.get(), &StateHolder::changed, this, &RefreshPricesScreen::onState);
    m_bloc->add(*m_event);
}

void RefreshPricesScreen::onState()
{
    if (m_finished)
        return;
    // A copy, because finish takes the error's message by reference and still reads it after the
    // page is popped.
    const EstimateState state = m_bloc->state();
    if (const auto* looking = std::get_if<EstimateUpdateMaterialState>(&state))
        m_material->setText(looking->material.title.value_or(QString()));
    else if (std::holds_alternative<EstimateUpdatePricesState>(state))
        finish(l10n()->success_prices_updated(), false);
    else if (const auto* error = std::get_if<EstimateErrorState>(&state))
        finish(error->message, true);
}

void RefreshPricesScreen::finish(const QString& text, bool failed)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_bloc)
        disconnect(m_bloc.get(), nullptr, this, nullptr);
    Navigator* nav = navigator();
    // Navigator, anchor and colour are fetched before the pop, while the page still has its place
    // in the window. After it the code uses locals alone, and the message hangs on the navigator,
    // which outlasts this page.
    QWidget* anchor = nav ? static_cast<QWidget*>(nav) : window();
    const QColor success = currentTheme(this).success;
    if (nav)
        nav->pop();
    if (text.isEmpty() || !anchor)
        return;
    if (failed)
        SnackBar::showError(anchor, text, kMessageMs);
    else
        SnackBar::show(anchor, text, kMessageMs, success);
}
