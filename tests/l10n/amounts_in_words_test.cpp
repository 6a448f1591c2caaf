// Numbers and money amounts in words, in several languages.
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/numbers_to_words_russian.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "l10n/system_locale.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// Checks numbers and money amounts written in words against exact strings. Tables of language,
// number and words run through the converter first; the money tests then put the figure, the words
// in brackets, the currency word and a fraction of 00 together. Those tests depend on process-wide
// settings (interface language, currency, system locale), so a fixture sets them before each test
// and clears them afterwards. The words come from the localizations passed in, the currency from
// the settings. The last tables cover currency codes and the choice of the document language.
struct WordsCase {
    const char* lang;
    qint64 number;
    QString words;
};

class NumberWords : public ::testing::TestWithParam<WordsCase> { };

// The comparison is exact, so letter case and a trailing space in the expected words count as much
// as the words themselves.
TEST_P(NumberWords, ConvertsWithTheLanguagesLists)
{
    const auto& c = GetParam();
    EXPECT_EQ(NumbersToWordsRussian::convert(c.number, *loadAppLocalizations(c.lang)), c.words)
        << c.lang << " " << c.number;
}

// The number is read in groups of three digits: 1002003 is 1, 002 and 003, "один миллион две
// тысячи три". Thousands are feminine in Russian (одна, две тысячи), millions and billions
// masculine (один, два). 11000 and 112000 take "тысяч" although they end in 1 and 2 thousand,
// while 21000 takes "тысяча". A number that ends on a group word keeps the space after it: "одна
// тысяча " for 1000, but none after 1500.
INSTANTIATE_TEST_SUITE_P(Russian, NumberWords,
    ::testing::Values(WordsCase {"ru", 0, "ноль"}, WordsCase {"ru", 7, "семь"}, WordsCase {"ru", 20, "двадцать"},
        WordsCase {"ru", 100, "сто"}, WordsCase {"ru", 115, "сто пятнадцать"},
        WordsCase {"ru", 999, "девятьсот девяносто девять"}, WordsCase {"ru", 1000, "одна тысяча "},
        WordsCase {"ru", 1500, "одна тысяча пятьсот"}, WordsCase {"ru", 2001, "две тысячи один"},
        WordsCase {"ru", 11000, "одиннадцать тысяч "}, WordsCase {"ru", 21000, "двадцать одна тысяча "},
        WordsCase {"ru", 22000, "двадцать две тысячи "}, WordsCase {"ru", 25000, "двадцать пять тысяч "},
        WordsCase {"ru", 112000, "сто двенадцать тысяч "}, WordsCase {"ru", 1000000, "один миллион "},
        WordsCase {"ru", 3000000, "три миллиона "}, WordsCase {"ru", 12000000, "двенадцать миллионов "},
        WordsCase {"ru", 1000000000, "один миллиард "}, WordsCase {"ru", 2000000000, "два миллиарда "},
        WordsCase {"ru", 5000000000, "пять миллиардов "}, WordsCase {"ru", 11000000000, "одиннадцать миллиардов "},
        WordsCase {"ru", 21000000000, "двадцать один миллиард "},
        WordsCase {"ru", 99999999999,
            "девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
            "девятьсот девяносто девять"},
        WordsCase {"ru", 1002003, "один миллион две тысячи три"},
        WordsCase {"ru", 999999999999,
            "девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот "
            "девяносто девять тысяч девятьсот девяносто девять"}));

