/*
 * Turns sync events into locked runs and their outcomes into states. onEvent dispatches an event
 * to its handler, which wraps a call on m_services.operations in a repeatable Operation and passes
 * it to runManual or runLocked. Those take the locks and call executeSyncWithRetry, which checks
 * session and network, retries, and emits a complete or error state. The full sync and the restore
 * upload skip that path and call the operations directly under the run lock. Three progress flags
 * let on(SyncAllEvent) skip or join work under way; they go up before the first wait, so events
 * arriving during that wait see them.
 */
#include "bloc/sync/bloc/sync_bloc.h"

#include "bloc/sync/bloc/project_sync.h"

#include "bloc/sync/utils/sync_mutex.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

namespace {
const QString kSyncBlocTag = QStringLiteral("SyncBloc");
const QString kSyncBlocLog = QStringLiteral("SYNC");

void logSyncBloc(const QString& text)
{
    devLog(kSyncBlocTag, text, kSyncBlocLog);
}

// Clears a flag when the running step ends, however it ends.
class FlagReset {
public:
    // Does not raise the flag: the caller sets it just before. Only a reference is kept, so the
    // flag must outlive the guard. In a coroutine the guard lives in the frame and holds across
    // every co_await.
    explicit FlagReset(bool& flag, std::function<void()> after = {})
        : m_flag(flag)
        , m_after(std::move(after))
    {
    }
    ~FlagReset()
    {
        // Lowered before the callback, which therefore sees the flag already down. The callback
        // must not throw: an exception leaving a destructor ends the program.
        m_flag = false;
        if (m_after)
            m_after();
    }
    // A copy would lower the flag at its own end, while the step guarded by the other one still
    // runs.
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& m_flag;
    std::function<void()> m_after;
};
} // namespace

// `services` is moved from, so m_utils is built from m_services. Members are initialised in the
// order of their declaration, so m_services has to stay declared before m_utils.
SyncBloc::SyncBloc(Services services, QObject* parent)
    : Bloc<SyncEvent, SyncState>(SyncInitialState {}, parent)
    , m_services(std::move(services))
    , m_utils(m_services.sleeper, m_services.random, m_services.probe, m_services.probeHost)
{
}

SyncBloc::~SyncBloc() = default;

// Unlike signInGate, asks for a current user and does not look at a pending restore;
// on(SyncAllEvent) deals with the restore before it asks this.
bool SyncBloc::canUpload() const
{
    return m_services.user.currentUser().has_value() && m_services.user.sessionVerified();
}

// False while a restore is pending, so ordinary transfers stay back until the account has been
// uploaded again. A queued delete notice does not ask it.
bool SyncBloc::signInGate() const
{
    return m_services.user.sessionVerified() && !m_services.user.restorePending();
}

// Looks up with find because operator[] would insert an entry, which a const method cannot do. A
// type with no recorded run counts as 0.
int SyncBloc::retryCount(SyncType type) const
{
    auto found = m_retryCounts.find(type);
    return found == m_retryCounts.end() ? 0 : found->second;
}

// Events of one kind about the same object share a key and run one after another. Project 7 gives
// the event's name followed by "_7", project 8 the same name with "_8", and an event with neither
// id nor uuid its bare name.
QString SyncBloc::lockKey(const SyncEvent& event)
{
    const QString name = syncEventName(event);
    return std::visit(
        [&name](const auto& e) -> QString {
            using E = std::decay_t<decltype(e)>;
            // The choice is made at compile time for each event type: a new event with a `uuid`
            // member gets a key per object without a change here, while one identified by another
            // field needs its own branch.
            if constexpr (std::is_same_v<E, SyncProjectEvent>)
                return name + QLatin1Char('_') + QString::number(e.projectId);
            else if constexpr (requires { e.uuid; })
                return name + QLatin1Char('_') + e.uuid;
            else
                return name;
        },
        event);
}

bool SyncBloc::equalStates(const SyncState& current, const SyncState& next) const
{
    return syncStatesEqual(current, next);
}

QCoro::Task<> SyncBloc::onEvent(SyncEvent event)
{
    // Read before the event is moved into dispatchEvent, since handlerEnded needs it afterwards.
    const QString name = syncEventName(event);
    std::exception_ptr error;
    try {
        co_await dispatchEvent(this, std::move(event));
    } catch (...) {
        // Held back so that handlerEnded goes out after a failed handler too; the error is then
        // passed on to the caller.
        error = std::current_exception();
    }
    Q_EMIT handlerEnded(name);
    if (error)
        std::rethrow_exception(error);
}

