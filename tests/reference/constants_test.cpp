/*
 * Pins reference data and process-wide settings: default language, currency words, supported
 * languages and status colours. Pure lookups get their input directly, while tests that set a
 * language or currency run in a fixture, because such a setting would otherwise carry over into
 * the next test in the same process. Defaults are worked out late, so a test can set the system
 * locales first and read afterwards.
 */
#include "constants/constants.h"
#include "l10n/system_locale.h"

#include <gtest/gtest.h>

namespace {

class ProcessSettingsTest : public ::testing::Test {
protected:
    // Pins en-US after the reset, so results don't depend on the locale of the machine that runs
    // the tests.
    void SetUp() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(QStringList {QStringLiteral("en-US")});
    }
    void TearDown() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(std::nullopt);
    }
};

} // namespace

TEST(DefaultLanguage, FromThePrimaryPreferredLocale)
{
    // The first locale decides: de-DE is unsupported and gives en even though ru-RU follows. Case,
    // region, script and encoding suffix don't matter, so ru_RU.UTF-8 gives ru. Old codes are
    // translated before the lookup: mo becomes ro, which is supported, while iw becomes he, which
    // is not and falls back to en.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("ru-RU")}, QStringLiteral("en")},
        {{QStringLiteral("uk-UA")}, QStringLiteral("uk")},
        {{QStringLiteral("mo")}, QStringLiteral("ro")},
        {{QStringLiteral("mo-MD")}, QStringLiteral("ro")},
        {{QStringLiteral("ru_RU.UTF-8")}, QStringLiteral("ru")},
        {{QStringLiteral("RU")}, QStringLiteral("ru")},
        {{QStringLiteral("sr-Latn-RS")}, QStringLiteral("sr")},
        {{QStringLiteral("hy")}, QStringLiteral("hy")},
        {{QStringLiteral("iw-IL")}, QStringLiteral("en")},
        {{QStringLiteral("C")}, QStringLiteral("en")},
        {{QStringLiteral("und")}, QStringLiteral("en")},
        {{QString()}, QStringLiteral("en")},
        {{}, QStringLiteral("en")},
    };
    for (const auto& [locales, expected] : cases)
        EXPECT_EQ(detectDefaultLanguageCode(locales), expected) << locales.join(u',').toStdString();
}

TEST(DefaultLanguage, CanonicalCodes)
{
    // Old codes map to their current form whatever the case of the input. Languages come back in
    // lower case and regions in upper case, and a current code such as kk passes through.
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("IW")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("ji")), QStringLiteral("yi"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("jw")), QStringLiteral("jv"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("kk")), QStringLiteral("kk"));
    EXPECT_EQ(canonicalRegionCode(QStringLiteral("zr")), QStringLiteral("CD"));
    EXPECT_EQ(canonicalRegionCode(QStringLiteral("DD")), QStringLiteral("DE"));
    EXPECT_EQ(canonicalRegionCode(QStringLiteral("TP")), QStringLiteral("TL"));
    EXPECT_EQ(canonicalRegionCode(QStringLiteral("YD")), QStringLiteral("YE"));
    // A region may be three digits as well as two letters, and a locale without one yields an
    // empty string.
    EXPECT_EQ(localeCountryCode(QStringLiteral("es-419")), QStringLiteral("419"));
    EXPECT_EQ(localeCountryCode(QStringLiteral("en")), QString());
}

TEST_F(ProcessSettingsTest, DefaultsWithoutStoredLists)
{
    setSystemPreferredLocales(QStringList {QStringLiteral("uk-UA")});
    EXPECT_EQ(languageShortening(), QStringLiteral("uk"));
    EXPECT_EQ(languageTitle(), QStringLiteral("uk"));
    // The currency doesn't follow the locale: a Ukrainian system still starts with the rouble.
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("RUR"));
    EXPECT_EQ(currencyToEstimateMain(), QStringLiteral("рублей"));
    EXPECT_EQ(currencyToEstimateComponent(), QStringLiteral("копеек"));
}

TEST_F(ProcessSettingsTest, LanguageTitleDefaultsToTheCode)
{
    EXPECT_EQ(languageShortening(), QStringLiteral("en"));
    EXPECT_EQ(languageTitle(), QStringLiteral("en"));
    setLanguageShortening(QStringLiteral("kk"));
    EXPECT_EQ(languageTitle(), QStringLiteral("en")); // taken once, when first read
}

