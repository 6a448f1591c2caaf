// Account, push messages and retailer lookup (the account holder is the container's
// only lazy singleton, in the shell's user-session seam). Until the push subsystem
// exists, its seam gets an empty stand-in: no stored messages.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/user/user_bloc_session.h"
#include "core/services/app_config.h"
#include "core/services/country_service.h"
#include "core/services/credential_store.h"
#include "core/services/preference_store.h"
#include "core/services/push_store.h"
#include "core/services/user_session.h"

void registerAccountDependencies(ServiceLocator& locator)
{
    locator.registerLazySingleton<UserSession>([](ServiceLocator& l) {
        return std::make_shared<UserBlocSession>(
            AppConfig::serverUrl(), *l.get<PreferenceStore>(), *l.get<CredentialStore>());
    });
    locator.registerLazySingleton<CountryService>([](ServiceLocator&) { return std::make_shared<CountryService>(); });
    locator.registerFactory<PushStore>([](ServiceLocator&) { return std::make_shared<EmptyPushStore>(); });
}
