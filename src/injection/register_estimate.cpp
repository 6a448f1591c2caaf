// Estimate and partner export.
#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "data/sqlite/database_provider.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerEstimateDependencies(ServiceLocator& locator)
{
    locator.registerFactory<EstimateBloc>(
        [](ServiceLocator&) { return makeStateHolder<EstimateBloc>(DatabaseProvider::dbProvider()); });
    // The act and rework lists read from storage until their own holders answer.
    locator.registerFactory<EstimateDocumentLists>(
        [](ServiceLocator&) { return std::make_shared<StoredEstimateDocumentLists>(DatabaseProvider::dbProvider()); });
}
