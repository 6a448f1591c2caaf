/*
 * Holds the place reached in a rubric tree and emits the rubrics listed for it. A selection event
 * replaces the place and ends in a RubricFetchedState with the new list. Asking for a parent goes
 * past the events: the answer returns to the caller and neither the place nor the state changes,
 * so going up takes a selection event with that parent.
 */
#pragma once

#include "domain/entities/setting_rubric_entity.h"
#include "state_holder/bloc.h"

#include <QList>

#include <memory>
#include <optional>

class DatabaseProvider;
class SettingRubricRepository;

struct SettingRubricSelectRubricEvent {
    std::optional<SettingRubricEntity> rubric;
};
using SettingRubricEvent = std::variant<SettingRubricSelectRubricEvent>;

struct InitialState { };
struct RubricFetchedState {
    QList<SettingRubricEntity> rubrics;
};
using SettingRubricState = std::variant<InitialState, RubricFetchedState>;

// The sub-rubrics of the chosen rubric of the retail tree (the first level when
// none is chosen), and a rubric's parent.
class SettingRubricBloc : public Bloc<SettingRubricEvent, SettingRubricState> {
    Q_OBJECT
public:
    explicit SettingRubricBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingRubricBloc() override;

    const std::optional<SettingRubricEntity>& rubric() const { return m_rubric; }
    QCoro::Task<std::optional<SettingRubricEntity>> getParent(SettingRubricEntity rubric);

    QCoro::Task<> on(SettingRubricSelectRubricEvent event);

protected:
    QCoro::Task<> onEvent(SettingRubricEvent event) override { return dispatchEvent(this, std::move(event)); }

private:
    std::unique_ptr<SettingRubricRepository> m_repository;
    std::optional<SettingRubricEntity> m_rubric;
};
