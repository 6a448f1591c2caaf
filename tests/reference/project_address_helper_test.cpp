/*
 * Checks how an address is put together from street, house, housing and flat, in that order and
 * with empty parts left out. One test reads the parts as a list, one the finished line for a
 * language code, and one the line for the screens, which takes a project and a loaded localization
 * instead. The two lines differ in wording: house 3 in English is "bld. 3" in the first and "house
 * 3" on the screen.
 */
#include "core/helpers/project_address_helper.h"
#include "domain/entities/project_entity.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* street;
    const char* house;
    const char* housing;
    const char* flat;
    const char* language;
    const char* expected;
};

// A null pointer becomes a null QString, so a row can tell a part that was not given from one
// given as empty text.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

TEST(ProjectAddressHelper, Format)
{
    // Values are trimmed before they are labelled, the no-break space after the 1 included. One
    // that already carries its word, in either letter case, stays as typed: "Д.7" gains no second
    // "д.". The codes "ru-RU" and "RU" give Russian labels, while "uk" and a null code give the
    // English ones.
    const AddressCase cases[] = {
        // Russian labels
        {" Lenina ", "12", "", "кв. 5", "ru", "Lenina, д. 12, кв. 5"},
        {"ул. Мира", "7", "2", "15", "ru", "ул. Мира, д. 7, корп. 2, кв. 15"},
        {"Мира", "дом 7", nullptr, nullptr, "ru", "Мира, дом 7"},
        {"Мира", "Д.7", "КОРП 1", "кв.3", "ru", "Мира, Д.7, КОРП 1, кв.3"},
        {"Мира", "д . 7", nullptr, nullptr, "ru", "Мира, д . 7"},
        {nullptr, "7", nullptr, "3", "ru-RU", "д. 7, кв. 3"},
        {nullptr, "7", nullptr, nullptr, "RU", "д. 7"},
        {"Мира", "1\u00a0", "", "  ", "ru", "Мира, д. 1"},
        // English labels
        {"Baker St", "Bld 3", nullptr, nullptr, "en", "Baker St, Bld 3"},
        {"Baker St", "3", nullptr, "apt.7", "en", "Baker St, bld. 3, apt.7"},
        {"Baker St", "3", "B", "7", "en", "Baker St, bld. 3, corp. B, apt. 7"},
        {"Хрещатик", "3", nullptr, nullptr, "uk", "Хрещатик, bld. 3"},
        {"Main", "3", nullptr, nullptr, nullptr, "Main, bld. 3"},
        // nothing at all
        {nullptr, nullptr, nullptr, nullptr, "ru", ""},
        {"  ", "", " ", "", "en", ""},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ProjectAddressHelper::format(
                      text(c.street), text(c.house), text(c.housing), text(c.flat), text(c.language)),
            QString::fromUtf8(c.expected));
    }
}

TEST(ProjectAddressHelper, GetPartsKeepsTheOrderAndLeavesOutEmptyParts)
{
    // The absent house leaves neither an empty entry nor a bare label in the list.
    EXPECT_EQ(ProjectAddressHelper::getParts(
                  QStringLiteral("Lenina"), QString(), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("ru")),
        (QStringList {QStringLiteral("Lenina"), QStringLiteral("корп. 2"), QStringLiteral("кв. 5")}));
    EXPECT_TRUE(ProjectAddressHelper::getParts({}, {}, {}, {}, {}).isEmpty());
}

// The screens' address line: only the parts that have a value, each in its language's
// own pattern, the word before or after the value as the language writes it.
TEST(ProjectAddressHelper, FormatForScreen)
{
    struct Case {
        const char* language;
        const char* street;
        const char* house;
        const char* housing;
        const char* flat;
        const char* expected;
    };
    const Case cases[] = {
        {"ru", "ул. Ленина", "5", nullptr, "12", "ул. Ленина, д. 5, кв. 12"},
        {"en", "ул. Ленина", "5", nullptr, "12", "ул. Ленина, house 5, apt. 12"},
        {"en", "Baker St", "3", "B", "7", "Baker St, house 3, building B, apt. 7"},
        {"kk", "Абай", "5", nullptr, "12", "Абай, 5 үй, 12 пәтер"},
        // Empty parts leave no bare word behind.
        {"kk", nullptr, "5", nullptr, nullptr, "5 үй"},
        {"ru", " ", "", " ", "7", "кв. 7"},
        {"en", nullptr, nullptr, nullptr, nullptr, ""},
        // A value typed with its word keeps it once; a house letter is no word.
        {"ru", "Мира", "дом 7", nullptr, "кв.3", "Мира, дом 7, кв.3"},
        {"ru", "Мира", "5д", nullptr, nullptr, "Мира, д. 5д"},
        {"kk", "Абай", "5 үй", nullptr, nullptr, "Абай, 5 үй"},
    };
    for (const Case& c : cases) {
        // The language is in the trace because the same address stands in several rows.
        SCOPED_TRACE(std::string(c.language) + " " + c.expected);
        ProjectEntity project;
        // A null in the row leaves the field as the entity was built with it, so absent parts and
        // blank ones such as the " " street are both covered.
        if (c.street)
            project.street = text(c.street);
        if (c.house)
            project.house = text(c.house);
        if (c.housing)
            project.housing = text(c.housing);
        if (c.flat)
            project.flat = text(c.flat);
        const auto loc = loadAppLocalizations(QString::fromLatin1(c.language));
        EXPECT_EQ(ProjectAddressHelper::formatForScreen(project, *loc), QString::fromUtf8(c.expected));
    }
}
