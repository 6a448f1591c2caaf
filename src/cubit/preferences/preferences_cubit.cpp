#include "cubit/preferences/preferences_cubit.h"

#include "constants/stored_settings.h"
#include "core/services/preference_store.h"

PreferencesCubit::PreferencesCubit(PreferenceStore& store, QObject* parent)
    : Cubit(&store, parent)
{
    const QString unitKey = QString::fromLatin1(kUnitKey);
    if (!state()->containsKey(unitKey))
        state()->writeString(unitKey, unitText(defaultLengthUnit()));
}
