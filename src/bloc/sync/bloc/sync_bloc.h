#pragma once

#include "bloc/sync/bloc/sync_event.h"
#include "bloc/sync/bloc/sync_operations.h"
#include "bloc/sync/bloc/sync_state.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/sync_utils.h"
#include "state_holder/bloc.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>

class Clock;
class NetworkProbe;
class RandomSource;
class Sleeper;
class UserSession;

// The sync engine: the only holder that moves data between the local database and
// the server. Handlers start side by side; every run that writes synced records (an
// upload, a download, the full sync, the restore upload) holds the run lock for its
// whole length, so such runs never interleave: a second one waits for the first to
// end, and a second full sync asked for while one is under way joins it. Beneath it,
// work with the same lock key runs one at a time under the process's one SyncMutex.
// Queuing a delete notice and the push download write no synced record and run
// beside a run. A one-record or one-kind event runs its operation inside
// executeSyncWithRetry, which ends every run it starts with exactly one complete or
// error state.
class SyncBloc : public Bloc<SyncEvent, SyncState> {
    Q_OBJECT
public:
    // The run lock's key in the process's SyncMutex (shared by every engine), taken
    // before a handler's own key.
    static constexpr char kRunKey[] = "SyncRun";

    struct Services {
        UserSession& user;
        std::shared_ptr<SyncOperations> operations;
        SyncMutex& mutex;
        Clock& clock;
        Sleeper& sleeper;
        RandomSource& random;
        NetworkProbe& probe;
        QString probeHost;
    };

    explicit SyncBloc(Services services, QObject* parent = nullptr);
    ~SyncBloc() override;

    // A user is loaded and the server confirmed the session in this run.
    bool canUpload() const;
    // The session is confirmed and no server-side restore waits.
    bool signInGate() const;

    int retryCount(SyncType type) const;
    int syncCounter() const { return m_syncCounter; }
    void setSyncCounter(int value) { m_syncCounter = value; }
    std::optional<QDateTime> lastSettingsSyncTime() const { return m_lastSettingsSyncTime; }
    void setLastSettingsSyncTime(std::optional<QDateTime> time) { m_lastSettingsSyncTime = std::move(time); }
    bool manualSyncInProgress() const { return m_manualSyncInProgress; }
    bool restoreUploadInProgress() const { return m_restoreUploadInProgress; }
    // A full sync was asked for and has not ended (it may still wait for the run lock).
    bool fullSyncUnderWay() const { return m_fullSyncUnderWay; }

    SyncMutex& mutex() { return m_services.mutex; }
    Clock& clock() { return m_services.clock; }
    UserSession& user() { return m_services.user; }
    SyncUtils& utils() { return m_utils; }
    // Announces a state for the running handler (operations call it through SyncEmit).
    void emitSyncState(SyncState state) { emitState(std::move(state)); }

    // The lock key of a one-record event: its name, "_" and the id or uuid.
    static QString lockKey(const SyncEvent& event);

Q_SIGNALS:
    // A handler has ended, successfully or not, with the name of its event.
    void handlerEnded(const QString& eventName);
    // A handler that writes synced records waits for another run to end (the states
    // announced meanwhile are that run's), and then starts its own.
    void handlerWaiting(const QString& eventName);
    void handlerStarted(const QString& eventName);

protected:
    QCoro::Task<> onEvent(SyncEvent event) override;
    bool equalStates(const SyncState& current, const SyncState& next) const override;

private:
    friend class Bloc<SyncEvent, SyncState>;
    using Operation = std::function<QCoro::Task<>()>;

    QCoro::Task<> on(SyncProjectsEvent e);
    QCoro::Task<> on(SyncProjectEvent e);
    QCoro::Task<> on(SyncProjectDeleteEvent e);
    QCoro::Task<> on(SyncSettingWorksUploadEvent e);
    QCoro::Task<> on(SyncSettingWorksDownloadEvent e);
    QCoro::Task<> on(SyncSettingWorkEvent e);
    QCoro::Task<> on(SyncSettingWorkDeleteEvent e);
    QCoro::Task<> on(SyncSettingStepDeleteEvent e);
    QCoro::Task<> on(SyncSettingMaterialEvent e);
    QCoro::Task<> on(SyncSettingMaterialDeleteEvent e);
    QCoro::Task<> on(SyncSettingApplicabilityDeleteEvent e);
    QCoro::Task<> on(SyncSettingsEvent e);
    QCoro::Task<> on(SyncGetSettingMaterialsEvent e);
    QCoro::Task<> on(SyncPushEvent e);
    QCoro::Task<> on(SyncAllEvent e);

    // The shared sequence of the three manual uploads: the manual flag, the lock and
    // the wrapper. `gated`: the upload needs canUpload (the one-project upload).
    QCoro::Task<> runManual(
        QString eventName, QString received, QString key, bool gated, Operation operation, SyncType type);
    // Runs the operation under the key inside executeSyncWithRetry; one that writes
    // synced records (every one but a queued delete notice and the push download)
    // holds the run lock first.
    QCoro::Task<> runLocked(
        QString eventName, QString key, Operation operation, SyncType type, SyncDirection direction);
    // The run lock's awaiter for the event: says the handler waits when another run
    // holds the lock. After the wait the handler says it started (runStarted).
    SyncMutex::AcquireAwaiter runLock(const QString& eventName);
    void runStarted(const QString& eventName);
    // The probe, the retry rule and the final state, whose failure text names the
    // direction. A local operation (queuing a delete notice) needs neither a confirmed
    // session nor the network.
    QCoro::Task<> executeSyncWithRetry(Operation operation, SyncType type, SyncDirection direction);
    QCoro::Task<> runRestoreUpload();
    // The company-details upload; a success notes its time.
    QCoro::Task<> syncSettingsAndNote();
    SyncEmit emitter();
    SyncUtils::RetryCallback retryAnnouncer(SyncType type);

    Services m_services;
    SyncUtils m_utils;
    std::map<SyncType, int> m_retryCounts;
    int m_syncCounter = 0;
    std::optional<QDateTime> m_lastSettingsSyncTime;
    bool m_manualSyncInProgress = false;
    bool m_restoreUploadInProgress = false;
    bool m_fullSyncUnderWay = false;
};
