/*
 * Tests number output and number entry. On the way out, shared formats built from the interface
 * language, the system's region and the currency symbol write plain, money, measure and short
 * decimal texts; on the way in, typed text becomes a number or is refused. The output tests run in
 * a fixture because the formats are process-wide state that has to be rebuilt with updateFormat()
 * after a setting changes. The entry tests pass what they need as arguments.
 */
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"
#include "l10n/system_locale.h"

#include <gtest/gtest.h>

namespace {

const QString nbsp(QChar(0x00A0));

// Pins the interface language and the system's preferred locales, and rebuilds the
// shared formats for them.
class NumberHelperTest : public ::testing::Test {
protected:
    // The order counts. The reset clears what an earlier test set, so it must come before the new
    // values, and updateFormat() comes last because the formats take the language, region and
    // symbol as they are at that moment.
    void pin(const QString& language, const QStringList& systemLocales, const QString& symbol = QStringLiteral("₽"))
    {
        resetProcessSettings();
        setSystemPreferredLocales(systemLocales);
        setLanguageShortening(language);
        setCurrencySymbol(symbol);
        NumberHelper::updateFormat();
    }

    // Rebuilds the formats once the settings are back, or later tests in the process would still
    // get this test's language and symbol.
    void TearDown() override
    {
        setSystemPreferredLocales(std::nullopt);
        resetProcessSettings();
        NumberHelper::updateFormat();
    }
};

// Serves English expectations too, despite its name, since units there also follow a no-break
// space. A text that needs a real underscore can't go through it.
QString ru(const char* text)
{
    // Test texts write the no-break space as "_".
    return QString::fromUtf8(text).replace(u'_', QChar(0x00A0));
}

} // namespace

TEST_F(NumberHelperTest, RussianFormats)
{
    pin(QStringLiteral("ru"), {QStringLiteral("ru-RU")});
    EXPECT_EQ(NumberHelper::composeLocaleName(), QStringLiteral("ru-RU"));

    struct Case {
        double value;
        const char* plain;
        const char* currency;
        const char* square;
        const char* perimeter;
        const char* decimal;
    };
    // Plain, money and measure texts show two decimals; the last column shows up to three and
    // drops trailing zeros, so 1.23456 gives 1,23 and 1,235. The exact half in 1234567.125 rounds
    // up to ,13, where half-to-even would give ,12. -0.0001 rounds to zero and must lose its minus
    // sign.
    const Case cases[] = {
        {1234.5, "1_234,50", "1_234,50_₽", "1_234,50_m²", "1_234,50_m", "1_234,5"},
        {0, "0,00", "0,00_₽", "0,00_m²", "0,00_m", "0"},
        {2, "2,00", "2,00_₽", "2,00_m²", "2,00_m", "2"},
        {1234567.125, "1_234_567,13", "1_234_567,13_₽", "1_234_567,13_m²", "1_234_567,13_m", "1_234_567,125"},
        {0.1 + 0.2, "0,30", "0,30_₽", "0,30_m²", "0,30_m", "0,3"},
        {1.23456, "1,23", "1,23_₽", "1,23_m²", "1,23_m", "1,235"},
        {-1234.5, "-1_234,50", "-1_234,50_₽", "-1_234,50_m²", "-1_234,50_m", "-1_234,5"},
        {-0.0001, "0,00", "0,00_₽", "0,00_m²", "0,00_m", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberHelper::formatter().format(c.value), ru(c.plain));
        EXPECT_EQ(NumberHelper::formatterCurrency().format(c.value), ru(c.currency));
        EXPECT_EQ(NumberHelper::formatterSquare().format(c.value), ru(c.square));
        EXPECT_EQ(NumberHelper::formatterPerimeter().format(c.value), ru(c.perimeter));
        EXPECT_EQ(NumberHelper::formatterDecimal().format(c.value), ru(c.decimal));
    }
}

