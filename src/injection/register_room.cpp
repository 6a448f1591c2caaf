// Room editing.
#include "bloc/room_edit/room_edit_bloc.h"
#include "data/sqlite/database_provider.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerRoomDependencies(ServiceLocator& locator)
{
    // Each direct lookup starts a new edit holder with its own state; lookups through one Scope
    // share it.
    locator.registerFactory<RoomEditBloc>(
        [](ServiceLocator& l) { return makeStateHolder<RoomEditBloc>(*l.get<DatabaseProvider>()); });
}
