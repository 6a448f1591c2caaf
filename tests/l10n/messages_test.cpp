// Messages with arguments in English and Russian, the deviations of other
// languages, and the English filling of untranslated messages.
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Call = std::function<QString(const AppLocalizations&)>;

// One message called the same way on two catalogues, with the exact text expected from each. The
// call takes the base class, so a single generic lambda serves both languages.
struct MessageCase {
    const char* name;
    Call call;
    QString english;
    QString russian;
};

class Messages : public ::testing::TestWithParam<MessageCase> { };

TEST_P(Messages, InsertArgumentsIntoTheFixedText)
{
    const auto& c = GetParam();
    // Whole texts are compared, so spaces, punctuation and line breaks count as well.
    EXPECT_EQ(c.call(AppLocalizationsEn()), c.english);
    EXPECT_EQ(c.call(AppLocalizationsRu()), c.russian);
}

// Arguments go in untouched: "cm" stays Latin in the Russian text, and "20.00" keeps its zeros.
// Empty ones leave their surroundings as they are, hence the two spaces in "dated  No.". Numbers
// have no grouping, so 1000 is "1000". In the braces case the argument "{error}" must come out
// literally, which guards against scanning inserted text for placeholders again.
INSTANTIATE_TEST_SUITE_P(EnglishAndRussian, Messages,
    ::testing::Values(MessageCase {"unit", [](auto& l) { return l.window_width_with_unit("cm"); }, "Window width, cm",
                          "Ширина окна, cm"},
        MessageCase {"camelCaseKey", [](auto& l) { return l.heightWithUnit("m"); }, "Height, m", "Высота, m"},
        // No plural forms: the words after 1 are those after 5.
        MessageCase {"noPlural", [](auto& l) { return l.complex2_walls_count(1); }, "1 walls", "1 стен"},
        MessageCase {
            "twoInts", [](auto& l) { return l.complex2_walls_with_lengths(3, 5); }, "3/5 with length", "3/5 с длиной"},
        // Digits only: no grouping, a minus sign when negative.
        MessageCase {"thousand", [](auto& l) { return l.works_count(1000); }, "Work types: 1000", "Видов работ: 1000"},
        MessageCase {"negative", [](auto& l) { return l.complex2_missing_lengths(-3); },
            "Specify length for -3 more wall(s).", "Укажите длину еще -3 стен."},
        MessageCase {"numberSign", [](auto& l) { return l.report_completed_works_number(7); },
            "Work completion report No. 7", "Акт выполненных работ №7"},
        MessageCase {"appendix", [](auto& l) { return l.appendix_contract("1", "15", "01.02.2024"); },
            "Appendix No.1 to Contract No.15 from 01.02.2024", "Приложение №1 к Договору №15 от 01.02.2024"},
        MessageCase {"parentheses", [](auto& l) { return l.complex_diagonal_length_label("mm"); },
            "Diagonal length (mm)", "Длина диагонали (mm)"},
        MessageCase {"comma", [](auto& l) { return l.complex2_diagonal_length_label("mm"); }, "Diagonal length, mm",
            "Длина диагонали, mm"},
        MessageCase {"rateUnchanged", [](auto& l) { return l.tax_amount("20.00"); }, "Tax 20.00%:", "Налог 20.00%:"},
        MessageCase {"lineBreak", [](auto& l) { return l.confirmation_code_sent("+7 900 000-00-00"); },
            "Confirmation code was sent to number\n+7 900 000-00-00",
            "Код подтверждения был отправлен на номер\n+7 900 000-00-00"},
        MessageCase {"quotes", [](auto& l) { return l.contractor_customer_intro("ООО Ромашка", "Иванов И. И."); },
            "ООО Ромашка, hereinafter referred to as the \"Contractor\", on the one hand, and Иванов И. И., "
            "hereinafter referred to as the \"Customer\", on the other hand, jointly referred to as the "
            "\"Parties\", have drawn up this Act as follows:",
            "ООО Ромашка, именуемый в дальнейшем «Подрядчик», с одной стороны, и Иванов И. И., именуемый "
            "(-ая) в дальнейшем «Заказчик», с другой стороны, совместно именуемые «Стороны», составили "
            "настоящий Акт о следующем:"},
        MessageCase {"emptyArguments", [](auto& l) { return l.clause1_contract_reference("", ""); },
            "1. In accordance with the Contract dated  No. (hereinafter referred to as the \"Contract\"), "
            "the Contractor performed the following Works/work stage:",
            "1. В соответствии с Договором от  № (далее – «Договор») Подрядчик выполнил следующие "
            "Работы/этап работ:"},
        // An argument that looks like a placeholder is inserted as it is.
        MessageCase {"braces", [](auto& l) { return l.import_db_error("{error}"); },
            "Error importing database: {error}", "Ошибка импорта базы данных: {error}"},
        MessageCase {"fiveArguments", [](auto& l) { return l.ai_room_summary("4", "3", "2.7", "12", "37.8"); },
            "4 × 3 × 2.7 m · floor 12 m² · walls 37.8 m²", "4 × 3 × 2.7 м · пол 12 м² · стены 37.8 м²"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a language once showed an English word or another language's letter, it now
// has its own text, with the argument where English has it.
TEST(MessageTexts, LanguagesWriteTheirOwnWords)
{
    EXPECT_EQ(AppLocalizationsSk().account_materials_number(12), QStringLiteral("Faktúra za materiál č. 12"));
    EXPECT_EQ(AppLocalizationsUz().account_materials_number(12), QStringLiteral("Materiallar hisobi № 12"));
    // Kyrgyz puts the date before the number although the number is the first argument: a text may
    // place its arguments in an order of its own.
    EXPECT_EQ(AppLocalizationsKy().act_title_with_date("3", "01.02.2024"),
        QStringLiteral("01.02.2024 абалы боюнча аткарылган иштердин 3 АКТЫ"));
    // The "P" belongs to the text and only the 1 is the argument.
    EXPECT_EQ(AppLocalizationsPl().complex2_diagonals_from(1), QStringLiteral("Przekątne z P1"));
    EXPECT_EQ(AppLocalizationsSr().complex2_selected_wall(3), QStringLiteral("Зид 3"));
    EXPECT_EQ(AppLocalizationsKk().diameter_with_unit("м"), QStringLiteral("Диаметрі, м"));
    EXPECT_EQ(AppLocalizationsRo().city_prefix("Chișinău"), QStringLiteral("Localitatea Chișinău"));
}

// The assistant's messages are Russian and English only: every other language shows
// exactly the English text.
TEST(MessageFallback, TheAssistantsMessagesStayEnglish)
{
    // The reference for every other language. The loop includes English itself, which compares
    // equal trivially except for the literal "Total: 10 $" below.
    const AppLocalizationsEn en;
    for (const auto& code : appLocalizationsLanguageCodes()) {
        // Russian has its own texts for these messages, so the comparison would fail for it.
        if (code == "ru")
            continue;
        const auto l10n = loadAppLocalizations(code);
        EXPECT_EQ(l10n->ai_hole_size("1", "2"), en.ai_hole_size("1", "2")) << code.toStdString();
        EXPECT_EQ(l10n->ai_total("10 $"), QStringLiteral("Total: 10 $")) << code.toStdString();
        EXPECT_EQ(l10n->ai_assistant(), en.ai_assistant()) << code.toStdString();
    }
}

TEST(MessageNames, AKeywordKeyHasATrailingUnderscore)
{
    // "delete" is a reserved word in C++ and cannot name a method, so the key gets the underscore;
    // the text is not affected.
    EXPECT_EQ(AppLocalizationsEn().delete_(), "Delete");
    EXPECT_EQ(AppLocalizationsRu().delete_(), "Удалить");
}

TEST(CurrencyMessages, SelectAWordByCodeAndCount)
{
    // The code picks the currency and the count then picks the word form. English has two forms: 1
    // gives "ruble", other numbers the plural, and so does 0 in the "eurocents" check.
    EXPECT_EQ(AppLocalizationsEn().currency_main("RUR", 1), "ruble");
    EXPECT_EQ(AppLocalizationsEn().currency_main("RUR", 5), "rubles");
    EXPECT_EQ(AppLocalizationsEn().currency_fraction("EUR", 0), "eurocents");
    // By the Russian rule 22 ends in 2 but not in 12, so it takes the "few" form, while 5 takes
    // "many".
    EXPECT_EQ(AppLocalizationsRu().currency_main("BYN", 22), "беларусских рубля");
    EXPECT_EQ(AppLocalizationsRu().currency_main("BYN", 5), "беларусских рублей");
    EXPECT_EQ(AppLocalizationsRu().currency_fraction("AMD", 11), "лум");
    // One word for every number.
    EXPECT_EQ(AppLocalizationsRu().currency_main("EUR", 1), "евро");
    EXPECT_EQ(AppLocalizationsKk().currency_main("KZT", 3), "теңге");
    EXPECT_EQ(AppLocalizationsKy().currency_main("EUR", 1), "евро");
    // Kazakh has no fractional words of its own: the English ones by the English rule.
    EXPECT_EQ(AppLocalizationsKk().currency_fraction("KZT", 1), "tiyn");
    EXPECT_EQ(AppLocalizationsKk().currency_fraction("KZT", 2), "tiyns");
    EXPECT_EQ(AppLocalizationsUk().currency_main("UAH", 3), "гривні");
    // Belarusian shows the English word here, so 3 takes the English plural "hryvnias". Its own
    // rule would ask for a "few" form, which English does not have.
    EXPECT_EQ(AppLocalizationsBe().currency_main("UAH", 3), "hryvnias");
    // "RUB" is not a case: callers normalise the code first.
    EXPECT_EQ(AppLocalizationsRu().currency_main("RUB", 1), "");
    // An unknown code gives an empty string in every language, neither an error nor the English
    // word. The match is exact: lower-case "rur" finds nothing, and "RUR/one" must not reach a
    // single form of RUR directly.
    for (const auto& code : appLocalizationsLanguageCodes()) {
        const auto l10n = loadAppLocalizations(code);
        EXPECT_EQ(l10n->currency_main("GEL", 1), "") << code.toStdString();
        EXPECT_EQ(l10n->currency_fraction("GEL", 5), "") << code.toStdString();
        EXPECT_EQ(l10n->currency_main("rur", 2), "") << code.toStdString();
        EXPECT_EQ(l10n->currency_main("RUR/one", 2), "") << code.toStdString();
    }
}

TEST(ActTitles, SpellCompletedWithTwoN)
{
    // Both the plain title and the numbered one are pinned, as each is a separate message with its
    // own spelling.
    EXPECT_EQ(AppLocalizationsRu().report_completed_works(), "Акт выполненных работ");
    EXPECT_EQ(AppLocalizationsRu().report_completed_works_number(3), "Акт выполненных работ №3");
}

TEST(NumberWordLists, EveryLanguageHasTheReadPositions)
{
    for (const auto& code : appLocalizationsLanguageCodes()) {
        const auto l = loadAppLocalizations(code);
        const std::string c = code.toStdString();
        // The lists are read by position, so a missing bar would shift every later word. Twenty
        // positions serve the numbers 0 to 19, ten positions a single digit.
        EXPECT_EQ(l->numbersOnesJoined().split('|').size(), 20) << c;
        EXPECT_EQ(l->numbersOnesThousandsJoined().split('|').size(), 20) << c;
        EXPECT_EQ(l->numbersTensJoined().split('|').size(), 10) << c;
        EXPECT_EQ(l->numbersHundredsJoined().split('|').size(), 10) << c;
        EXPECT_EQ(l->numbersThousandFormsJoined().split('|').size(), 10) << c;
        // Position 0 is empty so that a zero digit adds no word; the word for zero itself is a
        // message of its own and must not be empty.
        EXPECT_TRUE(l->numbersOnesJoined().split('|').first().isEmpty()) << c;
        EXPECT_FALSE(l->numbersZero().isEmpty()) << c;
    }
    // Only Russian counts thousands with forms of its own.
    EXPECT_NE(AppLocalizationsRu().numbersOnesThousandsJoined(), AppLocalizationsRu().numbersOnesJoined());
    EXPECT_EQ(AppLocalizationsPl().numbersOnesThousandsJoined(), AppLocalizationsPl().numbersOnesJoined());
    // Serbian texts are Cyrillic.
    EXPECT_EQ(AppLocalizationsSr().numbersZero(), "нула");
}

} // namespace

// The act's title carries the number sign before its number.
TEST(MessageTexts, TheActTitleNumbersTheAct)
{
    // The space after "№" is part of this title, while the numbered report title has none ("№7").
    // The two texts are separate messages, so changing one does not change the other.
    EXPECT_EQ(AppLocalizationsRu().act_title_with_date("1", "01.02.2024"),
        QStringLiteral("АКТ № 1 выполненных работ по состоянию на 01.02.2024"));
    EXPECT_EQ(AppLocalizationsEn().act_title_with_date("1", "01.02.2024"),
        QStringLiteral("Act No. 1 of work performed as of 01.02.2024"));
}
