#pragma once

#include "domain/entities/setting_step_entity.h"
#include "state_holder/bloc.h"

#include <QList>

#include <memory>

class DatabaseProvider;
class SettingStepRepository;

struct SettingStepListInitEvent { };
// Positions count from 0; `newIndex` is the stage's place after the move.
struct SettingStepReorderEvent {
    int oldIndex = 0;
    int newIndex = 0;
};
struct SettingStepDeleteEvent {
    qint64 id = 0;
};
struct SettingStepEditSaveEvent {
    SettingStepEntity step;
};
using SettingStepEvent
    = std::variant<SettingStepListInitEvent, SettingStepReorderEvent, SettingStepDeleteEvent, SettingStepEditSaveEvent>;

struct SettingStepInitial { };
struct SettingStepListInitState {
    QList<SettingStepEntity> steps; // by sort ascending
};
// A load or write failed; nothing of it was stored.
struct SettingStepErrorState {
    QString message;
};
using SettingStepState = std::variant<SettingStepInitial, SettingStepListInitState, SettingStepErrorState>;

// The stage catalogue: loads, reorders, deletes and stores stages. Events are handled
// one at a time, so a move always works on the list the previous one left.
class SettingStepBloc : public Bloc<SettingStepEvent, SettingStepState> {
    Q_OBJECT
public:
    explicit SettingStepBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingStepBloc() override;

    const QList<SettingStepEntity>& steps() const { return m_cache; }
    // The sort of a new stage: one above the largest in the list (a stage without
    // sort counts as 0), 1 when none is above 0.
    static qint64 nextSort(const QList<SettingStepEntity>& steps);

    QCoro::Task<> on(SettingStepListInitEvent event);
    QCoro::Task<> on(SettingStepReorderEvent event);
    QCoro::Task<> on(SettingStepDeleteEvent event);
    QCoro::Task<> on(SettingStepEditSaveEvent event);

protected:
    QCoro::Task<> onEvent(SettingStepEvent event) override { return dispatchEvent(this, std::move(event)); }
    EventMode eventMode(const SettingStepEvent&) const override { return EventMode::Sequential; }

private:
    QCoro::Task<> reload();
    void emitError(const std::exception& error);

    std::unique_ptr<SettingStepRepository> m_repository;
    QList<SettingStepEntity> m_cache;
};
