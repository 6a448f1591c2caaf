// Project documents and finances.
#include "bloc/finance/finance_bloc.h"
#include "data/sqlite/database_provider.h"
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerFinanceDependencies(ServiceLocator& locator)
{
    locator.registerFactory<FinanceBloc>(
        [](ServiceLocator& l) { return makeStateHolder<FinanceBloc>(*l.get<DatabaseProvider>()); });
}
