/*
 * Follows one messenger sign-in session until it leads to another page. The timer and the refresh
 * button both call pollNow(), which sends a check event to the user bloc; the answers arrive in
 * onState(), which either shows the new session through present() or navigates away. start()
 * fetches the bloc, ties polling to the program's pause and resume, opens the link and starts the
 * timer. It needs an AppScope, so pollNow() and startSmsFallback() call it too. Flags keep
 * repeated answers from requesting the SMS or logging the same step again.
 */
#include "ui/screens/account/max_auth_waiting_screen.h"

#include "core/helpers/web_url.h"
#include "core/services/analytics_service.h"
#include "core/services/app_lifecycle.h"
#include "core/services/url_launcher.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/complete_profile_screen.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace AccountScreens;

namespace {
const QString kCannotOpen = QStringLiteral("Не удалось открыть MAX. Попробуйте снова вручную.");

// The parameters common to the page's analytics events; the fallback and failure events append one
// more to them.
AnalyticsParams intentOf(const MaxAuthSessionEntity& session)
{
    return {{QStringLiteral("intent"), session.intent}};
}
} // namespace

MaxAuthWaitingScreen::MaxAuthWaitingScreen(MaxAuthSessionEntity session, QWidget* parent)
    : Page(parent)
    , m_session(std::move(session))
    , m_poll(new QTimer(this))
    , m_bar(new AppBar(this))
{
    // The timer is a child of the page and stays idle until startPolling(), so it cannot tick
    // before start() or after the page is gone.
    connect(m_poll, &QTimer::timeout, this, &MaxAuthWaitingScreen::pollNow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(16, 16, 16, 16), 12);
    QVBoxLayout* inner = nullptr;
    scroll.column->addWidget(FormKit::card(scroll.content, &inner, 20));
    auto* spinner = new CircularProgress(36, 4.0, scroll.content);
    inner->addWidget(spinner, 0, Qt::AlignHCenter);
    m_status = new QLabel(scroll.content);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    QFont title = m_status->font();
    title.setPixelSize(18);
    title.setBold(true);
    m_status->setFont(title);
    inner->addWidget(m_status);
    m_phone = new QLabel(scroll.content);
    m_phone->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_phone);
    m_message = new QLabel(scroll.content);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).danger.name()));
    inner->addWidget(m_message);
    m_open = new QPushButton(scroll.content);
    m_open->setProperty("raised", true);
    m_open->setMinimumHeight(44);
    m_refresh = new QPushButton(scroll.content);
    m_refresh->setProperty("outlined", true);
    m_refresh->setMinimumHeight(44);
    m_sms = textButton(scroll.content);
    scroll.column->addWidget(m_open);
    scroll.column->addWidget(m_refresh);
    scroll.column->addWidget(m_sms);
    scroll.column->addStretch();
    layout->addWidget(scroll.area);
    connect(m_open, &QPushButton::clicked, this, &MaxAuthWaitingScreen::openMaxAgain);
    connect(m_refresh, &QPushButton::clicked, this, &MaxAuthWaitingScreen::pollNow);
    connect(m_sms, &QPushButton::clicked, this, &MaxAuthWaitingScreen::startSmsFallback);
    // Fills the labels from the session passed in, so the page has its texts before the first
    // answer. The argument is the member itself, which makes the assignment in present() a
    // self-assignment.
    present(m_session);
    // After the first frame, inside the navigator.
    QMetaObject::invokeMethod(this, &MaxAuthWaitingScreen::start, Qt::QueuedConnection);
}

MaxAuthWaitingScreen::~MaxAuthWaitingScreen() = default;

void MaxAuthWaitingScreen::retranslate()
{
    // The title depends on the session as well as on this call, so present() sets it too.
    m_bar->setTitle(title());
    m_open->setText(QStringLiteral("↗  Открыть чат с ботом MAX"));
    m_refresh->setText(QStringLiteral("Обновить статус"));
    m_sms->setText(QStringLiteral("Использовать резервное SMS"));
}

