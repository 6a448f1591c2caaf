#include "ui/screens/settings/units_screen.h"

#include "constants/constants_localized.h"
#include "constants/stored_settings.h"
#include "core/services/preference_store.h"
#include "cubit/preferences/preferences_cubit.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"

void UnitsScreen::retranslate()
{
    QStringList names;
    for (const QString& text : getUnits(*l10n()))
        names << parseUnitText(text).value_or(LengthUnit {}).name;
    setEntries(l10n()->units(), names);
}

void UnitsScreen::chosen(int index)
{
    if (m_done)
        return;
    m_done = true;
    const QString text = getUnits(*l10n()).at(index);
    if (AppScope* scope = AppScope::of(this)) {
        PreferenceStore* store = scope->preferencesCubit()->state();
        // Not awaited: editors read the unit when they next open.
        store->setString(PreferenceKeys::unit.storedName(), text);
    }
    backToSettings();
}