// Capitals and spaces are those of each language's own list, so they differ within one number: 450
// in Slovak is "štyristo Päťdesiat ". Changing a list entry, even only its trailing space, changes
// what is expected here.
INSTANTIATE_TEST_SUITE_P(OtherLanguages, NumberWords,
    ::testing::Values(WordsCase {"en", 0, "zero"}, WordsCase {"en", 21, "twenty one"},
        WordsCase {"en", 1000, "one thousand "}, WordsCase {"en", 2345, "two thousand three hundred forty five"},
        WordsCase {"en", 1000000, "one million "}, WordsCase {"en", 1000000000, "one billion "},
        WordsCase {"uk", 1000000000, "один мільярд "}, WordsCase {"kk", 1500, "бір мың бес жүз"},
        WordsCase {"pl", 17, "Siedemnaście "}, WordsCase {"az", 22, "İyirmi İki "},
        // Mended lists: each of these used to print a wrong word or none.
        WordsCase {"hy", 19, "տասնինը"}, WordsCase {"tg", 13, "сездаҳ "}, WordsCase {"tg", 800, "Ҳашт сад "},
        WordsCase {"sk", 300, "tristo "}, WordsCase {"sk", 900, "deväťsto"},
        WordsCase {"sk", 450, "štyristo Päťdesiat "}, WordsCase {"uk", 1000, "один тисяча "},
        WordsCase {"uk", 2000, "два тисячі "}, WordsCase {"uk", 5000, "п'ять тисяч "},
        WordsCase {"uk", 11000, "Одинадцять тисяч "}, WordsCase {"be", 3000, "Тры тысячы "},
        WordsCase {"be", 7000, "Сем тысяч "}, WordsCase {"cs", 2000, "dva tisíce "},
        WordsCase {"cs", 9000, "devět tisíc "}, WordsCase {"sr", 4000, "Четири хиљаде "},
        WordsCase {"sr", 10, "десет "}, WordsCase {"uz", 2, "ikki "}, WordsCase {"hy", 1000, "Մեկ հազար "},
        WordsCase {"ka", 800, "რვაასი "}));

// The range is twelve digits on either side of zero, both ends included: billions, millions,
// thousands and units of three digits each. A minus sign stands directly before the words.
TEST(NumberWordsLimits, NegativeNumbersAndTheRange)
{
    const AppLocalizationsRu ru;
    EXPECT_EQ(NumbersToWordsRussian::convert(-5, ru), "-пять");
    EXPECT_TRUE(NumbersToWordsRussian::inRange(999999999999));
    EXPECT_TRUE(NumbersToWordsRussian::inRange(-999999999999));
    EXPECT_FALSE(NumbersToWordsRussian::inRange(1000000000000));
}

// Pins the settings formatAmountInWords reads: interface language, currency and
// the system locale behind the number format.
class AmountInWords : public ::testing::Test {
protected:
    // The order matters: the reset comes first so that it cannot undo the values set after it, and
    // the number format is rebuilt last, once the locale it depends on is in place.
    void SetUp() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(QStringList {"ru-RU"});
        setLanguageShortening("ru");
        NumberHelper::updateFormat();
    }
    // The settings outlive the test, so they are cleared for the tests that follow in the same
    // process. The format is rebuilt after the locale list is dropped; otherwise it would still be
    // the Russian one.
    void TearDown() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(std::nullopt);
        NumberHelper::updateFormat();
    }
    // Expected figures go through the program's own formatter, so the tests do not pin the digit
    // separators. Rounding is still checked, because the caller passes the number that should be
    // shown.
    static QString figure(double n) { return NumberHelper::formatter().format(n); }
};

TEST_F(AmountInWords, RussianRoubles)
{
    const AppLocalizationsRu ru;
    // Only the first letter inside the brackets is raised: the converter gives "одна тысяча
    // пятьсот" for 1500.
    EXPECT_EQ(
        CurrencyWordsHelper::formatAmountInWords(ru, 1500), figure(1500) + " (Одна тысяча пятьсот) рублей 00 копеек");
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 0), figure(0) + " (Ноль) рублей 00 копеек");
    // Rounded up: 999.01 is written as 1000, and the space after the words stays.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 999.01), figure(1000) + " (Одна тысяча ) рублей 00 копеек");
    // Floating-point noise does not add a unit.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 0.1 + 2.7 + 0.2), figure(3) + " (Три) рубля 00 копеек");
}

