// Account, push messages and retailer lookup (the account holder is the container's
// only lazy singleton). Until the account and push subsystems exist, the shell's
// seams get their empty stand-ins: no user, no stored messages.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "core/services/country_service.h"
#include "core/services/push_store.h"
#include "core/services/user_session.h"

void registerAccountDependencies(ServiceLocator& locator)
{
    locator.registerLazySingleton<UserSession>([](ServiceLocator&) { return std::make_shared<NoUserSession>(); });
    locator.registerLazySingleton<CountryService>([](ServiceLocator&) { return std::make_shared<CountryService>(); });
    locator.registerFactory<PushStore>([](ServiceLocator&) { return std::make_shared<EmptyPushStore>(); });
}