TEST_F(ProcessSettingsTest, ApplyCurrencyPreferences)
{
    // A stored currency list needs four texts: symbol, code, main word and fraction word. Two or
    // three, or no list at all, change nothing, so a currency is not set in part.
    applyCurrencyPreferences(QStringList {QStringLiteral("$"), QStringLiteral("USD")});
    applyCurrencyPreferences(QStringList {QStringLiteral("$"), QStringLiteral("USD"), QStringLiteral("долларов")});
    applyCurrencyPreferences(std::nullopt);
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("RUR"));

    applyCurrencyPreferences(currencies().at(2).toPreferenceList());
    EXPECT_EQ(currencySymbol(), QStringLiteral("$"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("USD"));
    EXPECT_EQ(currencyToEstimateMain(), QStringLiteral("долларов"));
    EXPECT_EQ(currencyToEstimateComponent(), QStringLiteral("центов"));
}

TEST_F(ProcessSettingsTest, ApplyLanguagePreferences)
{
    // One text is too few, as code and title are both needed, but an entry past the second is
    // ignored, so the list of three is accepted.
    applyLanguagePreferences(QStringList {QStringLiteral("ru")});
    EXPECT_EQ(languageShortening(), QStringLiteral("en"));
    applyLanguagePreferences(QStringList {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("extra")});
    EXPECT_EQ(languageShortening(), QStringLiteral("ru"));
    EXPECT_EQ(languageTitle(), QStringLiteral("Русский"));
}

TEST(Currencies, TableInOrder)
{
    const QList<CurrencyInfo>& list = currencies();
    QStringList codes;
    for (const CurrencyInfo& c : list)
        codes << c.code;
    // Position matters, as the at(2) above that stands for USD shows; joining the codes makes a
    // missing, extra or swapped entry fail.
    EXPECT_EQ(codes.join(u','), QStringLiteral("RUR,EUR,USD,UAH,BYN,AZN,AMD,GEL,KZT,KGS,MDL,TJS,TMT,UZS"));
    EXPECT_EQ(list.at(0).toPreferenceList(),
        (QStringList {
            QStringLiteral("₽"), QStringLiteral("RUR"), QStringLiteral("рублей"), QStringLiteral("копеек")}));
    EXPECT_EQ(list.at(4).mainWord, QStringLiteral("беларусских рублей"));
    EXPECT_EQ(list.at(6).symbol, QStringLiteral("դր."));
    EXPECT_EQ(list.at(12).fractionWord, QStringLiteral("тенге"));
    EXPECT_EQ(list.at(13).name, QStringLiteral("Узбекский сум"));
}

TEST(Languages, SupportedCodesInOrder)
{
    EXPECT_EQ(supportedLanguageCodes().join(u','),
        QStringLiteral("az,hy,be,ka,en,kk,ky,ru,tg,uk,uz,lt,lv,et,pl,cs,sk,hu,ro,sr,bg"));
}

TEST(StatusColours, ProjectAndAct)
{
    const QRgb project[]
        = {0xFF808080, 0xFF87CEEB, 0xFF66CDAA, 0xFF32CD32, 0xFFFFEBCD, 0xFFDB4432, 0xFFB0E2FF, 0xFF103B0F};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(getProjectStatusColor(i).rgba(), project[i]) << i;
    // A status outside 0 to 7 falls back to the grey of status 0.
    EXPECT_EQ(getProjectStatusColor(8).rgba(), 0xFF808080u);
    EXPECT_EQ(getProjectStatusColor(-1).rgba(), 0xFF808080u);

    // Acts reuse colours of the project table under other numbers: 0xFFFFEBCD is status 4 of a
    // project but status 1 of an act, so the two functions can't stand in for each other.
    const QRgb act[] = {0xFF808080, 0xFFFFEBCD, 0xFF87CEEB, 0xFF66CDAA, 0xFFDB4432, 0xFF32CD32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(getReportStatusColor(i).rgba(), act[i]) << i;
    EXPECT_EQ(getReportStatusColor(4).rgba(), 0xFFDB4432u);
    EXPECT_EQ(getReportStatusColor(6).rgba(), 0xFF808080u);
    EXPECT_EQ(getReportStatusColor(-1).rgba(), 0xFF808080u);
    EXPECT_EQ(getReportStatusColor(std::nullopt).rgba(), 0xFF808080u);
}