// The callback holds a bare `this`, so the bloc must outlive any operation that still has it.
SyncEmit SyncBloc::emitter()
{
    return [this](SyncState state) { emitState(std::move(state)); };
}

// The texts are fetched at each attempt, not when the callback is made. The error that caused the
// retry is not shown in the state.
SyncUtils::RetryCallback SyncBloc::retryAnnouncer(SyncType type)
{
    return [this, type](int attempt, std::exception_ptr) {
        const auto l = interfaceTexts();
        emitState(SyncLoadingState {l->sync_retry_attempt(syncTypeDisplayName(type, *l), attempt), std::nullopt, type});
    };
}

// Failures of the operation end here as an error state and are not rethrown, so the calling
// handler finishes normally. `operation` is taken by value: it stays in this frame for as long as
// the attempts last.
QCoro::Task<> SyncBloc::executeSyncWithRetry(Operation operation, SyncType type, SyncDirection direction)
{
    // A queued notice is local work, so it passes over both the session check and the network
    // probe.
    const bool localOnly = direction == SyncDirection::queue;
    // Ends without a state and without touching the retry count.
    if (!localOnly && !signInGate())
        co_return;
    const QDateTime start = m_services.clock.now();
    if (!localOnly) {
        const bool online = co_await m_utils.isNetworkAvailable();
        if (!online) {
            // Being offline is reported with a count of 0 and leaves m_retryCounts alone: no
            // attempt was made.
            emitState(SyncErrorState {interfaceTexts()->sync_no_internet(), type, true, 0});
            co_return;
        }
    }
    SyncUtils::RetryCallback onRetry = retryAnnouncer(type);
    std::exception_ptr failure;
    try {
        co_await m_utils.withRetry<void>(operation, onRetry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_retryCounts[type] = 0;
        const qint64 spanMs = start.msecsTo(m_services.clock.now());
        SyncCompleteState done;
        done.syncType = type;
        done.totalProcessed = 1;
        // Milliseconds to microseconds: a run of 1500 ms is reported as 1500000.
        done.durationUs = spanMs * 1000;
        emitState(done);
        co_return;
    }
    // Counts failed runs in a row for this type, not the attempts inside a run: two failures give
    // 1, then 2, and a success returns it to 0. Uploads, downloads and queued notices of one type
    // share the counter.
    const int count = ++m_retryCounts[type];
    try {
        // Rethrown to sort it by type. Handlers are tried from top to bottom, so the one for
        // SyncGaveUpException, which needs attempts(), stays ahead of the general SyncException.
        std::rethrow_exception(failure);
    } catch (const SyncGaveUpException& e) {
        // A failure the user must act on shows its own message, and a request the server
        // refused its status; any other says what failed, in which direction (an upload
        // that first downloads may fail in its download), and after how many attempts.
        // Every part comes from the interface language's catalogue: the errors' own
        // texts (the toolkit's, the server's) go to the log.
        const std::optional<QString> stop = syncStopMessage(failure);
        const std::optional<SyncRefusal> refused = syncRefusal(failure);
        const SyncDirection failed = ProjectSync::pageMissing(failure) ? SyncDirection::download : direction;
        const auto l = interfaceTexts();
        const QString message = stop ? *stop
            : refused                ? syncRefusedMessage(type, refused->status, *l)
                                     : syncFailedMessage(failed, type, e.attempts(), *l);
        emitState(SyncErrorState {message, type, e.isRetryable(), count});
    } catch (const SyncException& e) {
        emitState(SyncErrorState {syncStopMessage(failure).value_or(e.message()), type, e.isRetryable(), count});
    } catch (...) {
        logSyncBloc(QStringLiteral("Неожиданная ошибка: ") + syncErrorText(failure));
        // An exception of another type carries no attempt count, so the message is given 1, and
        // the error is marked retryable.
        emitState(SyncErrorState {syncFailedMessage(direction, type, 1, *interfaceTexts()), type, true, count});
    }
}

// Returns an awaiter: the lock is held only once the caller has awaited it, and only as long as
// the caller keeps the guard. The isHeld test serves the log and the handlerWaiting signal; the
// waiting itself is done by acquire.
SyncMutex::AcquireAwaiter SyncBloc::runLock(const QString& eventName)
{
    const QString key = QString::fromLatin1(kRunKey);
    if (m_services.mutex.isHeld(key)) {
        logSyncBloc(eventName + QStringLiteral(": ждём окончания идущей синхронизации"));
        Q_EMIT handlerWaiting(eventName);
    }
    return m_services.mutex.acquire(key);
}

void SyncBloc::runStarted(const QString& eventName)
{
    Q_EMIT handlerStarted(eventName);
}

QCoro::Task<> SyncBloc::runLocked(
    QString eventName, QString key, Operation operation, SyncType type, SyncDirection direction)
{
    // A queued delete notice and the push download write no synced record: they run
    // beside a run, and a delete made meanwhile is noted at once.
    const bool writes = direction != SyncDirection::queue && type != SyncType::push;
    // Declared outside the block so the run lock lasts to the end of the method, and before
    // `guard`, so it is released after the event's own key.
    std::optional<SyncMutex::Guard> run;
    if (writes) {
        SyncMutex::Guard taken = co_await runLock(eventName);
        // Moved out of `taken`, which would otherwise release the run lock at the closing brace.
        run.emplace(std::move(taken));
        runStarted(eventName);
    }
    // Taken by the events that skip the run lock as well, so two delete notices for the same uuid
    // still go one after the other.
    SyncMutex::Guard guard = co_await m_services.mutex.acquire(key);
    co_await executeSyncWithRetry(std::move(operation), type, direction);
}

QCoro::Task<> SyncBloc::runManual(
    QString eventName, QString received, QString key, bool gated, Operation operation, SyncType type)
{
    logSyncBloc(eventName + QStringLiteral(" получен: ") + received);
    // Raised before any wait, so a SyncAllEvent arriving while this run queues for the lock is
    // skipped.
    m_manualSyncInProgress = true;
    logSyncBloc(eventName + QStringLiteral(": Автоматическая синхронизация заблокирована"));
    // Covers each way out, the early return below included.
    FlagReset reset(m_manualSyncInProgress,
        [eventName] { logSyncBloc(eventName + QStringLiteral(": Автоматическая синхронизация разблокирована")); });
    // Leaves before queuing for the lock and emits no state. An event that is not gated still
    // meets signInGate in executeSyncWithRetry.
    if (gated && !canUpload()) {
        logSyncBloc(eventName + QStringLiteral(": Выгрузка недоступна (нет пользователя)"));
        co_return;
    }
    // Run lock first, then the event's key, as in runLocked. Handlers taking them in opposite
    // orders could each hold what the other waits for.
    SyncMutex::Guard run = co_await runLock(eventName);
    runStarted(eventName);
    SyncMutex::Guard guard = co_await m_services.mutex.acquire(key);
    logSyncBloc(QStringLiteral("Захвачен мьютекс для ") + eventName + QStringLiteral(", начинаем синхронизацию"));
    co_await executeSyncWithRetry(std::move(operation), type, SyncDirection::upload);
    // Logged after a failed run too, because executeSyncWithRetry turns the failure into a state.
    logSyncBloc(eventName + QStringLiteral(" завершен"));
}

QCoro::Task<> SyncBloc::on(SyncProjectsEvent e)
{
    // A plain lambda that returns the task, so each attempt can call it for a fresh one. `replace`
    // is captured by value and handed on as an argument.
    Operation operation
        = [this, replace = e.replace] { return m_services.operations->syncProjects(replace, emitter()); };
    // The key is the bare event name, so a replacing and a merging upload exclude each other.
    co_await runManual(QString::fromLatin1(SyncEvents::syncProjects),
        QStringLiteral("replace=") + (e.replace ? QStringLiteral("true") : QStringLiteral("false")),
        QString::fromLatin1(SyncEvents::syncProjects), false, std::move(operation), SyncType::projects);
}

QCoro::Task<> SyncBloc::on(SyncProjectEvent e)
{
    Operation operation = [this, id = e.projectId] { return m_services.operations->syncProject(id, emitter()); };
    const QString key = lockKey(e);
    // The `true` makes this run gated: without a user it ends before waiting for a running sync.
    co_await runManual(QString::fromLatin1(SyncEvents::syncProject),
        QStringLiteral("projectId=") + QString::number(e.projectId), key, true, std::move(operation),
        SyncType::projects);
}

QCoro::Task<> SyncBloc::on(SyncSettingWorkEvent e)
{
    Operation operation = [this, uuid = e.uuid] { return m_services.operations->syncSettingWork(uuid, emitter()); };
    const QString key = lockKey(e);
    co_await runManual(QString::fromLatin1(SyncEvents::syncSettingWork), QStringLiteral("uuid=") + e.uuid, key, false,
        std::move(operation), SyncType::works);
}

// Queuing a delete notice is local work: it needs neither a confirmed session nor the
// network, so a delete made offline still reaches the server with the next sync.
QCoro::Task<> SyncBloc::on(SyncProjectDeleteEvent e)
{
    Operation operation = [this, uuid = e.uuid] { return m_services.operations->syncProjectDelete(uuid, emitter()); };
    // SyncDirection::queue is what lets this pass the run lock, the session check and the network
    // probe.
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::projects, SyncDirection::queue);
}