// Amounts in words reach the billions in the right forms; past the range the catalogues
// have words for, the document is refused with a message that states the range.
TEST_F(AmountInWords, BillionsAndTheEdgeOfTheRange)
{
    const AppLocalizationsRu ru;
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 1e9), figure(1e9) + " (Один миллиард ) рублей 00 копеек");
    // Rounds up to 3000000001, and the currency word follows that last 1: "рубль", not the form
    // for three.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 3e9 + 0.5),
        figure(3e9 + 1) + " (Три миллиарда один) рубль 00 копеек");
    // The largest amount that can be written. It is whole, so rounding up does not move it.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(ru, 999999999999),
        figure(999999999999)
            + " (Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
              "девятьсот девяносто девять тысяч девятьсот девяносто девять) рублей 00 копеек");
    // The fixture keeps the interface language at Russian, yet the text is English: the words
    // follow the localizations passed in.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsEn(), 1e9),
        figure(1e9) + " (One billion ) rubles 00 kopecks");
    // 999999999999.01 is below 1e12 but rounds up to it, so the range has to hold for the rounded
    // amount. -1e12 - 1 checks the lower end. Infinity and NaN have no integer value and must be
    // refused before a conversion to one; NaN also fails every ordered comparison, so a check
    // written only as "too large or too small" would let it through.
    for (const double past : {999999999999.01, 1e12, -1e12 - 1, std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::quiet_NaN()}) {
        try {
            CurrencyWordsHelper::formatAmountInWords(ru, past);
            ADD_FAILURE() << past << " was written in words";
        } catch (const std::range_error& e) {
            // The message must state the upper end of the range in the same number format as the
            // document.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(figure(999999999999))) << e.what();
        }
    }
}

TEST_F(AmountInWords, CurrencyWordsFollowTheSettingAndTheDocumentLanguage)
{
    // The steps of this test share one currency setting, and each call replaces the one before, so
    // their order matters when a check is added or moved.
    setCurrencyShortening("EUR");
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsEn(), 2345),
        figure(2345) + " (Two thousand three hundred forty five) euros 00 eurocents");
    // The two currency words are looked up separately: Kazakh has its own for the euro, while the
    // fraction falls back to the English "eurocents".
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsKk(), 21),
        figure(21) + " (Жиырма бір) еуро 00 eurocents");
    // The code is matched whatever its letter case, and RUB finds the same words as RUR.
    setCurrencyShortening("rub");
    EXPECT_EQ(CurrencyWordsHelper::currencyMain(AppLocalizationsRu(), 5), "рублей");
    setCurrencyShortening("MDL");
    EXPECT_EQ(CurrencyWordsHelper::currencyFraction(AppLocalizationsEn(), 0), "bani");
    // No catalogue words for GEL: the words stored with the currency setting.
    setCurrencyShortening("GEL");
    // Both stored words are needed, since neither unit of GEL has a catalogue entry to fall back
    // on.
    setCurrencyToEstimateMain("лари");
    setCurrencyToEstimateComponent("тетри");
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsRu(), 5), figure(5) + " (Пять) лари 00 тетри");
    // The stored word is the one for every number.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsRu(), 1), figure(1) + " (Один) лари 00 тетри");
}

struct CurrencyFormCase {
    const char* lang;
    const char* currency;
    double amount;
    const char* words; // what follows the number in words
};

// Takes the pinned settings from AmountInWords, and the parameter from the interface class,
// because that base is a plain Test and carries none.
class CurrencyForms : public AmountInWords, public ::testing::WithParamInterface<CurrencyFormCase> { };

// The currency word takes the form of the number it follows; the kopecks ("00")
// take the form of zero.
TEST_P(CurrencyForms, FollowTheNumber)
{
    const auto& c = GetParam();
    // Set for each case, over the currency state left by the fixture's reset.
    setCurrencyShortening(QString::fromLatin1(c.currency));
    const QString text = CurrencyWordsHelper::formatAmountInWords(*loadAppLocalizations(c.lang), c.amount);
    // The closing bracket in the expected ending ties the currency word to the place right after
    // the number in words, and leaves the words inside the brackets to the other tests.
    EXPECT_TRUE(text.endsWith(QStringLiteral(") ") + QString::fromUtf8(c.words)))
        << c.lang << " " << c.currency << " " << c.amount << ": " << text.toStdString();
}

