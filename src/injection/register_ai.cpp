// AI assistant: the chat client, the read tools, the context builder, the executors
// of the two modes and the assistant's holder (one per root scope, so the
// conversation lasts the whole run). Without a server address nothing of the
// assistant is registered: no request can be made and the hosts show no button.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/ai/ai_assistant_bloc.h"
#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_estimate_executor.h"
#include "core/ai/ai_read_tools.h"
#include "core/ai/ai_works_executor.h"
#include "core/services/app_config.h"
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "data/sqlite/database_provider.h"
#include "domain/repositories/preference_storage/preference_storage.h"

void registerAiDependencies(ServiceLocator& locator)
{
    registerAiDependencies(locator, AppConfig::serverUrl());
}

void registerAiDependencies(ServiceLocator& locator, const QString& serverUrl)
{
    if (serverUrl.trimmed().isEmpty())
        return;
    locator.registerFactory<AiAssistantRepository>(
        [serverUrl](ServiceLocator&) { return std::make_shared<AiAssistantRepositoryImpl>(serverUrl); });
    locator.registerFactory<AiReadTools>([](ServiceLocator& l) {
        DatabaseProvider& db = *l.get<DatabaseProvider>();
        return std::make_shared<AiReadTools>(ProjectRepository(db), RoomRepository(db), HoleRepository(db),
            WorkRepository(db), SettingWorkRepository(db), SettingApplicabilityRepository(db));
    });
    locator.registerFactory<AiContextBuilder>([](ServiceLocator& l) {
        DatabaseProvider& db = *l.get<DatabaseProvider>();
        return std::make_shared<AiContextBuilder>(SettingApplicabilityRepository(db), SettingWorkRepository(db));
    });
    locator.registerFactory<AiEstimateExecutor>(
        [](ServiceLocator& l) { return std::make_shared<AiEstimateExecutor>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<AiWorksExecutor>(
        [](ServiceLocator& l) { return std::make_shared<AiWorksExecutor>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<AiAssistantBloc>([](ServiceLocator& l) {
        AiAssistantBloc::Services services {l.get<AiAssistantRepository>(), l.get<PreferenceStorage>(),
            l.get<AiReadTools>(), l.get<AiEstimateExecutor>(), l.get<AiWorksExecutor>(), l.get<AiContextBuilder>()};
        return makeStateHolder<AiAssistantBloc>(std::move(services));
    });
}
