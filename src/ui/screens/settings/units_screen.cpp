/*
 * Offers the localized length units as a list of names and stores the picked unit's full text, not
 * its name, before returning to the settings.
 */
#include "ui/screens/settings/units_screen.h"

#include "constants/constants_localized.h"
#include "constants/stored_settings.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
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
    // Set before anything else, so a second pick while the page is closing neither stores again
    // nor goes back twice.
    m_done = true;
    const QString text = getUnits(*l10n()).at(index);
    if (AppScope* scope = AppScope::of(this)) {
        // Not awaited: editors read the unit when they next open.
        scope->container().get<PreferenceStorage>()->set(PreferenceKeys::unit, text);
    }
    backToSettings();
}
