// Local storage: the preference store and the repositories over the main database.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "data/repository/delete_repository.h"
#include "data/repository/preference_storage/preference_storage_impl.h"

void registerStorageDependencies(ServiceLocator& locator)
{
    locator.registerFactory<PreferenceStorage>([](ServiceLocator&) { return std::make_shared<PreferenceStorageImpl>(); });
    locator.registerFactory<DeleteRepository>([](ServiceLocator&) { return std::make_shared<DeleteRepository>(); });
}
