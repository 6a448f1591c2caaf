// Document generation.
#include "bloc/contract/contract_bloc.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerDocumentDependencies(ServiceLocator& locator)
{
    // One contract holder for the whole program: the form and its viewer share it.
    locator.registerLazySingleton<ContractBloc>([](ServiceLocator& l) {
        // The function runs once, on the first lookup, so the set of services is settled then: one
        // registered afterwards never reaches this holder. A missing service becomes null instead
        // of an exception, and that includes the clock, which the estimate, act and rework holders
        // require.
        ContractBloc::ExportServices services;
        services.preferenceStorage = l.isRegistered<PreferenceStorage>() ? l.get<PreferenceStorage>() : nullptr;
        services.saveDialog = l.isRegistered<SaveDialog>() ? l.get<SaveDialog>() : nullptr;
        services.shareSheet = l.isRegistered<ShareSheet>() ? l.get<ShareSheet>() : nullptr;
        services.clock = l.isRegistered<Clock>() ? l.get<Clock>() : nullptr;
        return makeStateHolder<ContractBloc>(std::move(services));
    });
}
