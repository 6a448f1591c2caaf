// Local storage: the repositories over the main database.
// Each repository lookup makes a new repository with its own data-access object;
// all of them share the container's database provider.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "data/repository/account_repository.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/complex_repository.h"
#include "data/repository/delete_repository.h"
#include "data/repository/expense_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/income_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_room_repository.h"
#include "data/repository/setting_rubric_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/setting_work_group_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "data/repository/work_repository.h"
#include "data/sqlite/database_provider.h"

namespace {
// The type cannot be deduced from the arguments, so each call names it. It must be constructible
// from a DatabaseProvider reference alone; a repository that needs more has to be registered by
// hand.
template <typename Repository>
void registerRepository(ServiceLocator& locator)
{
    // The repository receives a reference and no ownership, so the provider has to be kept alive
    // by the container. A provider registered as a factory would be destroyed right after the
    // repository was built.
    locator.registerFactory<Repository>(
        [](ServiceLocator& l) { return std::make_shared<Repository>(*l.get<DatabaseProvider>()); });
}
} // namespace

// Each entry is keyed by the concrete class named in the call, so a lookup through a base class
// would not find it. The order of the calls has no effect, since no repository is built until it
// is looked up.
void registerStorageDependencies(ServiceLocator& locator)
{
    registerRepository<DeleteRepository>(locator);

    registerRepository<ProjectRepository>(locator);
    registerRepository<RoomRepository>(locator);
    registerRepository<WorkRepository>(locator);
    registerRepository<MaterialRepository>(locator);
    registerRepository<HoleRepository>(locator);
    registerRepository<ComplexRepository>(locator);
    registerRepository<ApplicabilityRepository>(locator);
    registerRepository<ReportRepository>(locator);
    registerRepository<AccountRepository>(locator);
    registerRepository<ReworkRepository>(locator);
    registerRepository<IncomeRepository>(locator);
    registerRepository<ExpenseRepository>(locator);
    // The assistant's read tools and context builder construct their repositories directly from
    // the provider, as does the voice suggestion service for SettingWorkRepository. A different
    // registration here would therefore not reach them.
    registerRepository<SettingApplicabilityRepository>(locator);
    registerRepository<SettingMaterialRepository>(locator);
    registerRepository<SettingRoomRepository>(locator);
    registerRepository<SettingRubricRepository>(locator);
    registerRepository<SettingStepRepository>(locator);
    registerRepository<SettingWorkRepository>(locator);
    registerRepository<SettingWorkGroupRepository>(locator);
    registerRepository<SettingWorkMaterialRepository>(locator);
}
