/*
 * Starts recurring syncs once a user is present, pauses them while the app is in the background,
 * and shows notices about their results. A user state or a resume starts the timer, its ticks go
 * through checkAndStartSync(), and the engine's state changes arrive in onEngineState(). A resume
 * also loads pushes on a separate engine and, after a wait, may show one pop-up. User states are
 * heard only after initState(); dispose() is final, and coroutines that wake after it check its
 * flag before they go on.
 */
#include "ui/background_sync.h"

#include "bloc/sync/bloc/sync_state.h"
#include "bloc/sync/bloc/sync_type.h"
#include "core/services/app_lifecycle.h"
#include "core/services/monotonic_clock.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/push_store.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/page.h"
#include "ui/widgets/push_popup.h"
#include "ui/widgets/snack_bar.h"

#include <QWidget>

#include <QCoroTimer>

#include <algorithm>

namespace {

void mainLog(const QString& text)
{
    devLog(QStringLiteral("Main"), text);
}

// The timer lives in the coroutine frame, so it survives the suspension and goes away when the
// wait ends.
QCoro::Task<> waitMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

BackgroundSync::BackgroundSync(Seams seams, QObject* parent)
    : QObject(parent)
    , m_seams(std::move(seams))
{
    connect(&m_seams.lifecycle, &AppLifecycle::paused, this, &BackgroundSync::onPaused);
    connect(&m_seams.lifecycle, &AppLifecycle::resumed, this, &BackgroundSync::onResumed);
    if (m_seams.engine)
        connect(m_seams.engine.get(), &SyncEngine::stateChanged, this, &BackgroundSync::onEngineState);
}

void BackgroundSync::onEngineState()
{
    const SyncStatus status = m_seams.engine->status();
    // Checked before the kind of run, so refused projects are reported whichever kind of sync met
    // them.
    if (!status.refusedTooLarge.isEmpty() || !status.refusedNotAccepted.isEmpty())
        showRefused(status.refusedTooLarge, status.refusedNotAccepted);
    if (status.kind != QLatin1String("all"))
        return;
    if (status.complete) {
        // A complete full run re-arms the notice, so a later stop is shown again.
        m_stopShown = false;
        return;
    }
    // Retryable errors stay silent, and a lasting one is shown once until a full run completes,
    // however many states repeat it.
    if (status.name != QLatin1String(SyncErrorState::name) || status.retryable || m_stopShown || m_disposed)
        return;
    // Without a window the flag stays unset, so a later error state can still show the notice.
    QWidget* anchor = m_seams.navigator ? m_seams.navigator() : nullptr;
    if (!anchor)
        return;
    m_stopShown = true;
    SnackBar::showError(anchor, status.message);
}

void BackgroundSync::showRefused(const QStringList& tooLarge, const QStringList& notAccepted)
{
    QWidget* anchor = m_seams.navigator ? m_seams.navigator() : nullptr;
    if (m_disposed || !anchor)
        return;
    // Titles gather for as long as one notice stands. If it lists A and B and a new report brings
    // B and C, the replacement lists A, B and C; once the notice is gone, the same report lists B
    // and C.
    if (!m_refusedNotice) {
        m_refusedTooLarge.clear();
        m_refusedNotAccepted.clear();
    }
    for (const QString& title : tooLarge)
        if (!m_refusedTooLarge.contains(title))
            m_refusedTooLarge << title;
    for (const QString& title : notAccepted)
        if (!m_refusedNotAccepted.contains(title))
            m_refusedNotAccepted << title;
    // The old notice is replaced rather than joined by a second one; deleting null is harmless
    // when there is none.
    delete m_refusedNotice.data();
    const auto l10n = currentAppLocalizations(anchor);
    m_refusedNotice = SnackBar::showUntilClosed(
        anchor, syncRefusedProjectsText(m_refusedTooLarge, m_refusedNotAccepted, *l10n), l10n->close());
}

BackgroundSync::~BackgroundSync()
{
    dispose();
    // Push engines whose request has not finished are still in this list, so they are closed here.
    for (const auto& engine : m_pushEngines)
        engine->close();
}

void BackgroundSync::initState()
{
    mainLog(QStringLiteral("initState: Инициализация UserBloc"));
    mainLog(QStringLiteral("initState: UserBloc hash = ") + QString::number(reinterpret_cast<quintptr>(&m_seams.user)));
    mainLog(QStringLiteral("initState: Отправка UserInitEvent"));
    // Connected before init(), so a state announced during that call is not missed.
    connect(&m_seams.user, &UserSession::stateChanged, this, &BackgroundSync::onUserState);
    m_seams.user.init();
    mainLog(QStringLiteral("initState: UserInitEvent отправлен, ожидаем загрузку пользователя"));
}

void BackgroundSync::dispose()
{
    if (m_disposed)
        return;
    // Must come before the flag is set, since stopTimer() returns early on a disposed object and
    // would leave the timer running.
    stopTimer();
    m_disposed = true;
    disconnect(&m_seams.lifecycle, nullptr, this, nullptr);
    disconnect(&m_seams.user, nullptr, this, nullptr);
}

void BackgroundSync::onUserState(const UserSessionState& state)
{
    mainLog(QStringLiteral("BlocListener: Получено состояние UserBloc: ") + state.typeName);
    if (!state.isUserData())
        return;
    // A pending restore asks for a sync at once instead of waiting for the first tick; the spacing
    // and busy checks still apply.
    if (m_seams.user.restorePending())
        checkAndStartSync();
    mainLog(QStringLiteral("BlocListener: UserData получен, userEntity = ") + UserSession::logMark(state.user));
    mainLog(QStringLiteral("BlocListener: _timerStarted = ") + QLatin1String(m_timerStarted ? "true" : "false"));
    if (state.user && !m_timerStarted) {
        mainLog(QStringLiteral("BlocListener: Условия выполнены, вызываем _startTimer()"));
        startTimer();
    } else if (!state.user) {
        mainLog(QStringLiteral("BlocListener: userEntity null, таймер не запускаем"));
    } else {
        mainLog(QStringLiteral("BlocListener: Таймер уже запущен, пропускаем"));
    }
}

void BackgroundSync::startTimer()
{
    if (m_disposed)
        return;
    mainLog(QStringLiteral("_startTimer: Попытка запуска таймера"));
    if (m_timerStarted) {
        mainLog(QStringLiteral("_startTimer: Таймер уже запущен, пропускаем"));
        return;
    }
    // onResumed() calls this without looking at the user, so the check has to be made here too.
    const std::optional<UserEntity> user = m_seams.user.currentUser();
    mainLog(QStringLiteral("_startTimer: Пользователь = ") + UserSession::logMark(user));
    if (!user) {
        mainLog(QStringLiteral("_startTimer: Пользователь не загружен, отменяем запуск таймера"));
        return;
    }
    m_timerStarted = true;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_seams.periods.timerMs);
    connect(m_timer, &QTimer::timeout, this, &BackgroundSync::onTick);
    m_timer->start();
    mainLog(QStringLiteral("_startTimer: Таймер успешно запущен"));
}

