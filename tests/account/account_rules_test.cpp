/*
 * Checks the rules for account input: e-mail, password, confirmation and phone errors, the phone
 * mask, and the country taken from a locale name. The validators answer with a message key, or
 * with nothing when the input is accepted.
 */
#include "core/helpers/account_rules.h"
#include "core/services/country_service.h"

#include <gtest/gtest.h>

using namespace AccountRules;

TEST(AccountRulesTest, Email)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // The rows bracket the length of the last domain part: "ru" and "info" pass, "r" and "russia"
    // fail. Upper case passes, a leading space does not.
    const Case cases[] = {
        {"", "validation_email_empty"},
        {"ivan.petrov-1@mail.example.ru", nullptr},
        {"a_b@sub.domain.info", nullptr},
        {"ivan+tag@mail.ru", "validation_email_format"},
        {"ivan@mail.r", "validation_email_format"},
        {"ivan@mail.russia", "validation_email_format"},
        {"ivan@mail", "validation_email_format"},
        {"Ivan@Mail.RU", nullptr},
        {" ivan@mail.ru", "validation_email_format"},
    };
    for (const Case& c : cases) {
        auto error = emailError(QString::fromUtf8(c.text));
        // A null error marks an accepted address and has to become nullopt before the comparison.
        EXPECT_EQ(error, c.error ? std::optional<QString>(QString::fromLatin1(c.error)) : std::nullopt) << c.text;
    }
}

TEST(AccountRulesTest, PasswordsAndPhone)
{
    EXPECT_EQ(passwordError(QString(), 0), QStringLiteral("validation_password_empty"));
    // With a minimum of 0, one character is enough, but an empty password still fails.
    EXPECT_FALSE(passwordError(QStringLiteral("1"), 0).has_value());
    EXPECT_EQ(passwordError(QStringLiteral("12345"), 6), QStringLiteral("validation_password_length"));
    EXPECT_FALSE(passwordError(QStringLiteral("123456"), 6).has_value());
    // Spaces around either entry do not count.
    EXPECT_FALSE(confirmationError(QStringLiteral(" 123456"), QStringLiteral("123456 ")).has_value());
    EXPECT_EQ(
        confirmationError(QStringLiteral("1234567"), QStringLiteral("123456")), QStringLiteral("auth_passwords_match"));
    // The second entry is both too short and different; the length error wins.
    EXPECT_EQ(confirmationError(QStringLiteral("123456"), QStringLiteral("12345")),
        QStringLiteral("validation_password_length"));
    EXPECT_EQ(phoneError(QStringLiteral(" "), "validation_phone_empty"), QStringLiteral("validation_phone_empty"));
    EXPECT_FALSE(phoneError(QStringLiteral("+7"), "validation_phone_empty").has_value());
}

TEST(AccountRulesTest, PhoneMask)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The mask is rebuilt from the digits and stops after eleven. In the last row the Arabic-Indic
    // digit is dropped, which leaves 7, 0, 0 and gives "+7 (00".
    const Case cases[] = {
        {"", ""},
        {"7", "+7"},
        {"7900", "+7 (900"},
        {"79001234567", "+7 (900) 123 45 67"},
        {"+7 (900) 123-45-67", "+7 (900) 123 45 67"},
        {"790012345678", "+7 (900) 123 45 67"},
        {"7٩00", "+7 (00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPhone(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
}

TEST(AccountRulesTest, CountryOfTheLocaleName)
{
    struct Case {
        const char* locale;
        const char* country;
    };
    // A hyphen does not separate the country, so "ru-RU" falls back to US.
    for (const Case& c : {Case {"sr_Latn_RS", "RS"}, Case {"ru-RU", "US"}, Case {"C", "US"}, Case {"ru_RU", "RU"},
             Case {"en_US", "US"}, Case {"uk_ua", "UA"}})
        EXPECT_EQ(CountryService::countryFromLocaleName(QString::fromLatin1(c.locale)), QString::fromLatin1(c.country))
            << c.locale;
}
