/*
 * Pins the text forms in which preferences and length units are stored, and what happens when such
 * text cannot be read. A list is written as JSON and that JSON is written again as one JSON
 * string, so reading has to unwrap it twice. applyStoredPreferences takes the currency and the
 * language list in this form and puts them into process-wide settings, which the getters then
 * return. The fixture therefore resets those settings before and after each test and collects the
 * log lines. A length unit has one fixed layout when written, but tighter spacing is accepted when
 * read.
 */
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "l10n/system_locale.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

TEST(StoredList, EncodesTwice)
{
    // The first pass gives ["ru","Русский"]; the second wraps that in quotes and escapes the inner
    // ones.
    EXPECT_EQ(encodeStoredList({QStringLiteral("ru"), QStringLiteral("Русский")}),
        QStringLiteral(R"("[\"ru\",\"Русский\"]")"));
    EXPECT_EQ(encodeStoredList({QStringLiteral("en"), QStringLiteral("English")}),
        QStringLiteral(R"("[\"en\",\"English\"]")"));
    EXPECT_EQ(encodeStoredList(
                  {QStringLiteral("₽"), QStringLiteral("RUR"), QStringLiteral("рублей"), QStringLiteral("копеек")}),
        QStringLiteral(R"("[\"₽\",\"RUR\",\"рублей\",\"копеек\"]")"));
    EXPECT_EQ(encodeStoredList({}), QStringLiteral(R"("[]")"));
    // A quote or backslash inside an entry survives both encodings.
    EXPECT_EQ(encodeStoredList({QStringLiteral("a\"b\\c")}), QStringLiteral(R"("[\"a\\\"b\\\\c\"]")"));
}

TEST(StoredList, RoundTrips)
{
    // The null entry may come back as empty text, since QString compares the two as equal. The
    // empty list must come back as a value, not as missing.
    const QStringList lists[] = {
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("դր."), QStringLiteral("AMD"), QStringLiteral("драмов"), QStringLiteral("лум")},
        {QStringLiteral("a\"b\\c\n\t"), QString()},
        {},
    };
    for (const QStringList& list : lists) {
        QString error;
        const auto decoded = decodeStoredList(encodeStoredList(list), &error);
        ASSERT_TRUE(decoded.has_value()) << error.toStdString();
        EXPECT_EQ(*decoded, list);
    }
}

TEST(StoredList, BlankIsMissingAndWrongShapesAreReported)
{
    for (const QString& blank : {QString(), QStringLiteral(""), QStringLiteral("  \n")}) {
        // Starts filled to show that a blank text clears the error: blank means nothing was
        // stored, which is no failure.
        QString error = QStringLiteral("x");
        EXPECT_FALSE(decodeStoredList(blank, &error).has_value());
        EXPECT_TRUE(error.isEmpty());
    }
    // The rows break at different depths: the outer JSON, the string it must hold, the list inside
    // that string, or the type of the entries.
    const QString wrong[] = {
        QStringLiteral(R"(["ru","Русский"])"), // encoded only once
        QStringLiteral("not json"),
        QStringLiteral(R"("not a list")"),
        QStringLiteral(R"("{\"a\":1}")"),
        QStringLiteral(R"("[1,2]")"),
        QStringLiteral("null"),
        QStringLiteral("42"),
    };
    for (const QString& text : wrong) {
        QString error;
        EXPECT_FALSE(decodeStoredList(text, &error).has_value()) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
}

namespace {

// Global because a Qt message handler is a plain function and can carry no state of its own.
QStringList g_logLines;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logLines << message;
}

class ApplyStoredPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProcessSettings();
        setSystemPreferredLocales(QStringList {QStringLiteral("de-DE")});
        g_logLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=true"));
        // Installed last, so that lines logged while the settings are reset do not count.
        m_previous = qInstallMessageHandler(captureMessages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        resetProcessSettings();
        setSystemPreferredLocales(std::nullopt);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(ApplyStoredPreferencesTest, AppliesBothLists)
{
    applyStoredPreferences(encodeStoredList(currencies().at(1).toPreferenceList()),
        encodeStoredList({QStringLiteral("ru"), QStringLiteral("Русский")}));
    EXPECT_EQ(currencySymbol(), QStringLiteral("€"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("EUR"));
    EXPECT_EQ(currencyToEstimateMain(), QStringLiteral("евро"));
    EXPECT_EQ(currencyToEstimateComponent(), QStringLiteral("евроцентов"));
    EXPECT_EQ(languageShortening(), QStringLiteral("ru"));
    EXPECT_EQ(languageTitle(), QStringLiteral("Русский"));
    EXPECT_TRUE(g_logLines.isEmpty());
}

TEST_F(ApplyStoredPreferencesTest, MissingAndShortListsKeepTheDefaults)
{
    // The other currency lists here have four entries. With three the whole list is passed over,
    // so the symbol stays ₽ instead of turning to $, and nothing is logged.
    applyStoredPreferences(
        encodeStoredList({QStringLiteral("$"), QStringLiteral("USD"), QStringLiteral("долларов")}), QString());
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
    // The system language set up here is German, yet the fallback is en, and the title falls back
    // to the same code.
    EXPECT_EQ(languageShortening(), QStringLiteral("en"));
    EXPECT_EQ(languageTitle(), QStringLiteral("en"));
    EXPECT_TRUE(g_logLines.isEmpty());
}

TEST_F(ApplyStoredPreferencesTest, WrongShapesCountAsMissingWithOneLogLineEach)
{
    applyStoredPreferences(QStringLiteral("{broken"), QStringLiteral(R"(["ru","Русский"])"));
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("RUR"));
    EXPECT_EQ(languageShortening(), QStringLiteral("en"));
    // ASSERT, because the at() calls below need both lines to exist.
    ASSERT_EQ(g_logLines.size(), 2);
    EXPECT_TRUE(g_logLines.at(0).startsWith(QStringLiteral("[Main] "))) << g_logLines.at(0).toStdString();
    EXPECT_TRUE(g_logLines.at(0).contains(QStringLiteral("\"currencyList\"")));
    EXPECT_TRUE(g_logLines.at(1).contains(QStringLiteral("\"languageList\"")));
}

TEST(UnitText, ExactLayout)
{
    EXPECT_EQ(
        unitText(defaultLengthUnit()), QStringLiteral(R"({"Unit": "Метры", "ShortName": "м.", "Multiplier" : 1})"));
    EXPECT_EQ(unitText({QStringLiteral("Centimeters"), QStringLiteral("cm"), 100}),
        QStringLiteral(R"({"Unit": "Centimeters", "ShortName": "cm", "Multiplier" : 100})"));
    // Names that would break the text are escaped.
    EXPECT_EQ(unitText({QStringLiteral("a\"b"), QStringLiteral("c\\d"), 1000}),
        QStringLiteral(R"({"Unit": "a\"b", "ShortName": "c\\d", "Multiplier" : 1000})"));
}

TEST(UnitText, Parses)
{
    const LengthUnit units[] = {
        defaultLengthUnit(),
        {QStringLiteral("Millimeters"), QStringLiteral("mm"), 1000},
        {QStringLiteral("a\"b"), QStringLiteral("c\\d\n"), 100},
    };
    // Comparing the optional with the unit fails on an empty result too, so no separate has_value
    // check is needed.
    for (const LengthUnit& unit : units)
        EXPECT_EQ(parseUnitText(unitText(unit)), unit) << unitText(unit).toStdString();

    EXPECT_EQ(
        parseUnitText(QStringLiteral(R"({"Unit":"Метры","ShortName":"м.","Multiplier":1.0})")), defaultLengthUnit());

    // The multiplier has to be a whole number: 1.0 passes above, while 0, 1.5 and the text "1" are
    // refused, as is a text without one.
    const QString wrong[] = {
        QString(),
        QStringLiteral("  "),
        QStringLiteral("{"),
        QStringLiteral(R"({"Unit": "x", "ShortName": "y"})"),
        QStringLiteral(R"({"Unit": "x", "ShortName": "y", "Multiplier" : 0})"),
        QStringLiteral(R"({"Unit": "x", "ShortName": "y", "Multiplier" : 1.5})"),
        QStringLiteral(R"({"Unit": "x", "ShortName": "y", "Multiplier" : "1"})"),
        QStringLiteral(R"({"Unit": 1, "ShortName": "y", "Multiplier" : 1})"),
        QStringLiteral(R"(["Unit"])"),
    };
    for (const QString& text : wrong)
        EXPECT_FALSE(parseUnitText(text).has_value()) << text.toStdString();
}
