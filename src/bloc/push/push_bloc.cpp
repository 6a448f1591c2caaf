/*
 * Shows stored push messages page by page and refreshes them from the server. A sync event starts
 * a SyncEngine and returns without awaiting it; the engine's signals or the wait timer later call
 * endWait, which closes the engine and queues a RefreshPushListEvent to read the stored list.
 * m_downloadFailed carries the outcome from the signal to the list states emitted afterwards.
 */
#include "bloc/push/push_bloc.h"

#include "core/services/sync_engine.h"
#include "data/repository/push_repository.h"

#include <QPointer>

PushBloc::PushBloc(std::shared_ptr<PushRepository> repository, std::function<std::shared_ptr<SyncEngine>()> makeEngine,
    int syncWaitMs, QObject* parent)
    : Bloc(PushInitialState {}, parent)
    , m_repository(std::move(repository))
    , m_makeEngine(std::move(makeEngine))
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(syncWaitMs);
    // An engine that stays silent does not hold up the screen: after syncWaitMs the stored list is
    // reloaded anyway.
    connect(&m_waitTimer, &QTimer::timeout, this, [this] { endWait(true); });
}

PushBloc::~PushBloc()
{
    endWait(false);
}

QCoro::Task<> PushBloc::onEvent(PushEvent event)
{
    return dispatchEvent(this, std::move(event));
}

EventMode PushBloc::eventMode(const PushEvent& event) const
{
    // Two loads with the same offset running side by side would each append their page and show
    // its rows twice, so a load is the one event that is droppable.
    return std::holds_alternative<LoadPushEvent>(event) ? EventMode::Droppable : EventMode::Concurrent;
}

void PushBloc::onClose()
{
    endWait(false);
}

QCoro::Task<> PushBloc::on(LoadPushEvent e)
{
    try {
        if (!std::holds_alternative<PushLoadedState>(state()))
            emitState(PushLoadingState {});
        const QList<PushEntity> page = co_await m_repository->getPushList(e.limit, e.offset);
        // A full page counts as more to come: with a limit of 20, 20 rows give true and 7 give
        // false. If those 20 were the last, the next load brings an empty page and clears the
        // flag.
        const bool hasMore = page.size() == e.limit;
        if (const auto* loaded = std::get_if<PushLoadedState>(&state()))
            emitState(PushLoadedState {loaded->pushes + page, hasMore, false, m_downloadFailed});
        else
            emitState(PushLoadedState {page, hasMore, false, m_downloadFailed});
    } catch (const std::exception& error) {
        emitState(PushErrorState {QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> PushBloc::on(RefreshPushListEvent)
{
    try {
        const QList<PushEntity> first = co_await m_repository->getPushList(kRefreshLimit, 0);
        emitState(PushLoadedState {first, first.size() == kRefreshLimit, false, m_downloadFailed});
    } catch (const std::exception& error) {
        emitState(PushErrorState {QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> PushBloc::on(SyncPushFromServerEvent)
{
    if (const auto* loaded = std::get_if<PushLoadedState>(&state()))
        emitState(PushLoadedState {loaded->pushes, loaded->hasMore, true, false});
    else
        emitState(PushLoadingState {});
    try {
        // A sync still waiting is closed first, so its signals or timer cannot end the new wait.
        endWait(false);
        m_engine = m_makeEngine();
        if (!m_engine)
            throw std::runtime_error("no sync engine");
        SyncEngine* engine = m_engine.get();
        // The wait ends on the engine's first final state, or when its handler ends
        // without one (the engine skips a download it may not run).
        m_downloadFailed = false;
        // Connected before the request is added, so no state is missed. The failure flag is set
        // before endWait because the reload queued there puts it into the list state.
        m_subscription << connect(engine, &SyncEngine::stateChanged, this, [this, engine] {
            const QString name = engine->stateName();
            if (name == QLatin1String("SyncErrorState")
                || (name == QLatin1String("SyncPushCompleteState") && !engine->status().message.isEmpty()))
                m_downloadFailed = true;
            if (name.endsWith(QLatin1String("CompleteState")) || name == QLatin1String("SyncErrorState"))
                endWait(true);
        });
        m_subscription << connect(engine, &SyncEngine::requestFinished, this, [this](const QString& name) {
            if (name == QLatin1String(SyncEvents::syncPush))
                endWait(true);
        });
        m_waitTimer.start();
        engine->add(SyncRequest {QString::fromLatin1(SyncEvents::syncPush), {}});
    } catch (const std::exception& error) {
        // Stops the timer and drops the connections, so no late reload replaces the error state.
        endWait(false);
        emitState(PushErrorState {QString::fromUtf8(error.what())});
    }
    co_return;
}

QCoro::Task<> PushBloc::on(MarkPushAsReadEvent e)
{
    try {
        co_await m_repository->markAsRead(e.uuid);
    } catch (const std::exception&) {
        co_return;
    }
    if (const auto* loaded = std::get_if<PushLoadedState>(&state())) {
        QList<PushEntity> pushes = loaded->pushes;
        for (PushEntity& push : pushes)
            if (push.uuid == e.uuid)
                push = push.copyWith();
        emitState(PushLoadedState {std::move(pushes), loaded->hasMore, loaded->isSyncing, loaded->downloadFailed});
    }
}

void PushBloc::endWait(bool reload)
{
    // With nothing waiting, the steps up to the reload have no effect, so onClose and the
    // destructor can both call this.
    m_waitTimer.stop();
    for (const QMetaObject::Connection& connection : m_subscription)
        disconnect(connection);
    m_subscription.clear();
    if (m_engine) {
        // Moving the pointer out empties m_engine, so a repeated call does not close the engine
        // twice. The delayed lambda captures only the engine and does not need this bloc to be
        // alive still.
        std::shared_ptr<SyncEngine> engine = std::move(m_engine);
        engine->close();
        // Released from the event loop, never inside the engine's own signal.
        QTimer::singleShot(0, [engine] {});
    }
    if (reload)
        add(RefreshPushListEvent {});
}
