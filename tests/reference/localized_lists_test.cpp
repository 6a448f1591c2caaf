/*
 * Checks that lists of translated texts keep their order, length and stored form. Each test loads
 * the Russian or English texts, or both, asks for a list and compares chosen positions with the
 * text getter expected there or with a literal. Entries are found by position, so one inserted in
 * the middle would shift the meaning of those after it.
 */
#include "constants/constants_localized.h"
#include "constants/specializations.h"
#include "constants/stored_settings.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<AppLocalizations> russian()
{
    return loadAppLocalizations(QStringLiteral("ru"));
}

std::shared_ptr<AppLocalizations> english()
{
    return loadAppLocalizations(QStringLiteral("en"));
}

} // namespace

TEST(LocalizedLists, UnitsInTheirFixedOrder)
{
    const auto ru = russian();
    const QStringList work = getMeasurementWork(*ru);
    // Stops the test on a wrong size, because with a shorter list the at() calls below would run
    // past its end.
    ASSERT_EQ(work.size(), 7);
    EXPECT_EQ(work.at(0), ru->measurement_linear_meter());
    EXPECT_EQ(work.at(1), ru->measurement_square_meter());
    EXPECT_EQ(work.at(2), ru->measurement_piece());
    EXPECT_EQ(work.at(6), ru->measurement_point());

    // The Russian material names are written into stored rows by a database upgrade.
    EXPECT_EQ(getMeasurementMaterialByL10n(*ru),
        (QStringList {QStringLiteral("кг"), QStringLiteral("кв.м."), QStringLiteral("п.м."), QStringLiteral("шт."),
            QStringLiteral("мешок"), QStringLiteral("рулон"), QStringLiteral("ведро"), QStringLiteral("лист"),
            QStringLiteral("упаковка"), QStringLiteral("л"), QStringLiteral("куб.м.")}));
    EXPECT_EQ(getMeasurementMaterial(*english()).at(0), english()->measurement_kilogram());
    EXPECT_EQ(getMeasurementMaterial(*english()).size(), 11);
}

TEST(LocalizedLists, QuantityKinds)
{
    const auto en = english();
    const TitledEntries kinds = getMeasurementCalculation(*en);
    QStringList keys;
    for (const auto& [key, title] : kinds)
        keys << key;
    // The whole key order is pinned as one string, so an added, dropped or moved kind fails.
    EXPECT_EQ(keys.join(u','),
        QStringLiteral("ceil_perimeter,floor_perimeter,wall_perimeter,ceil_area,floor_area,wall_area,"
                       "ceil_thickness,floor_thickness,wall_thickness,window_perimeter,window_area,"
                       "window_count,hole_door_perimeter,hole_door_area,door_count,count"));
    // A title getter isn't necessarily named after its key: the last key, count, takes the title
    // for pieces, and door_count at 14 takes hole_door_count().
    EXPECT_EQ(kinds.last().second, en->measurement_piece());
    EXPECT_EQ(kinds.at(14).second, en->hole_door_count());
    EXPECT_EQ(kinds.at(0).second, en->measurement_ceil_perimeter());
}

TEST(LocalizedLists, StatusesAndFilter)
{
    const auto en = english();
    const QStringList statuses = getProjectStatusList(*en);
    ASSERT_EQ(statuses.size(), 8);
    EXPECT_EQ(statuses.at(3), en->project_status_list_advance());
    const QStringList filter = getProjectSearchStatusList(*en);
    // The filter puts an entry for all projects in front of the eight statuses, so it has nine,
    // and from 1 on filter index n means status n - 1: index 8 is archived, status 7.
    ASSERT_EQ(filter.size(), 9);
    EXPECT_EQ(filter.at(0), en->project_status_all());
    EXPECT_EQ(filter.at(4), statuses.at(3)); // filter entry 4 stands for status 3
    EXPECT_EQ(filter.at(8), en->project_status_list_archived());
}

TEST(LocalizedLists, OpeningAndDoorTypes)
{
    const auto ru = russian();
    const QStringList holes = getHoleTypes(*ru);
    ASSERT_EQ(holes.size(), 10);
    EXPECT_EQ(holes.at(0), ru->hole_type_window());
    EXPECT_EQ(holes.at(1), ru->hole_type_door());
    EXPECT_EQ(holes.at(9), ru->hole_type_round_column());
    EXPECT_EQ(getDoorTypes(*ru), (QStringList {ru->door_type_one_side(), ru->door_type_two_sides()}));
}

TEST(LocalizedLists, Languages)
{
    const auto en = english();
    const TitledEntries languages = getLanguages(*en);
    // The places checked agree with supportedLanguageCodes(): az first, ru at 7 and bg last of 21.
    ASSERT_EQ(languages.size(), 21);
    EXPECT_EQ(languages.at(0), qMakePair(QStringLiteral("az"), en->language_azerbaijani_native()));
    EXPECT_EQ(languages.at(7), qMakePair(QStringLiteral("ru"), en->language_russian_native()));
    EXPECT_EQ(languages.at(20), qMakePair(QStringLiteral("bg"), en->language_bulgarian_native()));
}

TEST(LocalizedLists, UnitsAreStoredTexts)
{
    const auto ru = russian();
    const QStringList units = getUnits(*ru);
    ASSERT_EQ(units.size(), 3);
    // Compared character by character, including the space before the last colon, so a change of
    // spacing alone would fail.
    EXPECT_EQ(units.at(0),
        QStringLiteral("{\"Unit\": \"") + ru->unit_meters() + QStringLiteral("\", \"ShortName\": \"")
            + ru->unit_meters_short() + QStringLiteral("\", \"Multiplier\" : 1}"));
    // The multiplier tells how many of the unit make one metre: 1 for metres, 100 for centimetres.
    const int multipliers[] = {1, 100, 1000};
    for (int i = 0; i < 3; ++i) {
        const auto unit = parseUnitText(units.at(i));
        ASSERT_TRUE(unit.has_value());
        EXPECT_EQ(unit->multiplier, multipliers[i]);
    }
    EXPECT_EQ(parseUnitText(units.at(1))->shortName, ru->unit_centimeters_short());
}

TEST(Specializations, ListDefaultAndOther)
{
    const auto ru = russian();
    const auto en = english();
    const QStringList list = Specializations::getSpecializations(*ru);
    ASSERT_EQ(list.size(), 18);
    EXPECT_EQ(list.first(), ru->spec_turnkey_team());
    EXPECT_EQ(list.last(), ru->spec_other());
    EXPECT_EQ(Specializations::getDefaultSpecialization(*ru), ru->spec_turnkey_team());
    // The answer comes from comparing the title with the text of the language passed in, so free
    // text typed by a user counts as an ordinary title, as the last check shows.
    EXPECT_TRUE(Specializations::isOther(*ru, ru->spec_other()));
    // A title stored while another language was current is not "other" now.
    ASSERT_NE(en->spec_other(), ru->spec_other());
    EXPECT_FALSE(Specializations::isOther(*ru, en->spec_other()));
    EXPECT_FALSE(Specializations::isOther(*ru, QStringLiteral("Плиточник и сантехник")));
}
