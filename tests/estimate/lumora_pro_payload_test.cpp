// The partner's estimate document built from a project's rooms, works and materials.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/helpers/lumora_pro/estimate_payload.h"
#include "domain/internet_storage/lumora_pro_repository.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Checks the JSON document that buildLumoraProEstimate makes from rooms, works and materials: one
// section per room that has items, then one for works whose room is not in the list. The helpers
// build entities in memory and each test passes them straight to the builder, with English texts
// supplying the fallback names and units. The results are compared as exact text where key order
// and number format matter, and by title and size where splitting matters. Refusals are expected
// as exceptions, one for too many sections and another for an estimate with no items.
std::shared_ptr<AppLocalizations> english()
{
    return loadAppLocalizations(QStringLiteral("en"));
}

RoomEntity room(qint64 id, const QString& title)
{
    RoomFields f;
    f.id = id;
    f.title = title;
    return RoomEntity(f);
}

// The default measurement 1 comes out as "sq.m."; passing nullopt tests a work without a unit. The
// room id may be one that no room has.
WorkEntity payloadWork(std::optional<qint64> roomId, const QString& title, double count, double price,
    std::optional<qint64> measurement = 1)
{
    WorkFields f;
    f.room = roomId;
    f.title = title;
    f.count = count;
    f.price = price;
    f.measurement = measurement;
    return WorkEntity(f);
}

// The unit text has priority over the measurement number, which serves when the text is absent or
// blank. The default 0 comes out as "kg".
MaterialEntity payloadMaterial(std::optional<qint64> roomId, const QString& title, double count, double price,
    std::optional<QString> unit = std::nullopt, std::optional<qint64> measurement = 0)
{
    MaterialFields f;
    f.room = roomId;
    f.title = title;
    f.count = count;
    f.price = price;
    f.unit = unit;
    f.measurement = measurement;
    return MaterialEntity(f);
}

ProjectEntity project(qint64 percent = 0, qint64 boost = 0, qint64 percentMaterial = 0)
{
    ProjectFields f;
    f.id = 1;
    f.percent = percent;
    f.boostCoefficient = boost;
    f.percentMaterial = percentMaterial;
    return ProjectEntity(f);
}

