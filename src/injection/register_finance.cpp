// Project documents and finances.
#include "bloc/account/account_bloc.h"
#include "bloc/finance/finance_bloc.h"
#include "bloc/report/report_bloc.h"
#include "bloc/rework/rework_bloc.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/sqlite/database_provider.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerFinanceDependencies(ServiceLocator& locator)
{
    // One act holder for the whole program: the lists, the act page, the send screen
    // and the viewer all work on the act opened last.
    locator.registerLazySingleton<ReportBloc>([](ServiceLocator& l) {
        ReportBloc::ExportServices exportServices;
        exportServices.saveDialog = l.isRegistered<SaveDialog>() ? l.get<SaveDialog>() : nullptr;
        exportServices.shareSheet = l.isRegistered<ShareSheet>() ? l.get<ShareSheet>() : nullptr;
        exportServices.preferences = l.isRegistered<PreferenceStorage>() ? l.get<PreferenceStorage>() : nullptr;
        exportServices.clock = l.get<Clock>();
        return makeStateHolder<ReportBloc>(*l.get<DatabaseProvider>(), std::move(exportServices));
    });
    // One invoice holder likewise, for the invoice list, page, send screen and viewer.
    locator.registerLazySingleton<AccountBloc>([](ServiceLocator& l) {
        AccountBloc::ExportServices exportServices;
        exportServices.saveDialog = l.isRegistered<SaveDialog>() ? l.get<SaveDialog>() : nullptr;
        exportServices.shareSheet = l.isRegistered<ShareSheet>() ? l.get<ShareSheet>() : nullptr;
        exportServices.preferences = l.isRegistered<PreferenceStorage>() ? l.get<PreferenceStorage>() : nullptr;
        return makeStateHolder<AccountBloc>(*l.get<DatabaseProvider>(), std::move(exportServices));
    });
    // One rework holder likewise: the send screen and the viewer export the rework
    // opened last.
    locator.registerLazySingleton<ReworkBloc>([](ServiceLocator& l) {
        ReworkBloc::ExportServices exportServices;
        exportServices.saveDialog = l.isRegistered<SaveDialog>() ? l.get<SaveDialog>() : nullptr;
        exportServices.shareSheet = l.isRegistered<ShareSheet>() ? l.get<ShareSheet>() : nullptr;
        exportServices.preferences = l.isRegistered<PreferenceStorage>() ? l.get<PreferenceStorage>() : nullptr;
        exportServices.clock = l.get<Clock>();
        return makeStateHolder<ReworkBloc>(*l.get<DatabaseProvider>(), std::move(exportServices));
    });
    locator.registerFactory<FinanceBloc>(
        [](ServiceLocator& l) { return makeStateHolder<FinanceBloc>(*l.get<DatabaseProvider>()); });
}