TEST_F(NumberHelperTest, EnglishFormats)
{
    pin(QStringLiteral("en"), {QStringLiteral("en-US"), QStringLiteral("en")}, QStringLiteral("$"));
    EXPECT_EQ(NumberHelper::composeLocaleName(), QStringLiteral("en-US"));

    struct Case {
        double value;
        const char* plain;
        const char* currency;
        const char* square;
        const char* decimal;
    };
    // The symbol stands before the number and a minus goes before the symbol, as in -$1,234.50.
    // The unit still follows the number after a no-break space, which is why the square column is
    // read through ru().
    const Case cases[] = {
        {1234.5, "1,234.50", "$1,234.50", "1,234.50_m²", "1,234.5"},
        {0, "0.00", "$0.00", "0.00_m²", "0"},
        {-1234.5, "-1,234.50", "-$1,234.50", "-1,234.50_m²", "-1,234.5"},
        {1000000, "1,000,000.00", "$1,000,000.00", "1,000,000.00_m²", "1,000,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberHelper::formatter().format(c.value), QString::fromUtf8(c.plain));
        EXPECT_EQ(NumberHelper::formatterCurrency().format(c.value), QString::fromUtf8(c.currency));
        EXPECT_EQ(NumberHelper::formatterSquare().format(c.value), ru(c.square));
        EXPECT_EQ(NumberHelper::formatterDecimal().format(c.value), QString::fromUtf8(c.decimal));
    }
    EXPECT_EQ(NumberHelper::formatterPerimeter().format(2.7), ru("2.70_m"));
    EXPECT_EQ(NumberHelper::formatterMeasure(QStringLiteral("sq.m.")).format(15), ru("15.00_sq.m."));
}

TEST_F(NumberHelperTest, EveryUnitFollowsItsNumberAfterANoBreakSpace)
{
    // Whatever pattern a language's money takes, a measure is its number, one
    // no-break space and the unit: the number alone is the sign-less money format.
    for (const QString& country : {QStringLiteral("RU"), QStringLiteral("US")}) {
        for (const QString& language : supportedLanguageCodes()) {
            pin(language, {language + u'-' + country});
            SCOPED_TRACE((language + u'-' + country).toStdString());
            // Zero, a short fraction, a number long enough for grouping and a negative one.
            for (const double value : {0.0, 2.7, 1234.5, -18.0}) {
                const QString number = NumberHelper::formatter().format(value);
                EXPECT_EQ(NumberHelper::formatterSquare().format(value), number + nbsp + QStringLiteral("m²"));
                EXPECT_EQ(NumberHelper::formatterPerimeter().format(value), number + nbsp + QStringLiteral("m"));
                EXPECT_EQ(NumberHelper::formatterMeasure(QStringLiteral("kg")).format(value),
                    number + nbsp + QStringLiteral("kg"));
            }
        }
    }
}

TEST_F(NumberHelperTest, PlainFormatsNeverShowACurrencySign)
{
    // Every interface language, on a Russian and on an American system.
    for (const QString& country : {QStringLiteral("RU"), QStringLiteral("US")}) {
        for (const QString& language : supportedLanguageCodes()) {
            // The generic sign ¤ is set as the symbol, so finding it in the money format at the
            // end shows that the setting was used and not the locale's own symbol.
            pin(language, {language + u'-' + country}, QStringLiteral("¤"));
            const QString plain = NumberHelper::formatter().format(-1234.5);
            SCOPED_TRACE((language + u'-' + country + u' ' + plain).toStdString());
            const QLocale locale = NumberHelper::formatter().locale();
            // contains() is true for an empty text, so these two checks also need the locale to
            // name a symbol and a code.
            EXPECT_FALSE(plain.contains(locale.currencySymbol(QLocale::CurrencySymbol)));
            EXPECT_FALSE(plain.contains(locale.currencySymbol(QLocale::CurrencyIsoCode)));
            // Taking the currency sign out of a pattern can leave behind the space that parted it
            // from the number, or the brackets some patterns put round negative amounts; the value
            // is negative to bring those out.
            EXPECT_EQ(plain, plain.trimmed());
            EXPECT_FALSE(plain.endsWith(nbsp));
            EXPECT_FALSE(plain.contains(u'('));
            EXPECT_TRUE(NumberHelper::formatterCurrency().format(1).contains(QStringLiteral("¤")));
        }
    }
}

TEST_F(NumberHelperTest, TheFormatsFollowTheCurrencyOnlyAfterUpdateFormat)
{
    pin(QStringLiteral("ru"), {QStringLiteral("ru-RU")});
    setCurrencySymbol(QStringLiteral("€"));
    // Still the old symbol, because the setter changes only the setting and the shared format was
    // built in pin().
    EXPECT_EQ(NumberHelper::formatterCurrency().format(1), ru("1,00_₽"));
    NumberHelper::updateFormat();
    EXPECT_EQ(NumberHelper::formatterCurrency().format(1), ru("1,00_€"));
}

TEST_F(NumberHelperTest, TajikAndUnknownLanguagesStillFormat)
{
    pin(QStringLiteral("tg"), {QStringLiteral("tg-TJ")});
    EXPECT_EQ(NumberHelper::composeLocaleName(), QStringLiteral("tg-TJ"));
    EXPECT_EQ(NumberHelper::formatter().format(1234.5), ru("1_234,50"));

    // An unknown language code falls back to Russian rules. With an empty symbol the money format
    // must also drop the space before it, leaving nothing after the number.
    const QLocale unknown = NumberHelper::localeFor(QStringLiteral("xx-RU"));
    EXPECT_EQ(unknown.language(), QLocale::Russian);
    EXPECT_EQ(NumberFormat::currency(unknown, QString()).format(1234.5), ru("1_234,50"));
}

TEST(NumberHelperLocale, ComposeLocaleName)
{
    struct Case {
        const char* language;
        QStringList preferred;
        const char* systemLocale;
        const char* expected;
    };
    // The language comes from the first argument and the region from the preferred list. The
    // system locale is consulted only when that list is empty: preferred en gives en-RU although
    // the system locale is en_US. Old regions are replaced, BU by MM and fx by FR, and a script
    // such as Latn is skipped.
    const Case cases[] = {
        {"ru", {QStringLiteral("ru-RU")}, "ru_RU", "ru-RU"},
        {"en", {QStringLiteral("en-US"), QStringLiteral("en")}, "en_US", "en-US"},
        {"", {QStringLiteral("de-DE")}, "de_DE", "ru-DE"}, // empty language: Russian
        {"en", {QStringLiteral("en")}, "en_US", "en-RU"}, // no country: Russia
        {"kk", {QStringLiteral("C")}, "C", "kk-RU"},
        {"uk", {}, "uk_UA.UTF-8", "uk-UA"}, // empty list: system locale
        {"sr", {QStringLiteral("sr-Latn-RS")}, "sr_RS", "sr-RS"},
        {"en", {QStringLiteral("my_BU")}, "", "en-MM"}, // deprecated region
        {"en", {QStringLiteral("fr-fx")}, "", "en-FR"},
        {"ru", {}, "", "ru-RU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(NumberHelper::composeLocaleName(
                      QString::fromUtf8(c.language), c.preferred, QString::fromUtf8(c.systemLocale)),
            QString::fromUtf8(c.expected));
    }
}