void BackgroundSync::stopTimer()
{
    if (m_disposed)
        return;
    mainLog(QStringLiteral("_stopTimer: Остановка таймера"));
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    m_timerStarted = false;
    mainLog(QStringLiteral("_stopTimer: Таймер остановлен"));
}

void BackgroundSync::onTick()
{
    if (m_seams.engine->isClosed()) {
        mainLog(QStringLiteral("Timer: SyncBloc закрыт, отменяем таймер"));
        if (m_timer) {
            m_timer->stop();
            // This runs inside the timer's own timeout signal, so the timer must outlive the call;
            // deleteLater() leaves its removal to the event loop.
            m_timer->deleteLater();
            m_timer = nullptr;
        }
        // Cleared so that a later user state or resume can start a new timer.
        m_timerStarted = false;
        return;
    }
    checkAndStartSync();
}

void BackgroundSync::checkAndStartSync()
{
    if (m_disposed)
        return;
    // A steady clock: a wall clock set back would hold every sync until it caught up.
    const qint64 now = m_seams.clock.elapsedMs();
    // No recorded start lets the first sync through. With a spacing of 60000 ms, for example,
    // 59999 ms since the last start logs 59 seconds and skips, while exactly 60000 goes on.
    if (m_lastSyncStartMs) {
        const qint64 elapsed = now - *m_lastSyncStartMs;
        if (elapsed < m_seams.periods.minimumSpacingMs) {
            mainLog(QStringLiteral("_checkAndStartSync: С прошлой синхронизации прошло только %1 сек, пропускаем")
                        .arg(elapsed / 1000));
            return;
        }
    }
    // A skip here leaves the last start time as it was, so the next tick may try again without a
    // fresh spacing period.
    if (m_seams.engine->isBusy()) {
        mainLog(QStringLiteral("_checkAndStartSync: Синхронизация уже выполняется (%1), пропускаем")
                    .arg(m_seams.engine->stateName()));
        return;
    }
    mainLog(QStringLiteral("_checkAndStartSync: Отправка SyncAllEvent"));
    // Spacing runs from start to start, so a sync that fails or takes long still counts.
    m_lastSyncStartMs = now;
    m_seams.engine->add(SyncRequest {QString::fromLatin1(SyncEvents::syncAll), {}});
}

