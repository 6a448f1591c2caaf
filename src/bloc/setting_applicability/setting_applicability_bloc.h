#pragma once

#include "domain/entities/applicability_blocking_project.h"
#include "domain/entities/setting_applicability_entity.h"
#include "state_holder/bloc.h"

#include <QList>

#include <memory>

class DatabaseProvider;
class SettingApplicabilityRepository;

struct SettingApplicabilityEditSaveEvent {
    SettingApplicabilityEntity applicability;
};
struct SettingApplicabilityDeleteEvent {
    SettingApplicabilityEntity applicability;
};
using SettingApplicabilityEvent = std::variant<SettingApplicabilityEditSaveEvent, SettingApplicabilityDeleteEvent>;

struct SettingApplicabilityInitial { };
struct SettingApplicabilityListInitState {
    QList<SettingApplicabilityEntity> applicabilities;
};
struct SettingApplicabilityDeleteSuccessState {
    QString uuid;
};
struct SettingApplicabilityDeleteErrorState {
    QString code;
};
struct SettingApplicabilityDeleteBlockedProjectsState {
    QList<ApplicabilityBlockingProject> projects;
};
// A save failed; nothing of it was stored.
struct SettingApplicabilitySaveErrorState {
    QString message;
};
using SettingApplicabilityState = std::variant<SettingApplicabilityInitial, SettingApplicabilityListInitState,
    SettingApplicabilityDeleteSuccessState, SettingApplicabilityDeleteErrorState,
    SettingApplicabilityDeleteBlockedProjectsState, SettingApplicabilitySaveErrorState>;

namespace ApplicabilityDeleteCodes {
inline constexpr char hasSettingWorks[] = "cannot_delete_applicability_has_setting_works";
inline constexpr char hasProjectWorks[] = "cannot_delete_applicability_has_project_works";
inline constexpr char failed[] = "delete_failed";
} // namespace ApplicabilityDeleteCodes

// Stores a section from the section form and deletes sections: one holding catalogue
// works is refused, one used by room works in projects names those projects, one
// used by nothing is deleted together with its headings.
class SettingApplicabilityBloc : public Bloc<SettingApplicabilityEvent, SettingApplicabilityState> {
    Q_OBJECT
public:
    explicit SettingApplicabilityBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~SettingApplicabilityBloc() override;

    QCoro::Task<> on(SettingApplicabilityEditSaveEvent event);
    QCoro::Task<> on(SettingApplicabilityDeleteEvent event);

protected:
    QCoro::Task<> onEvent(SettingApplicabilityEvent event) override { return dispatchEvent(this, std::move(event)); }

private:
    std::unique_ptr<SettingApplicabilityRepository> m_repository;
    QList<SettingApplicabilityEntity> m_cache;
};
