#include "cubit/preferences/preferences_cubit.h"

#include "constants/stored_settings.h"
#include "core/services/preference_store.h"

PreferencesCubit::PreferencesCubit(std::shared_ptr<PreferenceStore> store, QObject* parent)
    : Cubit(store ? std::move(store) : PreferenceStore::instance(), parent)
{
    const QString unitKey = QString::fromLatin1(kUnitKey);
    if (!state()->containsKey(unitKey))
        state()->writeString(unitKey, unitText(defaultLengthUnit()));
}
