#pragma once

#include "bloc/sync/bloc/sync_event.h"
#include "bloc/sync/bloc/sync_operations.h"
#include "bloc/sync/bloc/sync_state.h"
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
class SyncMutex;
class UserSession;

// The sync engine: the only holder that moves data between the local database and
// the server. Every handler runs side by side with the others; work with the same
// lock key runs one at a time under the process's one SyncMutex. A one-record or
// one-kind event runs its operation inside executeSyncWithRetry, which ends every run
// it starts with exactly one complete or error state.
class SyncBloc : public Bloc<SyncEvent, SyncState> {
    Q_OBJECT
public:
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
    // Runs the operation under the key inside executeSyncWithRetry.
    QCoro::Task<> runLocked(QString key, Operation operation, SyncType type, SyncDirection direction);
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
};