void BackgroundSync::onPaused()
{
    stopTimer();
    // Ends the foreground period for the pop-up, so the next resume may show one again.
    m_popupFlag = false;
}

void BackgroundSync::onResumed()
{
    if (m_disposed)
        return;
    m_seams.user.refresh();
    // The refresh may already have started the timer through onUserState(); the started flag keeps
    // this call from making a second one.
    startTimer();
    // The task is not awaited: it runs up to its first wait here and finishes later by itself.
    loadPushesAndCheckUnread();
}

void BackgroundSync::endWhenPushesLoaded(std::shared_ptr<SyncEngine> engine)
{
    m_pushEngines.push_back(engine);
    // The lambda captures a plain pointer, because a shared one stored in the engine's own
    // connection would keep the engine alive through itself.
    SyncEngine* raw = engine.get();
    connect(raw, &SyncEngine::requestFinished, this, [this, raw](const QString& name) {
        if (name != QLatin1String(SyncEvents::syncPush))
            return;
        auto it
            = std::find_if(m_pushEngines.begin(), m_pushEngines.end(), [raw](const auto& e) { return e.get() == raw; });
        // A repeated finish signal finds the engine already taken out and does nothing.
        if (it == m_pushEngines.end())
            return;
        // Moved out before the erase, so the engine stays alive through close() and the rest of
        // the signal it is sending.
        std::shared_ptr<SyncEngine> finished = std::move(*it);
        m_pushEngines.erase(it);
        finished->close();
        // Released from the event loop, not inside the engine's own signal.
        QTimer::singleShot(0, this, [finished] {});
    });
}

QCoro::Task<> BackgroundSync::loadPushesAndCheckUnread()
{
    QPointer<BackgroundSync> self(this);
    try {
        mainLog(QStringLiteral("Запуск синхронизации пушей при открытии приложения"));
        std::shared_ptr<SyncEngine> pushEngine = m_seams.makeEngine();
        // Registered before the request is added, so even a finish reported during add() is
        // caught.
        endWhenPushesLoaded(pushEngine);
        pushEngine->add(SyncRequest {QString::fromLatin1(SyncEvents::syncPush), {}});
        const int wait = m_seams.periods.pushWaitMs;
        // The wait has a fixed length and does not follow the engine: the check runs afterwards
        // even if the push request is still going.
        co_await waitMs(wait);
        // The guard pointer is tested first, because reading m_disposed needs a live object.
        if (!self || m_disposed)
            co_return;
        co_await checkAndShowUnreadPush();
    } catch (const std::exception& e) {
        // On a resume nobody awaits this task, so an exception not logged here would go unnoticed.
        mainLog(QStringLiteral("Ошибка при загрузке пушей: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> BackgroundSync::checkAndShowUnreadPush()
{
    if (m_popupFlag)
        co_return;
    // Set whatever comes of the check: one pop-up per foreground period.
    m_popupFlag = true;
    QPointer<BackgroundSync> self(this);
    try {
        // Held weakly, since the window may be destroyed during the waits below.
        QPointer<QWidget> navigator = m_seams.navigator();
        if (!navigator)
            co_return;
        std::shared_ptr<PushStore> store = m_seams.pushStore();
        co_await store->markOlderThanLatestAsRead();
        const std::optional<PushEntity> latest = co_await store->getLatestUnreadPush();
        // Both store calls may suspend, so the object and the window are checked again before
        // either is used.
        if (!latest || !self || !navigator)
            co_return;
        devLog(QStringLiteral("PUSH"), QStringLiteral("Найден непрочитанный пуш: ") + latest->uuid);
        const int wait = m_seams.periods.popupWaitMs;
        co_await waitMs(wait);
        // The second wait gives everything another chance to go away, and a dispose() in the
        // meantime also cancels the pop-up.
        if (!self || !navigator || m_disposed)
            co_return;
        m_seams.popup.show(navigator, *latest);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("PUSH"),
            QStringLiteral("Ошибка при проверке непрочитанных пушей: ") + QString::fromUtf8(e.what()));
    }
}
