#include "cubit/preferences/preferences_cubit.h"

#include "core/services/preference_store.h"
#include "data/repository/preference_storage/preference_storage_impl.h"

PreferencesCubit::PreferencesCubit(PreferenceStore& store, QObject* parent)
    : Cubit(&store, parent)
{
    PreferenceStorageImpl::keepLengthUnit(store);
}