// Throws if the value is not a JSON string, so a title of the wrong type fails the test instead of
// being converted.
QString text(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

TEST(LumoraProPayloadTest, TheDocumentIsWrittenExactly)
{
    // Tabs, line breaks, no-break spaces and runs of spaces become one space and the ends are
    // trimmed, giving "Кухня 1".
    const QList<RoomEntity> rooms {room(1, QStringLiteral("Кухня\t 1 "))};
    // The blank title becomes "Work", 12.34567 is rounded to 12.3457, and 100 × 1.2 × 0.9 = 108 is
    // sent as 10800 hundredths. Room 99 does not exist, so the second work goes to the "Works"
    // section, where 0.555 × 1.08 = 0.5994 is 59.94 hundredths, rounded to 60.
    const QList<WorkEntity> works {payloadWork(1, QStringLiteral(" \n "), 12.34567, 100, 7),
        payloadWork(99, QStringLiteral("Demontage\u00a0 of walls"), 3, 0.555)};
    // Materials use their own discount and not the percentages of the works: 50 less 5 % is 47.5,
    // sent as 4750. Within a room they follow the works.
    const QList<MaterialEntity> materials {
        payloadMaterial(1, QStringLiteral("Клей\nплиточный"), 2, 50, QStringLiteral(" л "))};

    // Materials come before the project and works come last in this call.
    const Json document = buildLumoraProEstimate(*english(), materials, project(10, 20, 5), rooms, works);

    EXPECT_EQ(QString::fromStdString(document.dump()),
        QStringLiteral(R"({"format_version":1,"sections":[{"title":"Кухня 1","items":[)"
                       R"({"name":"Work","unit":"pc.","quantity":12.3457,"unit_price":10800},)"
                       R"({"name":"Клей плиточный","unit":"л","quantity":2.0,"unit_price":4750}]},)"
                       R"({"title":"Works","items":[)"
                       R"({"name":"Demontage of walls","unit":"sq.m.","quantity":3.0,"unit_price":60}]}]})"));
}

// A section holds at most 500 items, so 1201 works give 500, 500 and 201. Numbers are added only
// when there is more than one part, which is why exactly 500 keeps the plain title.
TEST(LumoraProPayloadTest, LargeRoomsAreSplitIntoNumberedParts)
{
    struct Case {
        const char* what;
        QString title;
        int works;
        QStringList titles;
        QList<int> sizes;
    };
    // Longer than the 255 characters a title may have. In parts the suffix counts towards the
    // limit, so the name is cut to 251 to leave room for the four characters of " (1)".
    const QString long300(300, QLatin1Char('k'));
    const Case cases[] = {
        {"1201 works", QStringLiteral("Kitchen"), 1201,
            {QStringLiteral("Kitchen (1)"), QStringLiteral("Kitchen (2)"), QStringLiteral("Kitchen (3)")},
            {500, 500, 201}},
        {"500 works", QStringLiteral("Kitchen"), 500, {QStringLiteral("Kitchen")}, {500}},
        {"300 characters", long300, 1, {long300.left(255)}, {1}},
        {"300 characters in parts", long300, 501,
            {long300.left(251) + QStringLiteral(" (1)"), long300.left(251) + QStringLiteral(" (2)")}, {500, 1}},
    };
    for (const Case& c : cases) {
        QList<WorkEntity> works;
        for (int i = 0; i < c.works; ++i)
            works << payloadWork(1, QStringLiteral("W"), 1, 1);
        const Json document = buildLumoraProEstimate(*english(), {}, project(), {room(1, c.title)}, works);
        const Json& sections = document.at("sections");
        // A wrong number of sections must end the test here, because the loop below indexes them.
        ASSERT_EQ(sections.size(), static_cast<std::size_t>(c.titles.size())) << c.what;
        for (qsizetype i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(text(sections[i].at("title")), c.titles[i]) << c.what;
            EXPECT_EQ(sections[i].at("items").size(), static_cast<std::size_t>(c.sizes[i])) << c.what;
        }
    }
}

TEST(LumoraProPayloadTest, TooManySectionsOrNoneAreRefused)
{
    // Each room gets one work, since a room without items makes no section and would not count
    // towards the limit.
    auto rooms = [](int count) {
        QList<RoomEntity> list;
        QList<WorkEntity> works;
        for (int i = 1; i <= count; ++i) {
            list << room(i, QStringLiteral("R"));
            works << payloadWork(i, QStringLiteral("W"), 1, 1);
        }
        return std::pair {list, works};
    };
    const auto [hundred, hundredWorks] = rooms(100);
    // One hundred sections are still accepted; the next call shows that one more is refused as a
    // whole, not cut short.
    EXPECT_EQ(buildLumoraProEstimate(*english(), {}, project(), hundred, hundredWorks).at("sections").size(), 100u);
    const auto [tooMany, tooManyWorks] = rooms(101);
    EXPECT_THROW(buildLumoraProEstimate(*english(), {}, project(), tooMany, tooManyWorks), LumoraProTooLargeException);
    EXPECT_THROW(buildLumoraProEstimate(*english(), {}, project(), {}, {}), LumoraProEmptyEstimateException);
    // Here there is a room, a work and a material, but both counts are 0. Such items are left out,
    // so this ends like the call with no data.
    EXPECT_THROW(buildLumoraProEstimate(*english(), {payloadMaterial(1, QStringLiteral("M"), 0, 5)}, project(),
                     {room(1, QStringLiteral("R"))}, {payloadWork(1, QStringLiteral("W"), 0, 5)}),
        LumoraProEmptyEstimateException);
}

// Each row puts one item into room 1 and compares its JSON. Counts are rounded to four decimals
// before the zero test: 2.00004 becomes 2.0, while 0.00004 becomes 0 and drops the item, as does a
// count that is not a number. Prices are limited instead of dropped: -3 gives 0, and 2000000000,
// which would be 200000000000 hundredths, stops at 100000000000.
TEST(LumoraProPayloadTest, ItemsFollowTheirRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // A row fills either the work or the material, so the first item of room 1 is the one
        // under test.
        std::optional<WorkEntity> work;
        std::optional<MaterialEntity> material;
        ProjectEntity project;
        std::optional<QString> expected; // the item's JSON, none when it is left out
    };
    // The unit rows show the fallbacks: a work without a measurement gets "pc.", and a material
    // whose unit text is blank takes the name for measurement 9, "l". A title holding just a
    // no-break space counts as blank.
    const Case cases[] = {
        {"work price with discount and surcharge", payloadWork(1, QStringLiteral("W"), 1, 100), std::nullopt,
            project(10, 20, 0), R"({"name":"W","unit":"sq.m.","quantity":1.0,"unit_price":10800})"},
        {"material price with its discount", std::nullopt, payloadMaterial(1, QStringLiteral("M"), 1, 50),
            project(0, 0, 5), R"({"name":"M","unit":"kg","quantity":1.0,"unit_price":4750})"},
        {"count rounded to four decimals", payloadWork(1, QStringLiteral("W"), 2.00004, 1), std::nullopt, project(),
            R"({"name":"W","unit":"sq.m.","quantity":2.0,"unit_price":100})"},
        {"count rounding to zero", payloadWork(1, QStringLiteral("W"), 0.00004, 1), std::nullopt, project(),
            std::nullopt},
        {"count not a number", payloadWork(1, QStringLiteral("W"), nan, 1), std::nullopt, project(), std::nullopt},
        {"price at the upper bound", payloadWork(1, QStringLiteral("W"), 1, 2000000000), std::nullopt, project(),
            R"({"name":"W","unit":"sq.m.","quantity":1.0,"unit_price":100000000000})"},
        {"negative price", payloadWork(1, QStringLiteral("W"), 1, -3), std::nullopt, project(),
            R"({"name":"W","unit":"sq.m.","quantity":1.0,"unit_price":0})"},
        {"work unit absent", payloadWork(1, QStringLiteral("W"), 1, 1, std::nullopt), std::nullopt, project(),
            R"({"name":"W","unit":"pc.","quantity":1.0,"unit_price":100})"},
        {"material unit from its list", std::nullopt,
            payloadMaterial(1, QStringLiteral("M"), 1, 1, QStringLiteral(" "), 9), project(),
            R"({"name":"M","unit":"l","quantity":1.0,"unit_price":100})"},
        {"blank material title", std::nullopt, payloadMaterial(1, QStringLiteral("\u00a0"), 1, 1), project(),
            R"({"name":"Material","unit":"kg","quantity":1.0,"unit_price":100})"},
    };
    for (const Case& c : cases) {
        QList<WorkEntity> works;
        QList<MaterialEntity> materials;
        if (c.work)
            works << *c.work;
        if (c.material)
            materials << *c.material;
        // An extra work keeps the document from being empty.
        works << payloadWork(2, QStringLiteral("Other"), 1, 1);
        const Json document = buildLumoraProEstimate(
            *english(), materials, c.project, {room(1, QStringLiteral("R")), room(2, QStringLiteral("S"))}, works);
        // Room 1 comes first if its item was kept. If the item was dropped, room 1 has no section
        // and "S", the room of the extra work, moves up to the front.
        const Json& first = document.at("sections").at(0);
        if (!c.expected) {
            EXPECT_EQ(text(first.at("title")), QStringLiteral("S")) << c.what;
            continue;
        }
        // Confirms that this is the section of the tested item; otherwise the extra work's JSON
        // would be compared.
        ASSERT_EQ(text(first.at("title")), QStringLiteral("R")) << c.what;
        EXPECT_EQ(QString::fromStdString(first.at("items").at(0).dump()), *c.expected) << c.what;
    }
}

TEST(LumoraProPayloadTest, ABlankRoomTitleTakesTheFallbackWithItsNumber)
{
    // Rooms A and B have no works and get no sections, yet the blank room is still called "Room
    // 3": the number is not its place in the output, where it comes first.
    const QList<RoomEntity> rooms {
        room(1, QStringLiteral("A")), room(2, QStringLiteral("B")), room(3, QStringLiteral("   "))};
    // No room has id 7, so this work goes to "Works", placed after the rooms.
    const Json document = buildLumoraProEstimate(*english(), {}, project(), rooms,
        {payloadWork(3, QStringLiteral("W"), 1, 1), payloadWork(7, QStringLiteral("X"), 1, 1)});
    const Json& sections = document.at("sections");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(text(sections[0].at("title")), QStringLiteral("Room 3"));
    EXPECT_EQ(text(sections[1].at("title")), QStringLiteral("Works"));
}

} // namespace
