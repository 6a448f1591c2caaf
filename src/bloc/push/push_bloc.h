#pragma once

#include "domain/entities/push_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <variant>

class PushRepository;
class SyncEngine;

struct LoadPushEvent {
    int offset = 0;
    int limit = 10;
};
struct RefreshPushListEvent { };
struct SyncPushFromServerEvent { };
struct MarkPushAsReadEvent {
    QString uuid;
};
using PushEvent = std::variant<LoadPushEvent, RefreshPushListEvent, SyncPushFromServerEvent, MarkPushAsReadEvent>;

struct PushInitialState { };
struct PushLoadingState { };
struct PushLoadedState {
    QList<PushEntity> pushes;
    bool hasMore = false; // the last page read was full
    bool isSyncing = false; // a download from the server is under way
    bool downloadFailed = false; // the last download read no list from the server
};
struct PushErrorState {
    QString message;
};
using PushState = std::variant<PushInitialState, PushLoadingState, PushLoadedState, PushErrorState>;

// The stored push messages page by page, newest first, and the download of new
// ones through a sync engine of its own (a new one per download). A page request
// that arrives while one is read is dropped.
class PushBloc : public Bloc<PushEvent, PushState> {
    Q_OBJECT
public:
    static constexpr int kRefreshLimit = 20;
    // The longest wait for the engine: one that skips the download says nothing.
    static constexpr int kSyncWaitMs = 30000;

    PushBloc(std::shared_ptr<PushRepository> repository, std::function<std::shared_ptr<SyncEngine>()> makeEngine,
        int syncWaitMs = kSyncWaitMs, QObject* parent = nullptr);
    ~PushBloc() override;

protected:
    QCoro::Task<> onEvent(PushEvent event) override;
    EventMode eventMode(const PushEvent& event) const override;
    void onClose() override;

private:
    friend class Bloc<PushEvent, PushState>;
    QCoro::Task<> on(LoadPushEvent e);
    QCoro::Task<> on(RefreshPushListEvent e);
    QCoro::Task<> on(SyncPushFromServerEvent e);
    QCoro::Task<> on(MarkPushAsReadEvent e);

    // Ends the wait for the engine: the subscription goes, the engine is closed and
    // released from the event loop; with `reload` the first page is read again.
    void endWait(bool reload);

    std::shared_ptr<PushRepository> m_repository;
    std::function<std::shared_ptr<SyncEngine>()> m_makeEngine;
    std::shared_ptr<SyncEngine> m_engine;
    QList<QMetaObject::Connection> m_subscription;
    QTimer m_waitTimer;
    bool m_downloadFailed = false; // of the last download
};
