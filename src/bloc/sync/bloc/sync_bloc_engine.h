#pragma once

#include "bloc/sync/bloc/sync_event.h"
#include "bloc/sync/bloc/sync_state.h"
#include "core/services/sync_engine.h"

#include <memory>
#include <optional>

class SyncBloc;

// The request's typed event: the name picks the event, the values fill it. An
// unknown name or a missing or mistyped value gives none (and a log line).
std::optional<SyncEvent> syncEventFromRequest(const SyncRequest& request);

// SyncBloc behind the shell's SyncEngine seam.
class SyncBlocEngine : public SyncEngine {
    Q_OBJECT
public:
    explicit SyncBlocEngine(std::shared_ptr<SyncBloc> bloc, QObject* parent = nullptr);
    ~SyncBlocEngine() override;

    void add(SyncRequest request) override;
    QString stateName() const override;
    SyncStatus status() const override;
    bool isClosed() const override;
    void close() override;

    const SyncState& state() const;
    SyncBloc& bloc() { return *m_bloc; }

private:
    std::shared_ptr<SyncBloc> m_bloc;
};
