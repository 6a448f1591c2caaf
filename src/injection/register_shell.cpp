// The shell's own pieces: the preference storage over the container's stores, the
// preferences holder, the watcher of the windows and the steady clock.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "core/services/app_lifecycle.h"
#include "core/services/monotonic_clock.h"
#include "cubit/preferences/preferences_cubit.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

void registerShellDependencies(ServiceLocator& locator)
{
    locator.registerFactory<PreferenceStorage>([](ServiceLocator& l) {
        return std::make_shared<PreferenceStorageImpl>(*l.get<PreferenceStore>(), *l.get<CredentialStore>());
    });
    locator.registerFactory<PreferencesCubit>(
        [](ServiceLocator& l) { return makeStateHolder<PreferencesCubit>(*l.get<PreferenceStore>()); });
    locator.registerLazySingleton<AppLifecycle>([](ServiceLocator&) { return std::make_shared<WindowLifecycle>(); });
    locator.registerLazySingleton<MonotonicClock>([](ServiceLocator&) { return std::make_shared<SteadyClock>(); });
}
