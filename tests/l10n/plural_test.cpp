// Counted messages: each language's plural rule picks the form of a whole number,
// and the texts built from them read as the language counts.
#include "l10n/app_localizations.h"
#include "l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row of the table below. The strings are literals, so the pointers stay valid for the whole
// run, and language also supplies the first half of the generated test name.
struct RuleCase {
    const char* language;
    long long n;
    const char* category;
};

class PluralRule : public ::testing::TestWithParam<RuleCase> { };

TEST_P(PluralRule, GivesTheCategoryOfTheNumber)
{
    const auto& c = GetParam();
    EXPECT_EQ(PluralRules::category(c.language, c.n), c.category) << c.language << " " << c.n;
}

// The numbers sit where rules turn. Russian looks at the last digit unless the last two are 11 to
// 14: 21 is "one", but 11 and 111 are "many". Polish keeps "one" for 1 itself, so 21 is "many".
// Romanian 101 is "few" because its last two digits, 01, fall in 1 to 19, while 20 is "other". The
// name made at the end, such as ru_21, must be unique and hold letters, digits and underscores, so
// a repeated pair or a negative number cannot be added as it stands.
INSTANTIATE_TEST_SUITE_P(Cldr, PluralRule,
    ::testing::Values(RuleCase {"ru", 1, "one"}, RuleCase {"ru", 2, "few"}, RuleCase {"ru", 5, "many"},
        RuleCase {"ru", 11, "many"}, RuleCase {"ru", 21, "one"}, RuleCase {"ru", 22, "few"},
        RuleCase {"ru", 25, "many"}, RuleCase {"ru", 111, "many"}, RuleCase {"ru", 0, "many"},
        RuleCase {"uk", 14, "many"}, RuleCase {"be", 34, "few"}, RuleCase {"sr", 5, "other"},
        RuleCase {"sr", 23, "few"}, RuleCase {"pl", 1, "one"}, RuleCase {"pl", 2, "few"}, RuleCase {"pl", 5, "many"},
        RuleCase {"pl", 12, "many"}, RuleCase {"pl", 22, "few"}, RuleCase {"pl", 21, "many"}, RuleCase {"cs", 1, "one"},
        RuleCase {"cs", 4, "few"}, RuleCase {"cs", 5, "other"}, RuleCase {"sk", 0, "other"}, RuleCase {"lt", 1, "one"},
        RuleCase {"lt", 9, "few"}, RuleCase {"lt", 10, "other"}, RuleCase {"lt", 11, "other"},
        RuleCase {"lt", 21, "one"}, RuleCase {"lv", 0, "zero"}, RuleCase {"lv", 1, "one"}, RuleCase {"lv", 2, "other"},
        RuleCase {"lv", 11, "zero"}, RuleCase {"lv", 21, "one"}, RuleCase {"ro", 1, "one"}, RuleCase {"ro", 0, "few"},
        RuleCase {"ro", 19, "few"}, RuleCase {"ro", 20, "other"}, RuleCase {"ro", 101, "few"},
        RuleCase {"hy", 0, "one"}, RuleCase {"hy", 2, "other"}, RuleCase {"en", 1, "one"}, RuleCase {"en", 0, "other"},
        RuleCase {"kk", 2, "other"}),
    [](const auto& info) { return std::string(info.param.language) + "_" + std::to_string(info.param.n); });

// Vectors compare element by element, so the order of the categories is held here as well as their
// presence.
TEST(PluralRules, NameTheCategoriesEachLanguageNeeds)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(PluralRules::categories("ru"), (V {"one", "few", "many"}));
    EXPECT_EQ(PluralRules::categories("pl"), (V {"one", "few", "many"}));
    EXPECT_EQ(PluralRules::categories("cs"), (V {"one", "few", "other"}));
    EXPECT_EQ(PluralRules::categories("lv"), (V {"zero", "one", "other"}));
    EXPECT_EQ(PluralRules::categories("en"), (V {"one", "other"}));
}

// A line is built in two steps: each noun is counted with its own number, then both finished
// phrases are placed in the sentence. That is how 1 can take "окно" while 2 takes "двери" in the
// same line.
TEST(CountedMessages, TheOpeningsLineCountsInTheLanguage)
{
    const AppLocalizationsRu ru;
    EXPECT_EQ(
        ru.openings_count_line(ru.windows_count(1), ru.doors_count(2)), QStringLiteral("Проёмы: 1 окно, 2 двери"));
    // Both 5 and 0 are "many" in Russian, so zero needs no form of its own.
    EXPECT_EQ(
        ru.openings_count_line(ru.windows_count(5), ru.doors_count(0)), QStringLiteral("Проёмы: 5 окон, 0 дверей"));
    EXPECT_EQ(ru.windows_count(21), QStringLiteral("21 окно"));
    EXPECT_EQ(ru.windows_count(22), QStringLiteral("22 окна"));
    EXPECT_EQ(ru.doors_count(11), QStringLiteral("11 дверей"));
    const AppLocalizationsEn en;
    EXPECT_EQ(
        en.openings_count_line(en.windows_count(1), en.doors_count(3)), QStringLiteral("Openings: 1 window, 3 doors"));
    EXPECT_EQ(AppLocalizationsPl().windows_count(22), QStringLiteral("22 okna"));
    EXPECT_EQ(AppLocalizationsPl().windows_count(12), QStringLiteral("12 okien"));
    EXPECT_EQ(AppLocalizationsCs().doors_count(5), QStringLiteral("5 dveří"));
    EXPECT_EQ(AppLocalizationsLt().windows_count(10), QStringLiteral("10 langų"));
    EXPECT_EQ(AppLocalizationsLv().windows_count(10), QStringLiteral("10 logu"));
    // The Romanian "other" form brings more than an ending: from 20 on, "de" stands between number
    // and noun.
    EXPECT_EQ(AppLocalizationsRo().doors_count(20), QStringLiteral("20 de uși"));
    EXPECT_EQ(AppLocalizationsKk().windows_count(2), QStringLiteral("2 терезе"));
}

} // namespace