// The last digit picks the form: 1 takes "рубль", 2 to 4 "рубля", the rest "рублей". The last two
// digits from 11 to 14 override it with "рублей". So 21 and 101 give "рубль", 111 gives "рублей",
// and 1022 ends in 22 and gives "рубля".
INSTANTIATE_TEST_SUITE_P(Roubles, CurrencyForms,
    ::testing::Values(CurrencyFormCase {"ru", "RUR", 1, "рубль 00 копеек"},
        CurrencyFormCase {"ru", "RUB", 2, "рубля 00 копеек"}, CurrencyFormCase {"ru", "RUR", 4, "рубля 00 копеек"},
        CurrencyFormCase {"ru", "RUR", 5, "рублей 00 копеек"}, CurrencyFormCase {"ru", "RUR", 20, "рублей 00 копеек"},
        CurrencyFormCase {"ru", "RUR", 11, "рублей 00 копеек"}, CurrencyFormCase {"ru", "RUR", 14, "рублей 00 копеек"},
        CurrencyFormCase {"ru", "RUR", 21, "рубль 00 копеек"}, CurrencyFormCase {"ru", "RUR", 101, "рубль 00 копеек"},
        CurrencyFormCase {"ru", "RUR", 111, "рублей 00 копеек"},
        CurrencyFormCase {"ru", "RUR", 1022, "рубля 00 копеек"},
        // Rounded up first: 0.4 is one rouble.
        CurrencyFormCase {"ru", "RUR", 0.4, "рубль 00 копеек"}));

// Ukrainian follows the same rule with three forms of its own: 21 and 101 as 1, 12 and 111 as
// many. The Russian rows show that the forms belong to the document language and not to the
// currency.
INSTANTIATE_TEST_SUITE_P(Hryvnias, CurrencyForms,
    ::testing::Values(CurrencyFormCase {"uk", "UAH", 1, "гривня 00 копійок"},
        CurrencyFormCase {"uk", "UAH", 3, "гривні 00 копійок"}, CurrencyFormCase {"uk", "UAH", 7, "гривень 00 копійок"},
        CurrencyFormCase {"uk", "UAH", 12, "гривень 00 копійок"},
        CurrencyFormCase {"uk", "UAH", 21, "гривня 00 копійок"},
        CurrencyFormCase {"uk", "UAH", 101, "гривня 00 копійок"},
        CurrencyFormCase {"uk", "UAH", 111, "гривень 00 копійок"},
        CurrencyFormCase {"ru", "UAH", 2, "гривны 00 копеек"}, CurrencyFormCase {"ru", "UAH", 5, "гривен 00 копеек"}));

// The rule changes with the language: 21 takes the singular in Russian ("доллар") and the plural
// in English ("dollars"), where only 1 is singular.
INSTANTIATE_TEST_SUITE_P(Dollars, CurrencyForms,
    ::testing::Values(CurrencyFormCase {"ru", "USD", 1, "доллар 00 центов"},
        CurrencyFormCase {"ru", "USD", 3, "доллара 00 центов"}, CurrencyFormCase {"ru", "USD", 9, "долларов 00 центов"},
        CurrencyFormCase {"ru", "USD", 13, "долларов 00 центов"},
        CurrencyFormCase {"ru", "USD", 21, "доллар 00 центов"}, CurrencyFormCase {"ru", "USD", 101, "доллар 00 центов"},
        CurrencyFormCase {"ru", "USD", 111, "долларов 00 центов"}, CurrencyFormCase {"en", "USD", 1, "dollar 00 cents"},
        CurrencyFormCase {"en", "USD", 21, "dollars 00 cents"},
        // A language without words of its own counts the English ones by the English rule.
        CurrencyFormCase {"be", "USD", 1, "dollar 00 cents"}, CurrencyFormCase {"be", "USD", 2, "dollars 00 cents"}));

