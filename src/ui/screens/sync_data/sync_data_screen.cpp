/*
 * Runs one sync request from a page of its own and closes that page when the engine reports the
 * outcome. The first show that finds an app scope calls send(), which connects to the engine and
 * then adds the request. From there onState turns engine states into a message or an ending, while
 * onFinished catches a request that ended with neither. m_waiting mutes the states of another run,
 * and m_closing makes sure that only one ending takes place.
 */
#include "ui/screens/sync_data/sync_data_screen.h"

#include "bloc/sync/bloc/sync_state.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kDone = QStringLiteral("Синхронизация завершена успешно");
} // namespace

SyncDataScreen::SyncDataScreen(SyncRequest request, QWidget* parent)
    : Page(parent)
    , m_request(std::move(request))
    , m_bar(new AppBar(this))
    , m_message(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("syncDataScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addStretch();
    m_message->setObjectName(QStringLiteral("syncMessage"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    auto* text = new QHBoxLayout;
    text->setContentsMargins(10, 0, 10, 0);
    text->addWidget(m_message);
    layout->addLayout(text);
    layout->addSpacing(20);
    // An endless bar in the accent red on a translucent white track.
    m_progress->setObjectName(QStringLiteral("syncProgress"));
    // Minimum and maximum both 0 put QProgressBar into its busy mode, so no value is ever set.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 0, 20, 10);
    bottom->addWidget(m_progress);
    layout->addLayout(bottom);
    m_drawer = DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::splash));
}

void SyncDataScreen::retranslate()
{
    showMessage();
    paintBar();
}

void SyncDataScreen::paintBar()
{
    const Theme theme = currentTheme(this);
    QColor track = theme.onPrimary;
    // 110 of 255 is about 43% opacity. HexArgb below keeps this alpha in the style sheet; the
    // plain colour name would drop it.
    track.setAlpha(110);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                             " QProgressBar::chunk { background: %2; }")
                                  .arg(track.name(QColor::HexArgb), theme.primary.name(QColor::HexArgb)));
}

void SyncDataScreen::showMessage()
{
    // While m_shown is empty the text follows the current language; a message from the engine
    // stays as it was received, also after a language change.
    m_message->setText(m_shown.value_or(l10n()->sync_in_progress()));
}

void SyncDataScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    paintBar();
    send();
}

// Once per page: a page shown again (a theme change, a return from the side menu)
// sends nothing more.
void SyncDataScreen::send()
{
    if (m_sent)
        return;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    // Set only once a scope is found, so a show without one leaves the request to be sent on the
    // next show.
    m_sent = true;
    // The shared pointer keeps the engine alive as long as the page holds it, and the connections
    // below use the plain pointer.
    m_engineHold = scope->holder<SyncEngine>();
    m_engine = m_engineHold.get();
    // No message of the engine yet: "sync_in_progress" in the current language.
    m_shown.reset();
    showMessage();
    // Connected before add(), because a signal emitted while the request is being added would
    // otherwise be missed.
    connect(m_engine, &SyncEngine::stateChanged, this, &SyncDataScreen::onState);
    connect(m_engine, &SyncEngine::requestFinished, this, &SyncDataScreen::onFinished);
    connect(m_engine, &SyncEngine::requestWaiting, this, &SyncDataScreen::onWaiting);
    connect(m_engine, &SyncEngine::requestStarted, this, &SyncDataScreen::onStarted);
    m_engine->add(m_request);
}

void SyncDataScreen::onWaiting(const QString& name)
{
    // The engine serves other requests too, so the name tells whether the signal concerns this
    // one.
    if (name == m_request.name && !m_closing)
        m_waiting = true;
}

void SyncDataScreen::onStarted(const QString& name)
{
    if (name == m_request.name)
        m_waiting = false;
}

void SyncDataScreen::onState()
{
    // Leaving while closing keeps a late state from replacing the final text or closing the page a
    // second time.
    if (!m_engine || m_closing || m_waiting)
        return;
    const SyncStatus status = m_engine->status();
    if (status.name == QLatin1String(SyncErrorState::name)) {
        closeWithError(status.message);
        return;
    }
    if (status.name == QLatin1String(SyncLoadingState::name)) {
        m_shown = status.message;
        showMessage();
        return;
    }
    // The works state ends the page whatever its kind, but a complete state counts only with the
    // kind "projects"; with another kind it is ignored and the page stays open.
    const bool worksDone = status.name == QLatin1String(SyncSettingWorkCompleteState::name);
    // A projects request has ended well only with the engine's closing complete state:
    // the download's merged state comes while the upload still runs, and may fail.
    const bool projectsDone
        = status.name == QLatin1String(SyncCompleteState::name) && status.kind == QLatin1String("projects");
    if (!worksDone && !projectsDone)
        return;
    // Set before the delay starts, so a finished signal arriving within these 500 ms is not taken
    // for a refusal.
    m_closing = true;
    m_shown = kDone;
    showMessage();
    QPointer<SyncDataScreen> self(this);
    QTimer::singleShot(kCloseDelayMs, this, [self] {
        if (!self)
            return;
        // Another page may have been opened on top during the delay, and pop() without this check
        // would close that one instead.
        if (Navigator* nav = self->navigator(); nav && nav->currentPage() == self)
            nav->pop();
    });
}

// The engine ended the request without a closing or an error state: a gate refused
// it, and nothing more will come.
void SyncDataScreen::onFinished(const QString& name)
{
    // After a normal ending m_closing is already set, so only a request that never reached one
    // gets past this point.
    if (m_closing || name != m_request.name)
        return;
    closeWithError(l10n()->sync_not_available());
}

void SyncDataScreen::closeWithError(const QString& text)
{
    // Set first, so engine signals arriving while the error is shown or the page is popped are
    // ignored.
    m_closing = true;
    Navigator* nav = navigator();
    // The bar outlives the page: it is anchored on the navigator.
    SnackBar::showError(nav ? static_cast<QWidget*>(nav) : window(), text, kErrorMs);
    // Popping comes last, so no member is used once the page has been taken off the navigator.
    if (nav && nav->currentPage() == this)
        nav->pop();
}

void SyncDataScreen::paintEvent(QPaintEvent* event)
{
    Page::paintEvent(event);
    QPainter p(this);
    // Read on each paint, so a theme change shows the matching logo at the next repaint.
    const bool dark = currentTheme(this).dark;
    const QString logo = dark ? QStringLiteral("assets/images/logo/logo-white.svg")
                              : QStringLiteral("assets/images/logo/logo-colored.svg");
    // The logo's box is 60% of the page's width, up to 260, and is centred: a page 400 wide gives
    // 240 with 80 on each side, while one 500 wide is capped at 260 instead of 300.
    const QSizeF size(std::min(width() * 0.6, 260.0), 120);
    SvgPicture::paint(p, logo, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}