QCoro::Task<> SyncBloc::on(SyncSettingWorksUploadEvent e)
{
    // Checked here to avoid queuing for the run lock in vain. executeSyncWithRetry checks again,
    // as the session may have changed during the wait.
    if (!signInGate())
        co_return;
    Operation operation
        = [this, replace = e.replace] { return m_services.operations->syncSettingWorksUpload(replace, emitter()); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::works, SyncDirection::upload);
}

QCoro::Task<> SyncBloc::on(SyncSettingWorksDownloadEvent e)
{
    if (!signInGate())
        co_return;
    Operation operation = [this] { return m_services.operations->syncSettingWorksDownload(emitter()); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::works, SyncDirection::download);
}

QCoro::Task<> SyncBloc::on(SyncSettingWorkDeleteEvent e)
{
    Operation operation
        = [this, uuid = e.uuid] { return m_services.operations->syncSettingWorkDelete(uuid, emitter()); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::works, SyncDirection::queue);
}

QCoro::Task<> SyncBloc::on(SyncSettingStepDeleteEvent e)
{
    Operation operation
        = [this, uuid = e.uuid] { return m_services.operations->syncSettingStepDelete(uuid, emitter()); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::steps, SyncDirection::queue);
}

QCoro::Task<> SyncBloc::on(SyncSettingMaterialEvent e)
{
    Operation operation = [this, uuid = e.uuid] { return m_services.operations->syncSettingMaterial(uuid, emitter()); };
    // There is no early check here: without a verified session the event still waits its turn,
    // then ends quietly in executeSyncWithRetry.
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::materials, SyncDirection::upload);
}

