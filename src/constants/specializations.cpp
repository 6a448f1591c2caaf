/*
 * Supplies the specialisation titles from the message catalogue and recognises the entry that
 * stands for a text of the user's own. The default has to remain the first title of the list.
 */
#include "constants/specializations.h"

#include "l10n/app_localizations.h"

QStringList Specializations::getSpecializations(const AppLocalizations& loc)
{
    return {
        loc.spec_turnkey_team(),
        loc.spec_turnkey_company(),
        loc.spec_turnkey_master(),
        loc.spec_electrician(),
        loc.spec_plumbing(),
        loc.spec_tiler(),
        loc.spec_painter(),
        loc.spec_plasterer(),
        loc.spec_flooring(),
        loc.spec_drywall(),
        loc.spec_screed(),
        loc.spec_mason(),
        loc.spec_construction(),
        loc.spec_outdoor(),
        loc.spec_handyman(),
        loc.spec_facades(),
        loc.spec_private_person(),
        loc.spec_other(),
    };
}

QString Specializations::getDefaultSpecialization(const AppLocalizations& loc)
{
    return loc.spec_turnkey_team();
}

bool Specializations::isOther(const AppLocalizations& loc, const QString& text)
{
    // The comparison is exact, including case, so a title of "other" saved in a different
    // interface language does not match here.
    return text == loc.spec_other();
}
