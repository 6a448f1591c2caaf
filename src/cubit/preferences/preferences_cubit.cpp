/*
 * Makes sure a stored length unit exists, then serves the preference store as its unchanging
 * state.
 */
#include "cubit/preferences/preferences_cubit.h"

#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/preference_store.h"

PreferencesCubit::PreferencesCubit(PreferenceStore& store, QObject* parent)
    : Cubit(&store, parent)
{
    PreferenceStorageImpl::keepLengthUnit(store);
}