TEST(NumberHelperEntry, StringToDouble)
{
    // Blanks are dropped and a comma is read as the decimal point, so 1 234,5 becomes 1234.5. The
    // mark may lack digits on one side, an exponent is accepted, and the empty text gives 0.
    const std::pair<QString, double> accepted[] = {
        {QString(), 0},
        {QStringLiteral("1 234,5"), 1234.5},
        {QStringLiteral("1") + nbsp + QStringLiteral("000"), 1000},
        {QStringLiteral("12.75"), 12.75},
        {QStringLiteral("-3,5"), -3.5},
        {QStringLiteral("+2"), 2},
        {QStringLiteral("1e3"), 1000},
        {QStringLiteral("5,"), 5},
        {QStringLiteral(",5"), 0.5},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("0,00"), 0},
    };
    for (const auto& [text, expected] : accepted) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(NumberHelper::stringToDouble(text), expected);
    }

    // With the comma read as a point, 1.234,5 has two points and is refused. Spaces alone are
    // refused too, though an empty text is 0. 1e400 overflows a double, and digits of other
    // scripts don't count as digits.
    const QString rejected[] = {
        QStringLiteral("1.234,5"),
        QStringLiteral("   "),
        QStringLiteral("abc"),
        QStringLiteral("12abc"),
        QStringLiteral("1,2,3"),
        QStringLiteral("-"),
        QStringLiteral("."),
        QStringLiteral("1e400"),
        QStringLiteral("NaN"),
        QStringLiteral("Infinity"),
        QStringLiteral("0x10"),
        QStringLiteral("١٢"),
    };
    for (const QString& text : rejected)
        EXPECT_THROW(NumberHelper::stringToDouble(text), NumberFormatError) << text.toStdString();
}