QCoro::Task<> SyncBloc::on(SyncSettingMaterialDeleteEvent e)
{
    Operation operation
        = [this, uuid = e.uuid] { return m_services.operations->syncSettingMaterialDelete(uuid, emitter()); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::materials, SyncDirection::queue);
}

QCoro::Task<> SyncBloc::on(SyncSettingApplicabilityDeleteEvent e)
{
    Operation operation
        = [this, uuid = e.uuid] { return m_services.operations->syncSettingApplicabilityDelete(uuid, emitter()); };
    co_await runLocked(
        syncEventName(e), lockKey(e), std::move(operation), SyncType::applicabilities, SyncDirection::queue);
}

QCoro::Task<> SyncBloc::on(SyncSettingsEvent e)
{
    // Wraps the note of the time into the operation, so it is written within the attempt that
    // succeeded.
    Operation operation = [this] { return syncSettingsAndNote(); };
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::settings, SyncDirection::upload);
}

QCoro::Task<> SyncBloc::syncSettingsAndNote()
{
    const bool sent = co_await m_services.operations->syncSettings(emitter());
    // A false result leaves the time as it was, though the run still ends in a complete state; an
    // exception passes this line by and goes to the retry.
    if (sent) {
        m_lastSettingsSyncTime = m_services.clock.now();
        devLog(kSyncBlocTag,
            QStringLiteral("SyncSettingsEvent: Настройки успешно синхронизированы, _lastSettingsSyncTime обновлено"));
    }
}

