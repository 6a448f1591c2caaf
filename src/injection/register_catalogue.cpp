// Work and material catalogues: their state holders.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/app_config.h"
#include "core/services/open_file_dialog.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/internet_storage_impl/catalog_search_repository_impl.h"
#include "data/sqlite/database_provider.h"

// All of these are factories: two direct lookups of a holder give two objects with separate state,
// while lookups through one Scope share a single object. The database provider is looked up
// without a guard, so a container lacking it fails with ServiceNotRegistered when a holder is
// first asked for, not during registration.
void registerCatalogueDependencies(ServiceLocator& locator)
{
    locator.registerFactory<SettingWorkBloc>([](ServiceLocator& l) {
        // The dialogs and the share sheet are registered by the program; a container
        // without them gives a holder whose file exchange reports an error.
        WorksExchangeSeams seams;
        // Each service is tested before its lookup because get throws for an unregistered type.
        // The test is repeated for each new holder, so a dialog registered later reaches the
        // holders built after it.
        if (l.isRegistered<SaveDialog>())
            seams.saveDialog = l.get<SaveDialog>();
        if (l.isRegistered<OpenFileDialog>())
            seams.openFileDialog = l.get<OpenFileDialog>();
        if (l.isRegistered<ShareSheet>())
            seams.shareSheet = l.get<ShareSheet>();
        return makeStateHolder<SettingWorkBloc>(*l.get<DatabaseProvider>(), std::move(seams));
    });
    locator.registerFactory<SettingApplicabilityBloc>(
        [](ServiceLocator& l) { return makeStateHolder<SettingApplicabilityBloc>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<SettingRubricBloc>(
        [](ServiceLocator& l) { return makeStateHolder<SettingRubricBloc>(*l.get<DatabaseProvider>()); });
    // The retailer's products for the chosen store.
    locator.registerFactory<CatalogSearchRepository>([](ServiceLocator&) {
        // The address is read from AppConfig for each repository built. The estimate holder uses
        // this type as well, but behind isRegistered: without this registration it would get a
        // null retailer, while the lookup of SettingMaterialEditBloc would throw.
        return std::make_shared<CatalogSearchRepositoryImpl>(AppConfig::retailerCatalogUrl(), ItemsSearchMapper());
    });
    locator.registerFactory<SettingMaterialBloc>(
        [](ServiceLocator& l) { return makeStateHolder<SettingMaterialBloc>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<SettingMaterialEditBloc>([](ServiceLocator& l) {
        // The repository comes from a factory, so each edit holder gets one of its own.
        return makeStateHolder<SettingMaterialEditBloc>(*l.get<DatabaseProvider>(), l.get<CatalogSearchRepository>());
    });
    locator.registerFactory<SettingStepBloc>(
        [](ServiceLocator& l) { return makeStateHolder<SettingStepBloc>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<SettingRoomBloc>(
        [](ServiceLocator& l) { return makeStateHolder<SettingRoomBloc>(*l.get<DatabaseProvider>()); });
}