TEST(TypedNumberRead, LocaleMarksAndFieldRules)
{
    // Hides the helper ru() inside this test. The cases point to these locales, which have to
    // outlive them.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // A rule says whether only digits are allowed and gives an optional upper limit; the default
    // sets neither.
    const TypedNumberRule any;
    const TypedNumberRule digits {true, std::nullopt};
    const TypedNumberRule upTo100 {false, 100.0};
    struct Case {
        QString text;
        const QLocale* locale;
        TypedNumberRule rule;
        std::optional<double> expected;
    };
    // A refused text gives no value instead of an exception, and blanks alone give 0, unlike in
    // stringToDouble(). In English 1,200 has a full group of three after the comma and is 1200,
    // while 2,5 has not and is 2.5; 12,34,5 fits neither reading. The limit is inclusive: 100
    // passes and 100,5 does not.
    const Case cases[] = {
        {QString(), &ru, any, 0.0},
        {QStringLiteral("   "), &ru, any, 0.0},
        {QStringLiteral("12,5"), &ru, any, 12.5},
        {QStringLiteral("12.5"), &ru, any, 12.5},
        {QStringLiteral("1 200,5"), &ru, any, 1200.5},
        {QStringLiteral("1") + nbsp + QStringLiteral("200,5"), &ru, any, 1200.5},
        {QStringLiteral("1,2,3"), &ru, any, std::nullopt},
        {QStringLiteral("abc"), &ru, any, std::nullopt},
        {QStringLiteral("1,200.5"), &en, any, 1200.5},
        {QStringLiteral("1,200"), &en, any, 1200.0},
        {QStringLiteral("2,5"), &en, any, 2.5},
        {QStringLiteral("12,34,5"), &en, any, std::nullopt},
        {QStringLiteral("1.200,5"), &de, any, 1200.5},
        {QStringLiteral("2,5"), &de, any, 2.5},
        {QStringLiteral("15"), &ru, digits, 15.0},
        {QStringLiteral("1,5"), &ru, digits, std::nullopt},
        {QStringLiteral("-1"), &ru, digits, std::nullopt},
        {QStringLiteral("100"), &ru, upTo100, 100.0},
        {QStringLiteral("100,5"), &ru, upTo100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + c.locale->name().toStdString());
        EXPECT_EQ(TypedNumber::read(c.text, *c.locale, c.rule), c.expected);
    }
}

TEST(NumberHelperEntry, StringToInt)
{
    // Leading zeros are fine, and 2147483647 is the largest 32-bit int; one more has to throw
    // instead of wrapping round.
    const std::pair<QString, int> accepted[] = {
        {QString(), 0},
        {QStringLiteral("42"), 42},
        {QStringLiteral("007"), 7},
        {QStringLiteral("2147483647"), 2147483647},
    };
    for (const auto& [text, expected] : accepted)
        EXPECT_EQ(NumberHelper::stringToInt(text), expected) << text.toStdString();

    // Stricter than stringToDouble(): a sign, a blank or a point is refused, even in +1 or 1.0.
    // The number of twenty nines is too large for 64 bits as well, so a wider intermediate type
    // must not let it through.
    const QString rejected[] = {
        QStringLiteral("-3"),
        QStringLiteral("4 2"),
        QStringLiteral("+1"),
        QStringLiteral(" 1"),
        QStringLiteral("1.0"),
        QStringLiteral("2147483648"),
        QStringLiteral("99999999999999999999"),
        QStringLiteral("٣"),
    };
    for (const QString& text : rejected)
        EXPECT_THROW(NumberHelper::stringToInt(text), NumberFormatError) << text.toStdString();
}

TEST(NumberHelperEntry, IntToStringEmpty)
{
    // Zero is written as an empty text, which stringToInt() reads back as 0. A negative number
    // doesn't make that round trip, since stringToInt() refuses the sign in -5.
    EXPECT_EQ(NumberHelper::intToStringEmpty(0), QString());
    EXPECT_EQ(NumberHelper::intToStringEmpty(12), QStringLiteral("12"));
    EXPECT_EQ(NumberHelper::intToStringEmpty(-5), QStringLiteral("-5"));
}
