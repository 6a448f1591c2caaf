#pragma once

// The assistant's state holder as the program makes it, over a test's database and
// preferences, talking to a fake server's model; one executor serves both plans.
#include "bloc/ai/ai_assistant_bloc.h"
#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_plan_executor.h"
#include "core/ai/ai_read_tools.h"
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "data/repository/setting_applicability_repository.h"

inline std::shared_ptr<AiAssistantBloc> assistantHolder(const QString& serverUrl,
    std::shared_ptr<PreferenceStorage> storage, DatabaseProvider& db, std::shared_ptr<AiPlanExecutor> executor)
{
    return makeStateHolder<AiAssistantBloc>(
        AiAssistantBloc::Services {std::make_shared<AiAssistantRepositoryImpl>(serverUrl, 3000), std::move(storage),
            std::make_shared<AiReadTools>(ProjectRepository(db), RoomRepository(db), HoleRepository(db),
                WorkRepository(db), SettingWorkRepository(db), SettingApplicabilityRepository(db)),
            executor, executor,
            std::make_shared<AiContextBuilder>(SettingApplicabilityRepository(db), SettingWorkRepository(db))});
}
