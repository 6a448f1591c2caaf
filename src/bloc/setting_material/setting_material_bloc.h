#pragma once

#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class DatabaseProvider;
class SettingMaterialRepository;

struct SettingMaterialSelectRubricEvent {
    std::optional<SettingRubricEntity> rubric;
    std::optional<QString> text;
};
struct SettingMaterialRefreshEvent { };
struct SettingMaterialDeleteEvent {
    SettingMaterialEntity material;
};
struct DeleteAllSettingMaterialsEvent { };
using SettingMaterialEvent = std::variant<SettingMaterialSelectRubricEvent, SettingMaterialRefreshEvent,
    SettingMaterialDeleteEvent, DeleteAllSettingMaterialsEvent>;

struct SettingMaterialInitial { };
struct SettingMaterialFetchedState {
    QList<SettingMaterialEntity> materials;
};
struct SettingMaterialErrorState {
    QString message;
};
// "Delete unused" removed these materials (their uuids, for the server's delete
// notices); the list follows.
struct SettingMaterialUnusedDeletedState {
    QStringList uuids;
};
using SettingMaterialState = std::variant<SettingMaterialInitial, SettingMaterialFetchedState,
    SettingMaterialErrorState, SettingMaterialUnusedDeletedState>;

// The materials list of every materials screen: the last selected rubric and search
// text, and deletes. Events are handled one at a time in arrival order, so the list
// settles on the latest search text.
class SettingMaterialBloc : public Bloc<SettingMaterialEvent, SettingMaterialState> {
    Q_OBJECT
public:
    explicit SettingMaterialBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingMaterialBloc() override;

    const std::optional<SettingRubricEntity>& rubric() const { return m_rubric; }
    const std::optional<QString>& text() const { return m_text; }

    QCoro::Task<> on(SettingMaterialSelectRubricEvent event);
    QCoro::Task<> on(SettingMaterialRefreshEvent event);
    QCoro::Task<> on(SettingMaterialDeleteEvent event);
    QCoro::Task<> on(DeleteAllSettingMaterialsEvent event);

protected:
    QCoro::Task<> onEvent(SettingMaterialEvent event) override { return dispatchEvent(this, std::move(event)); }
    EventMode eventMode(const SettingMaterialEvent&) const override { return EventMode::Sequential; }

private:
    // Loads the current rubric and text; the fetched state, or the error state.
    QCoro::Task<> load();

    std::unique_ptr<SettingMaterialRepository> m_repository;
    std::optional<SettingRubricEntity> m_rubric;
    std::optional<QString> m_text;
};
