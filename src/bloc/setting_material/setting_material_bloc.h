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
// Reads the list again with as many rows as are loaded now.
struct SettingMaterialRefreshEvent { };
// The next page of the current list.
struct SettingMaterialMoreEvent { };
struct SettingMaterialDeleteEvent {
    SettingMaterialEntity material;
};
struct DeleteAllSettingMaterialsEvent { };
using SettingMaterialEvent = std::variant<SettingMaterialSelectRubricEvent, SettingMaterialRefreshEvent,
    SettingMaterialMoreEvent, SettingMaterialDeleteEvent, DeleteAllSettingMaterialsEvent>;

struct SettingMaterialInitial { };
// The loaded front of the list, in the list's order. A catalogue can hold tens of
// thousands of materials and a screen shows a few, so rows come a page at a time.
struct SettingMaterialFetchedState {
    QList<SettingMaterialEntity> materials;
    bool complete = true; // false: more rows follow on SettingMaterialMoreEvent
    qsizetype kept = 0; // rows at the front that are the previous state's (a next page was added)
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
// text, read a page at a time, and deletes. Events are handled one at a time in arrival order, so the list
// settles on the latest search text.
class SettingMaterialBloc : public Bloc<SettingMaterialEvent, SettingMaterialState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    explicit SettingMaterialBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingMaterialBloc() override;

    const std::optional<SettingRubricEntity>& rubric() const { return m_rubric; }
    const std::optional<QString>& text() const { return m_text; }

    QCoro::Task<> on(SettingMaterialSelectRubricEvent event);
    QCoro::Task<> on(SettingMaterialRefreshEvent event);
    QCoro::Task<> on(SettingMaterialMoreEvent event);
    QCoro::Task<> on(SettingMaterialDeleteEvent event);
    QCoro::Task<> on(DeleteAllSettingMaterialsEvent event);

protected:
    QCoro::Task<> onEvent(SettingMaterialEvent event) override { return dispatchEvent(this, std::move(event)); }
    EventMode eventMode(const SettingMaterialEvent&) const override { return EventMode::Sequential; }

private:
    // Loads the first `rows` rows (at least a page) of the current rubric and text; the
    // fetched state, or the error state.
    QCoro::Task<> load(qsizetype rows = kPageSize);
    qsizetype loadedRows() const;

    std::unique_ptr<SettingMaterialRepository> m_repository;
    std::optional<SettingRubricEntity> m_rubric;
    std::optional<QString> m_text;
};