void MaxAuthWaitingScreen::start()
{
    // Runs once, inside the window: queued after construction, or earlier when an
    // action comes first.
    if (m_started || !AppScope::of(this))
        return;
    // Set before the rest, so the start() inside pollNow() returns at once from here on. A call
    // without a scope leaves it false and can be repeated.
    m_started = true;
    m_bloc = userBloc(this);
    if (m_bloc)
        connect(m_bloc.get(), &UserBloc::changed, this, &MaxAuthWaitingScreen::onState);
    if (AppScope* scope = AppScope::of(this)) {
        if (auto lifecycle = scope->container().get<AppLifecycle>()) {
            connect(lifecycle.get(), &AppLifecycle::paused, this, [this] { m_poll->stop(); });
            // Polls at once on return, because the session may have moved on while the timer was
            // stopped, and only then starts a fresh interval.
            connect(lifecycle.get(), &AppLifecycle::resumed, this, [this] {
                pollNow();
                startPolling();
            });
        }
    }
    openMaxIfNeeded();
    startPolling();
}

QString MaxAuthWaitingScreen::title() const
{
    // Any intent other than "register" is worded as a sign-in.
    return m_session.intent == QLatin1String("register") ? QStringLiteral("Регистрация через MAX")
                                                         : QStringLiteral("Вход через MAX");
}

QString MaxAuthWaitingScreen::statusText() const
{
    // The status is the server's own word. One that matches none of these cases gets the general
    // waiting text at the end, so the label is not left blank.
    const QString& status = m_session.status;
    if (status == QLatin1String("pending"))
        return QStringLiteral("Откройте чат с ботом в MAX и нажмите «Старт».");
    if (status == QLatin1String("waiting_for_phone"))
        return QStringLiteral("Нажмите кнопку «Поделиться номером телефона» в чате с ботом MAX.");
    if (status == QLatin1String("ready_to_finalize"))
        return QStringLiteral("Номер получен. Завершаем авторизацию.");
    if (status == QLatin1String("fallback_required"))
        return QStringLiteral("Переходим на резервное подтверждение по SMS.");
    if (status == QLatin1String("completed"))
        return QStringLiteral("Авторизация успешно завершена!");
    if (status == QLatin1String("expired"))
        return QStringLiteral("Сессия истекла. Попробуйте снова.");
    // The session's own message comes first; the fixed text stands in only when there is none.
    if (status == QLatin1String("failed"))
        return m_session.message.value_or(QStringLiteral("Не удалось завершить авторизацию."));
    return QStringLiteral("Ожидаем подтверждение номера в MAX.");
}

bool MaxAuthWaitingScreen::isPolling() const
{
    return m_poll->isActive();
}

void MaxAuthWaitingScreen::present(const MaxAuthSessionEntity& session)
{
    // Must come first: title(), statusText() and the lines below read m_session, not the argument.
    m_session = session;
    m_bar->setTitle(title());
    m_status->setText(statusText());
    const QString phone = m_session.phoneMasked.value_or(QString());
    m_phone->setText(QStringLiteral("Номер: ") + phone);
    // Hidden without a number, so the bare prefix is not seen.
    m_phone->setVisible(!phone.isEmpty());
    const QString message = m_session.message.value_or(QString());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    // The manual SMS button belongs to registration only, the same condition under which onState()
    // starts the fallback by itself.
    m_sms->setVisible(m_session.intent == QLatin1String("register"));
}

void MaxAuthWaitingScreen::startPolling()
{
    // Restarting gives a full interval from now, and repeated calls still leave one running timer.
    m_poll->stop();
    m_poll->setInterval(AppScope::timingsOf(this).maxAuthPollMs);
    m_poll->start();
}

void MaxAuthWaitingScreen::pollNow()
{
    start();
    if (m_bloc)
        m_bloc->add(UserCheckMaxSessionEvent {m_session.sessionId});
}

void MaxAuthWaitingScreen::openMaxAgain()
{
    // Clears the latch, so each press tries the link again, while start() opens it only once.
    m_linkOpened = false;
    openMaxIfNeeded();
}

void MaxAuthWaitingScreen::openMaxIfNeeded()
{
    if (m_linkOpened)
        return;
    // Latched before the link is looked at: a missing link or a failed launch is not tried again
    // until openMaxAgain().
    m_linkOpened = true;
    const QString link = m_session.launchUrl.value_or(QString());
    if (link.isEmpty())
        return;
    AppScope* scope = AppScope::of(this);
    std::shared_ptr<UrlLauncher> launcher = scope ? scope->container().get<UrlLauncher>() : nullptr;
    // Strict parsing makes a malformed link invalid instead of repairing it. The tests below run
    // left to right, so the launch is tried only after all the others pass.
    const QUrl url(link, QUrl::StrictMode);
    // The server chose the link: only a web address is handed to another program.
    if (!launcher || !isWebUrl(url) || !launcher->canLaunch(url) || !launcher->launchExternally(url))
        showMessage(this, kCannotOpen);
}

