/*
 * Builds the lists behind the application's choice fields by calling one message getter per entry,
 * so the wording follows the catalogue passed in while order and keys are fixed here. Plain lists
 * carry meaning by position: moving or inserting an entry would give records already stored
 * another meaning, so a new entry belongs at the end. Keyed lists pair a language-independent key
 * with its title. Length units go through unitText, which makes them texts that parseUnitText can
 * read back.
 */
#include "constants/constants_localized.h"

#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "l10n/app_localizations.h"

QStringList getMeasurementWork(const AppLocalizations& loc)
{
    // AiContextBuilder sends these positions out as the "code" of each unit, and the estimate
    // preview looks unit titles up by them, so position 3 has to stay the man-hour in each
    // language.
    return {
        loc.measurement_linear_meter(),
        loc.measurement_square_meter(),
        loc.measurement_piece(),
        loc.measurement_man_hour(),
        loc.measurement_cubic_meter(),
        loc.measurement_set(),
        loc.measurement_point(),
    };
}

QStringList getMeasurementMaterialByL10n(const AppLocalizations& loc)
{
    return {
        loc.measurement_kilogram(),
        loc.measurement_square_meter(),
        loc.measurement_linear_meter(),
        loc.measurement_piece(),
        loc.measurement_bag(),
        loc.measurement_roll(),
        loc.measurement_bucket(),
        loc.measurement_sheet(),
        loc.measurement_package(),
        loc.measurement_liter(),
        loc.measurement_cubic_meter(),
    };
}

QStringList getMeasurementMaterial(const AppLocalizations& loc)
{
    return getMeasurementMaterialByL10n(loc);
}

TitledEntries getMeasurementCalculation(const AppLocalizations& loc)
{
    // The key is the part that does not change with the language; the title is for display. Note
    // that the door keys mix two forms, "hole_door_perimeter" and "hole_door_area" but
    // "door_count", and have to be matched literally.
    return {
        {QStringLiteral("ceil_perimeter"), loc.measurement_ceil_perimeter()},
        {QStringLiteral("floor_perimeter"), loc.measurement_floor_perimeter()},
        {QStringLiteral("wall_perimeter"), loc.measurement_wall_perimeter()},
        {QStringLiteral("ceil_area"), loc.measurement_ceil_area()},
        {QStringLiteral("floor_area"), loc.measurement_floor_area()},
        {QStringLiteral("wall_area"), loc.measurement_wall_area()},
        {QStringLiteral("ceil_thickness"), loc.measurement_ceil_thickness()},
        {QStringLiteral("floor_thickness"), loc.measurement_floor_thickness()},
        {QStringLiteral("wall_thickness"), loc.measurement_wall_thickness()},
        {QStringLiteral("window_perimeter"), loc.measurement_window_perimeter()},
        {QStringLiteral("window_area"), loc.measurement_window_area()},
        {QStringLiteral("window_count"), loc.measurement_window_count()},
        {QStringLiteral("hole_door_perimeter"), loc.hole_door_perimeter()},
        {QStringLiteral("hole_door_area"), loc.hole_door_area()},
        {QStringLiteral("door_count"), loc.hole_door_count()},
        {QStringLiteral("count"), loc.measurement_piece()},
    };
}

QStringList getProjectStatusList(const AppLocalizations& loc)
{
    return {
        loc.project_status_list_new(),
        loc.project_status_list_signing(),
        loc.project_status_list_signed(),
        loc.project_status_list_advance(),
        loc.project_status_list_in_progress(),
        loc.project_status_list_pending_payment(),
        loc.project_status_list_completed(),
        loc.project_status_list_archived(),
    };
}

QStringList getProjectSearchStatusList(const AppLocalizations& loc)
{
    // The extra front entry shifts the statuses by one: filter entry 3 is "signed", which is
    // status 2. Taking the rest from getProjectStatusList keeps both lists in step.
    return QStringList {loc.project_status_all()} + getProjectStatusList(loc);
}

QStringList getHoleTypes(const AppLocalizations& loc)
{
    // Window at 0 and door at 1 are relied on by the estimate executor, which writes these numbers
    // when it adds an opening.
    return {
        loc.hole_type_window(),
        loc.hole_type_door(),
        loc.hole_type_window_door(),
        loc.hole_type_ceiling_adjacent(),
        loc.hole_type_floor_adjacent(),
        loc.hole_type_through(),
        loc.hole_type_floor(),
        loc.hole_type_ceiling(),
        loc.hole_type_square_column(),
        loc.hole_type_round_column(),
    };
}

QStringList getDoorTypes(const AppLocalizations& loc)
{
    return {loc.door_type_one_side(), loc.door_type_two_sides()};
}

TitledEntries getLanguages(const AppLocalizations& loc)
{
    // The languages file gives each language's code and title key, in order.
    TitledEntries languages;
    // The title is a pointer to a getter of AppLocalizations, so it is called on the catalogue
    // given here.
    for (const AppLanguage& language : appLanguages())
        languages.append({language.code, (loc.*language.title)()});
    return languages;
}

QString unitShortName(const AppLocalizations& loc, int multiplier, const QString& storedShortName)
{
    // The multiplier identifies the unit because it does not depend on language: a unit saved with
    // a Russian short name and multiplier 100 still shows the current language's centimetre sign.
    switch (multiplier) {
    case 1:
        return loc.unit_meters_short();
    case 100:
        return loc.unit_centimeters_short();
    case 1000:
        return loc.unit_millimeters_short();
    default:
        return storedShortName;
    }
}

QStringList getUnits(const AppLocalizations& loc)
{
    return {
        unitText({loc.unit_meters(), loc.unit_meters_short(), 1}),
        unitText({loc.unit_centimeters(), loc.unit_centimeters_short(), 100}),
        unitText({loc.unit_millimeters(), loc.unit_millimeters_short(), 1000}),
    };
}
