// Estimate and partner export.
#include "bloc/estimate/estimate_bloc.h"
#include "data/sqlite/database_provider.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerEstimateDependencies(ServiceLocator& locator)
{
    locator.registerFactory<EstimateBloc>(
        [](ServiceLocator&) { return makeStateHolder<EstimateBloc>(DatabaseProvider::dbProvider()); });
}
