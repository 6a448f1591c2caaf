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
        [](ServiceLocator&) { return makeStateHolder<ProjectsBloc>(DatabaseProvider::dbProvider()); });
    locator.registerFactory<ProjectBloc>(
        [](ServiceLocator&) { return makeStateHolder<ProjectBloc>(DatabaseProvider::dbProvider()); });
    locator.registerFactory<ProjectRoomsBloc>(
        [](ServiceLocator&) { return makeStateHolder<ProjectRoomsBloc>(DatabaseProvider::dbProvider()); });
    // A fresh wizard for every wizard screen.
    locator.registerFactory<WizardCubit>([](ServiceLocator& l) {
        return makeStateHolder<WizardCubit>(DatabaseProvider::dbProvider(), l.get<PreferenceStorage>());
    });
}