QCoro::Task<> SyncBloc::on(SyncGetSettingMaterialsEvent e)
{
    if (!signInGate())
        co_return;
    Operation operation = [this] { return m_services.operations->syncGetSettingMaterials(emitter()); };
    co_await runLocked(
        syncEventName(e), lockKey(e), std::move(operation), SyncType::materials, SyncDirection::download);
}

QCoro::Task<> SyncBloc::on(SyncPushEvent e)
{
    Operation operation = [this] { return m_services.operations->syncGetPush(emitter()); };
    // SyncType::push keeps this out of the run lock, but its direction is download, so session and
    // network are still checked.
    co_await runLocked(syncEventName(e), lockKey(e), std::move(operation), SyncType::push, SyncDirection::download);
}

QCoro::Task<> SyncBloc::on(SyncAllEvent)
{
    // Tested before everything else: a pending restore takes the place of the full sync. A second
    // request during the restore upload returns at once.
    if (m_services.user.restorePending()) {
        if (!m_restoreUploadInProgress)
            co_await runRestoreUpload();
        co_return;
    }
    devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Получено событие синхронизации"));
    if (m_manualSyncInProgress) {
        devLog(kSyncBlocTag,
            QStringLiteral("SyncAllEvent: Выполняется ручная синхронизация, автоматическая синхронизация "
                           "заблокирована, пропускаем"));
        co_return;
    }
    if (syncStateIsBusy(state())) {
        devLog(kSyncBlocTag,
            QStringLiteral("SyncAllEvent: Синхронизация уже выполняется (%1), пропускаем").arg(syncStateName(state())));
        co_return;
    }
    if (!canUpload()) {
        devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Пользователь не загружен, выход"));
        co_return;
    }
    const QString key = QString::fromLatin1(SyncEvents::syncAll);
    // Reached when the first full sync is under way but the current state is not a busy one, for
    // instance while it still waits for the run lock; with a busy state the check above has
    // already ended this request.
    if (m_fullSyncUnderWay) {
        // The full sync asked for before this one has not ended: this request joins it
        // (ends with it) rather than running the same work again right after.
        devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Полная синхронизация уже идёт, присоединяемся к ней"));
        // Acquired just to wait: the guard is released on return and no work is done under it.
        SyncMutex::Guard joined = co_await m_services.mutex.acquire(key);
        devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Синхронизация завершена"));
        co_return;
    }
    {
        // Nothing suspends between the test above and this line, so a second event on the same
        // thread cannot slip in and start its own run.
        m_fullSyncUnderWay = true;
        // Declared before both guards, so the flag goes down after they are released.
        FlagReset underWay(m_fullSyncUnderWay);
        // Its own key first, then the run lock: a request that joins waits on the key
        // alone, so it ends when this run ends.
        SyncMutex::Guard guard = co_await m_services.mutex.acquire(key);
        SyncMutex::Guard run = co_await runLock(key);
        runStarted(key);
        // Asked again because both waits above may have let another run start or a manual one be
        // requested.
        if (syncStateIsBusy(state())) {
            devLog(kSyncBlocTag,
                QStringLiteral("SyncAllEvent: Синхронизация уже началась после захвата мьютекса, пропускаем"));
        } else if (m_manualSyncInProgress) {
            devLog(kSyncBlocTag,
                QStringLiteral("SyncAllEvent: Выполняется ручная синхронизация после захвата мьютекса, пропускаем"));
        } else {
            devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Захвачен мьютекс, вызываем _executeFullSync"));
            // Called without executeSyncWithRetry, so no retry or error state is added here. An
            // exception releases the guards and reaches onEvent, which rethrows it after
            // handlerEnded.
            co_await m_services.operations->fullSync(*this, emitter());
        }
    }
    devLog(kSyncBlocTag, QStringLiteral("SyncAllEvent: Синхронизация завершена"));
}

QCoro::Task<> SyncBloc::runRestoreUpload()
{
    // Up before the wait for the run lock, so further SyncAllEvents return instead of queuing a
    // second upload.
    m_restoreUploadInProgress = true;
    FlagReset reset(m_restoreUploadInProgress);
    const QString name = QString::fromLatin1(SyncEvents::syncAll);
    SyncMutex::Guard run = co_await runLock(name);
    runStarted(name);
    // Reports its own outcome: a failure of the upload ends there as an error state, with the
    // restore still pending for a later SyncAllEvent.
    co_await m_services.operations->restoreUpload(*this, emitter());
}