// A plain test without the fixture: the currency code is passed in, so no setting has to be
// pinned.
TEST(CurrencyForms, LargeAmountsKeepTheirLastDigits)
{
    const AppLocalizationsRu ru;
    // Needs more than 32 bits. Cut to 32, 5000000001 would become 705032705, whose last digit 5
    // gives "рублей".
    EXPECT_EQ(CurrencyWordsHelper::mainUnitWord(ru, "RUR", 5000000001), "рубль");
    EXPECT_EQ(CurrencyWordsHelper::mainUnitWord(ru, "RUR", 5000000012), "рублей");
    // The sign is left out of the choice: -22 takes the form of 22.
    EXPECT_EQ(CurrencyWordsHelper::mainUnitWord(ru, "RUR", -22), "рубля");
    // The fraction word follows its number as well, which the amounts above cannot show because
    // they all end in 00.
    EXPECT_EQ(CurrencyWordsHelper::fractionWord(ru, "RUR", 21), "копейка");
}

TEST_F(AmountInWords, MendedListsInDocuments)
{
    // Ukrainian has its own words for this currency, with the form chosen by the number (3000
    // takes "драмів"). The other languages here fall back to the English "drams" and "luma".
    setCurrencyShortening("AMD");
    EXPECT_EQ(
        CurrencyWordsHelper::formatAmountInWords(AppLocalizationsHy(), 19), figure(19) + " (Տասնինը) drams 00 luma");
    EXPECT_EQ(
        CurrencyWordsHelper::formatAmountInWords(AppLocalizationsTg(), 13), figure(13) + " (Сездаҳ ) drams 00 luma");
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsUk(), 3000),
        figure(3000) + " (Три тисячі ) драмів 00 лум");
    // Azerbaijani letters are lower-cased by Azerbaijani rules.
    EXPECT_EQ(CurrencyWordsHelper::formatAmountInWords(AppLocalizationsAz(), 22),
        figure(22) + " (İyirmi iki ) drams 00 luma");
}

// Codes are raised to upper case, then two are renamed to the ones the catalogue uses: RUB to RUR
// and MDL to LEU. The others come back as they are, even GEL, which has no catalogue words.
TEST(CurrencyCode, IsNormalisedForTheCatalogue)
{
    EXPECT_EQ(CurrencyWordsHelper::normalizeCurrencyCode("RUB"), "RUR");
    EXPECT_EQ(CurrencyWordsHelper::normalizeCurrencyCode("rub"), "RUR");
    EXPECT_EQ(CurrencyWordsHelper::normalizeCurrencyCode("mdl"), "LEU");
    EXPECT_EQ(CurrencyWordsHelper::normalizeCurrencyCode("usd"), "USD");
    EXPECT_EQ(CurrencyWordsHelper::normalizeCurrencyCode("GEL"), "GEL");
}

// An empty optional means that no language is set; an empty or blank string is a set value without
// content. Both must lead to the same fallback.
struct LangCase {
    QString interfaceLanguage;
    std::optional<QString> settingsLanguage;
    QString expected;
};

class DocumentLanguage : public ::testing::TestWithParam<LangCase> { };

TEST_P(DocumentLanguage, IsResolvedFromInterfaceThenSettingsThenRussian)
{
    const auto& c = GetParam();
    // The call takes the settings language first although the interface language has precedence,
    // the reverse of the order in the struct.
    EXPECT_EQ(CurrencyWordsHelper::resolveDocumentLangCode(c.settingsLanguage, c.interfaceLanguage), c.expected);
}

// A code is trimmed, lower-cased and cut at "-" or "_" before it is looked up: " RU-ru " gives
// "ru" and "EN_us" gives "en". A supported interface language wins outright, as "uk" does over
// "en". "de", "zh" and "mo" are passed over for the settings language, and when that is unset,
// blank or unknown ("xx") the result is "ru".
INSTANTIATE_TEST_SUITE_P(Cases, DocumentLanguage,
    ::testing::Values(LangCase {"uk", QString("en"), "uk"}, LangCase {" RU-ru ", std::nullopt, "ru"},
        LangCase {"de", QString("EN_us"), "en"}, LangCase {"de", QString(""), "ru"}, LangCase {"", std::nullopt, "ru"},
        LangCase {"de", QString("   "), "ru"}, LangCase {"zh", QString("kk-KZ"), "kk"},
        LangCase {"mo", QString("xx"), "ru"}));

} // namespace
