// Estimate and partner export.
#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/report/report_bloc.h"
#include "bloc/rework/rework_bloc.h"
#include "core/services/app_config.h"
#include "core/services/clock.h"
#include "core/services/lumora_pro_exporter_impl.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/internet_storage_impl/lumora_pro_repository_impl.h"
#include "data/sqlite/database_provider.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerEstimateDependencies(ServiceLocator& locator)
{
    // Each lookup gives a new holder, and its optional services are decided anew at that moment.
    locator.registerFactory<EstimateBloc>([](ServiceLocator& l) {
        EstimateBloc::ExportServices exportServices;
        exportServices.saveDialog = l.isRegistered<SaveDialog>() ? l.get<SaveDialog>() : nullptr;
        exportServices.shareSheet = l.isRegistered<ShareSheet>() ? l.get<ShareSheet>() : nullptr;
        exportServices.preferences = l.isRegistered<PreferenceStorage>() ? l.get<PreferenceStorage>() : nullptr;
        // The clock has no guard, unlike its neighbours: without a registered Clock this lookup
        // throws and no estimate holder can be made.
        exportServices.clock = l.get<Clock>();
        exportServices.retailer
            = l.isRegistered<CatalogSearchRepository>() ? l.get<CatalogSearchRepository>() : nullptr;
        return makeStateHolder<EstimateBloc>(*l.get<DatabaseProvider>(), std::move(exportServices));
    });
    // A new exporter, with its own partner client, for each export.
    locator.registerFactory<LumoraProExporter>([](ServiceLocator& l) {
        // The exporter and the closure below are given the same client, so isConfigured answers
        // for the client that the export uses. The closure's copy of the shared pointer keeps that
        // client alive as long as the closure exists.
        auto client = std::make_shared<LumoraProRepositoryImpl>(AppConfig::partnerUrl(), AppConfig::partnerToken());
        return std::make_shared<LumoraProExporterImpl>(
            *l.get<DatabaseProvider>(), client, [client] { return client->isConfigured(); });
    });
    // The acts and reworks come from their own holders.
    locator.registerFactory<EstimateDocumentLists>([](ServiceLocator& l) {
        // Only the wrapper is new. ReportBloc and ReworkBloc are lazy singletons registered with
        // the finance types, so the lists work on the same holders as the act and rework screens.
        return std::make_shared<HolderEstimateDocumentLists>(l.get<ReportBloc>(), l.get<ReworkBloc>());
    });
}