void MaxAuthWaitingScreen::startSmsFallback()
{
    start();
    if (m_smsFallbackStarted || !m_bloc)
        return;
    // Set before the event is added, since an answer delivered during add() may lead back here. An
    // error state clears it again.
    m_smsFallbackStarted = true;
    m_bloc->add(UserStartMaxSmsFallbackEvent {m_session.sessionId});
}

void MaxAuthWaitingScreen::logFallback(const QString& reason)
{
    // One fallback event for each page, and the first reason wins. If the server required the
    // fallback, its reason is logged and the later "sms_ready" is dropped; if the user pressed the
    // SMS button first, "sms_ready" may be the one logged.
    if (m_fallbackSent)
        return;
    m_fallbackSent = true;
    if (AnalyticsService* sink = analytics(this)) {
        AnalyticsParams params = intentOf(m_session);
        params.append({QStringLiteral("reason"), reason});
        sink->logCustomEvent(QStringLiteral("max_auth_fallback"), params);
    }
}

void MaxAuthWaitingScreen::onState()
{
    const UserState state = m_bloc->state();
    if (auto pending = std::get_if<UserMaxAuthPendingState>(&state)) {
        present(pending->session);
        // Several polls can return this same status, so the flag limits the event to the first of
        // them.
        if (!m_phoneSharedSent && m_session.status == QLatin1String("ready_to_finalize")) {
            m_phoneSharedSent = true;
            if (AnalyticsService* sink = analytics(this))
                sink->logCustomEvent(QStringLiteral("max_auth_phone_shared"), intentOf(m_session));
        }
    } else if (auto fallback = std::get_if<UserMaxAuthFallbackRequiredState>(&state)) {
        // Shown first, because the reason and the intent read below must be those of the new
        // session.
        present(fallback->session);
        logFallback(m_session.reason.value_or(QStringLiteral("fallback_required")));
        // With any other intent the page stays as it is and the timer goes on polling.
        if (m_session.intent == QLatin1String("register"))
            startSmsFallback();
    } else if (auto ready = std::get_if<UserMaxAuthSmsFallbackReadyState>(&state)) {
        logFallback(QStringLiteral("sms_ready"));
        // The number of the SMS answer is preferred, then the session's, and an empty text if
        // neither has one.
        const QString phone = ready->sms.phoneMasked.value_or(m_session.phoneMasked.value_or(QString()));
        // Stopped before leaving, so no further tick asks about a session this page is done with.
        m_poll->stop();
        if (Navigator* navigator = this->navigator())
            navigator->pushReplacement(navigator->makePage<UserConfirm>(phone, ready->sms));
    } else if (auto completed = std::get_if<UserMaxAuthCompletedState>(&state)) {
        m_poll->stop();
        if (AnalyticsService* sink = analytics(this))
            sink->logCustomEvent(QStringLiteral("max_auth_completed"), intentOf(completed->session));
        Navigator* navigator = this->navigator();
        if (!navigator)
            return;
        // All three must hold for the name page: status "completed", a user present and the flag
        // set. A completed session with the flag but no user goes to the projects page.
        const bool needsProfile = completed->session.status == QLatin1String("completed")
            && completed->session.user.has_value() && completed->session.needsProfile;
        if (needsProfile)
            navigator->pushAndRemoveUntil(navigator->makePage<CompleteProfileScreen>(), Navigator::removeAll());
        else
            navigator->pushNamedAndRemoveUntil(QString::fromLatin1(Routes::projects), Navigator::removeAll());
    } else if (auto error = std::get_if<UserErrorState>(&state)) {
        // Lets the SMS be requested again after a failure. The timer is not stopped here, so
        // polling goes on after the message.
        m_smsFallbackStarted = false;
        if (AnalyticsService* sink = analytics(this)) {
            AnalyticsParams params = intentOf(m_session);
            params.append({QStringLiteral("message"), error->message});
            sink->logCustomEvent(QStringLiteral("max_auth_failed"), params);
        }
        showMessage(this, errorText(*l10n(), *error));
    }
}
