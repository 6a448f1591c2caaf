#include "cubit/preferences/preferences_cubit.h"

#include "constants/stored_settings.h"
#include "core/services/preference_store.h"
#include "domain/repositories/preference_storage/preference_keys.h"

PreferencesCubit::PreferencesCubit(PreferenceStore& store, QObject* parent)
    : Cubit(&store, parent)
{
    const QString unitKey = PreferenceKeys::unit.storedName();
    if (!state()->containsKey(unitKey))
        state()->writeString(unitKey, unitText(defaultLengthUnit()));
}
