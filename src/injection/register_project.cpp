// Projects and the first-project wizard.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "cubit/wizard/wizard_cubit.h"
#include "data/sqlite/database_provider.h"
#include "domain/repositories/preference_storage/preference_storage.h"

void registerProjectDependencies(ServiceLocator& locator)
{
    // One instance each per scope; the root scope provides them to every screen.
    locator.registerFactory<ProjectsBloc>(
        [](ServiceLocator& l) { return makeStateHolder<ProjectsBloc>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<ProjectBloc>(
        [](ServiceLocator& l) { return makeStateHolder<ProjectBloc>(*l.get<DatabaseProvider>()); });
    locator.registerFactory<ProjectRoomsBloc>(
        [](ServiceLocator& l) { return makeStateHolder<ProjectRoomsBloc>(*l.get<DatabaseProvider>()); });
    // A fresh wizard for every wizard screen.
    locator.registerFactory<WizardCubit>([](ServiceLocator& l) {
        return makeStateHolder<WizardCubit>(*l.get<DatabaseProvider>(), l.get<PreferenceStorage>());
    });
}
