// The conversation's context and the model's read tools over a real database.
#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_read_tools.h"
#include "core/ai/ai_work_matcher.h"

#include "constants/constants.h"
#include "l10n/app_localizations.h"

#include "catalogue_database.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// Keys come out in the order they were inserted, as ordered_json keeps it, so comparing the result
// with a list checks the order of the fields as well as their names.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Builds a plain work: type 0 and not a group. The one price fills both price and priceExec, so
// std::nullopt leaves both unset, and a test that needs them to differ changes priceExec
// afterwards.
SettingWorkEntity catalogueWork(const QString& title, const QString& section, std::optional<double> price = 0.0,
    std::optional<qint64> measurement = 1)
{
    SettingWorkEntity work;
    work.title = title;
    work.applicability_uuid = section;
    work.price = price;
    work.priceExec = price;
    work.measurement = measurement;
    work.type = 0;
    work.isGroup = 0;
    return work;
}

AiToolCall readCall(const char* name, Json arguments)
{
    AiToolCall call;
    call.id = QStringLiteral("r1");
    call.name = QString::fromLatin1(name);
    call.kind = AiToolKind::read;
    call.arguments = std::move(arguments);
    return call;
}

// Gives each test a catalogue database with no openings in it, and short ways to fill it and to
// call the context builder and the read tools. Both work through the same provider, so rows
// written by SQL or by a repository are what they read.
class AiContextToolsTest : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the statement below needs an open database.
        CatalogueDatabase::SetUp();
        exec(QStringLiteral("DELETE FROM Hole"));
        setCurrencySymbol(QStringLiteral("₽"));
    }

    // Adds a section with its calc text, which decides whether search_works reports a work's
    // auto_count as true. The text goes in exactly as given, and its blanks matter.
    void addCalcSection(const QString& uuid, qint64 sort, const QString& title, const QString& calc)
    {
        exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, calc, count, dateUpdate) "
                            "VALUES (?, ?, ?, ?, 0, '2024-01-01T00:00:00.000')"),
            {uuid, n(sort), title, calc});
    }
    // Takes the work by value, so calling save() on it leaves the caller's entity as it was. The
    // returned id lets a test change the row later.
    qint64 insert(SettingWorkEntity work)
    {
        work.save();
        return *await(SettingWorkRepository(*provider).saveSettingWork(work)).id;
    }

    AiContextBuilder builder()
    {
        return AiContextBuilder(SettingApplicabilityRepository(*provider), SettingWorkRepository(*provider));
    }
    AiReadTools tools()
    {
        DatabaseProvider& db = *provider;
        return AiReadTools(ProjectRepository(db), RoomRepository(db), HoleRepository(db), WorkRepository(db),
            SettingWorkRepository(db), SettingApplicabilityRepository(db));
    }
    // Takes a tool call the whole way: wraps the name and arguments as a read call, executes it on
    // newly made tools and waits for the JSON. Errors such as a wrong id come back in that JSON
    // under "error", so tests compare them like any other result.
    Json run(const char* name, Json arguments)
    {
        return await(tools().execute(readCall(name, std::move(arguments)), ru));
    }

    // The Russian texts are shared by the builder and the tools, and expected values such as
    // "кв.м." depend on them.
    std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
};

} // namespace

TEST_F(AiContextToolsTest, EstimateContextHoldsLanguageCurrencyUnitsAndSections)
{
    // The section with sort 2 is added before the one with sort 1, so the expected list proves
    // ordering by sort and not by insertion. The second has a NULL title, which must reach the
    // context as JSON null and not as an empty text.
    addSection(QStringLiteral("s-2"), 2, QStringLiteral("Стены"));
    exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, count) VALUES ('s-1', 1, NULL, 0)"));
    const Json context = await(builder().build(AiMode::estimate, ru, QStringLiteral("s-1")));
    // The section "s-1" was passed to build, yet in estimate mode the context has no key for the
    // current section.
    EXPECT_EQ(
        keysOf(context), (std::vector<std::string> {"locale", "currency", "unit", "applicabilities", "measurements"}));
    EXPECT_EQ(context["locale"], "ru");
    EXPECT_EQ(context["currency"], "₽");
    EXPECT_EQ(context["unit"], "m");
    EXPECT_EQ(
        context["applicabilities"], Json::parse(R"([{"uuid":"s-1","title":null},{"uuid":"s-2","title":"Стены"}])"));
    // The seven units carry codes 0 to 6, equal to their places in the list; checking both ends
    // catches a shifted numbering.
    ASSERT_EQ(context["measurements"].size(), 7u);
    EXPECT_EQ(context["measurements"][0], Json::parse(R"({"code":0,"title":"п.м."})"));
    EXPECT_EQ(context["measurements"][6]["code"], 6);
}

TEST(AiWorksTextTest, FieldsAreCleanedPricedAndSorted)
{
    SettingApplicabilityEntity walls;
    walls.uuid = QStringLiteral("w");
    // A semicolon or line break inside a field would break the table, so a run of them becomes one
    // blank: ";\n" here gives "Стены и потолки".
    walls.title = QStringLiteral("Стены;\nи потолки");
    SettingApplicabilityEntity floors;
    floors.uuid = QStringLiteral("f");
    floors.title = QStringLiteral("Полы");
    const QStringList units = {QStringLiteral("п.м."), QStringLiteral("м²")};

    // The blank after the semicolon is kept, so "b; работа" comes out with two blanks. Unit 0 is
    // the first entry of the units list.
    SettingWorkEntity a = catalogueWork(QStringLiteral("b; работа"), QStringLiteral("w"), 1500.0, 0);
    a.id = 1;
    // The line break at the end is dropped rather than turned into a blank. The price 99.999 is
    // not whole, so it is written with two decimals and rounds to 100.00, while a whole 1500.0 is
    // written as 1500.
    SettingWorkEntity b = catalogueWork(QStringLiteral("Шпаклёвка\r\n"), QStringLiteral("w"), 99.999, 1);
    b.id = 2;
    b.priceExec = 12.5;
    b.type = 1;
    b.isGroup = 1;
    // A work with nothing usable: its section is unknown and unit 9 lies outside the two-entry
    // list, so both columns stay empty, and the unset prices, type and group flag are written as
    // 0.
    SettingWorkEntity c = catalogueWork(QStringLiteral("A;;\nB"), QStringLiteral("gone"), std::nullopt, 9);
    c.id = 3;
    c.priceExec.reset();
    c.type.reset();
    c.isGroup.reset();
    // An unset unit is treated as code 0 and gives "п.м.", unlike the out-of-range code above,
    // which gives an empty column.
    SettingWorkEntity d = catalogueWork(QStringLiteral("Ламинат"), QStringLiteral("f"), 0.5, std::nullopt);
    d.id = 4;

    const QString text = AiContextBuilder::worksText({a, b, c, d}, {walls, floors}, units, std::nullopt);
    // Rows are ordered by section title first, with the empty one leading, then Полы, then Стены.
    // Neither the ids nor the order of the sections passed in decides this, as walls came before
    // floors.
    EXPECT_EQ(text,
        QStringLiteral("id;title;unit;price;price_exec;applicability;type;is_group\n"
                       "3;A B;;0;0;;0;0\n"
                       "4;Ламинат;п.м.;0.50;0.50;Полы;0;0\n"
                       "1;b  работа;п.м.;1500;1500;Стены и потолки;0;0\n"
                       "2;Шпаклёвка;м²;100.00;12.50;Стены и потолки;1;1\n"));
    // The filter takes the section's uuid, not its title, and the header line stays.
    EXPECT_EQ(AiContextBuilder::worksText({a, b, c, d}, {walls, floors}, units, QStringLiteral("f")),
        QStringLiteral(
            "id;title;unit;price;price_exec;applicability;type;is_group\n4;Ламинат;п.м.;0.50;0.50;Полы;0;0\n"));
}

TEST_F(AiContextToolsTest, WorksAttachmentIsCutToTheSectionOnlyAboveTheLimit)
{
    addSection(QStringLiteral("big"), 1, QStringLiteral("Большой"));
    addSection(QStringLiteral("mine"), 2, QStringLiteral("Мой"));
    // Each title is 995 ASCII bytes (5 for "W000 " and 990 of "x"), so 260 works bring about
    // 259,000 bytes of titles and the catalogue comes near the limit while staying below it.
    for (int i = 0; i < 260; ++i)
        insert(catalogueWork(QStringLiteral("W%1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(990, QLatin1Char('x')),
            QStringLiteral("big")));
    // This work is alone in its section. Its id is kept because its title is the one stretched
    // below to reach an exact size.
    const qint64 mine = insert(catalogueWork(QStringLiteral("M"), QStringLiteral("mine")));
    // The size is counted in UTF-8 bytes, not characters, since Cyrillic letters take two bytes
    // each. It must be below the limit, or the padding length worked out from it would be
    // negative.
    const qsizetype full = await(builder().worksCsv(ru)).toUtf8().size();
    ASSERT_LT(full, AiContextBuilder::kWorksAttachmentLimit);

    // The two sizes sit on either side of the border: exactly at the limit the whole catalogue is
    // attached, one byte more and only the given section is.
    for (const qsizetype target :
        {AiContextBuilder::kWorksAttachmentLimit, AiContextBuilder::kWorksAttachmentLimit + 1}) {
        SCOPED_TRACE(target);
        // Each "m" adds one byte, so target - full of them bring the table to the target. The
        // title is built anew from "M" each time, so the padding of the first turn does not add to
        // the second.
        const QString padded = QStringLiteral("M") + QString(target - full, QLatin1Char('m'));
        exec(QStringLiteral("UPDATE SettingWork SET title = ? WHERE id = ?"), {padded, n(mine)});
        const QString whole = await(builder().worksCsv(ru));
        ASSERT_EQ(whole.toUtf8().size(), target);
        const Json context = await(builder().build(AiMode::works, ru, QStringLiteral("mine")));
        EXPECT_EQ(context["current_applicability_uuid"], "mine");
        const QString attachment = QString::fromStdString(context["works_attachment"]);
        if (target == AiContextBuilder::kWorksAttachmentLimit)
            EXPECT_EQ(attachment, whole);
        else
            EXPECT_EQ(attachment, await(builder().worksCsv(ru, QStringLiteral("mine"))));
    }
    // Without a section to cut to, the whole catalogue goes, whatever its size.
    const Json open = await(builder().build(AiMode::works, ru, std::nullopt));
    // The catalogue still has the size from the loop's last turn, one byte above the limit, so
    // this check depends on the larger target coming last.
    EXPECT_EQ(
        QString::fromStdString(open["works_attachment"]).toUtf8().size(), AiContextBuilder::kWorksAttachmentLimit + 1);
    EXPECT_FALSE(open.contains("current_applicability_uuid"));
}

TEST_F(AiContextToolsTest, ListProjectsFiltersArchivedAndClampsTheLimit)
{
    ProjectRepository projects(*provider);
    // Of 33 projects only the first has status 7, and it is left out, which makes total_found 32.
    // Creation times are one day (86400000 ms) apart, so no two are equal.
    for (int i = 0; i < 33; ++i) {
        ProjectEntity project;
        project.title = QStringLiteral("Квартира %1").arg(i);
        project.street = QStringLiteral("Ленина");
        project.house = QStringLiteral("5");
        // A flat of blanks alone counts as empty, so the address ends after the house: "Ленина 5".
        project.flat = QStringLiteral(" ");
        project.clientName = QStringLiteral("Иванов");
        project.status = i == 0 ? 7 : 1;
        // 1000.125 is exact in binary, so this is a true half, and the expected 1000.13 shows that
        // it rounds up.
        project.projectSum = 1000.125;
        project.dateCreate = DateTimeValue::fromMillis(1700000000000 + i * 86400000LL);
        await(projects.insertProject(project));
    }
    struct Case {
        Json limit;
        std::size_t shown;
    };
    // The limit is held between 1 and 30: 0 gives 1 and 100 gives 30. A number sent as text is
    // accepted, and with no limit at all ten projects are shown.
    for (const Case& c : std::vector<Case> {{Json(0), 1}, {Json(100), 30}, {Json("5"), 5}, {Json(), 10}}) {
        SCOPED_TRACE(c.limit.dump());
        Json arguments = Json::object();
        // A null case leaves the key out of the arguments instead of sending a null value.
        if (!c.limit.is_null())
            arguments["limit"] = c.limit;
        const Json result = run("list_projects", arguments);
        EXPECT_EQ(result["projects"].size(), c.shown);
        // The total counts all matches before the limit is applied, so it stays 32 in each case.
        EXPECT_EQ(result["total_found"], 32);
    }
    // The query is in lower case while the title begins with a capital, so a match shows that
    // letter case is ignored.
    const Json newest = run("list_projects", {{"query", "квартира 32"}})["projects"];
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0]["title"], "Квартира 32");
    EXPECT_EQ(newest[0]["address"], "Ленина 5");
    EXPECT_EQ(newest[0]["client_name"], "Иванов");
    EXPECT_EQ(newest[0]["sum"], 1000.13);
    ASSERT_TRUE(newest[0]["created"].is_string());
    // Only the length is checked, ten characters as in a yyyy-MM-dd date, so the time of day must
    // not be part of the text.
    EXPECT_EQ(std::string(newest[0]["created"]).size(), 10u);
    EXPECT_EQ(
        keysOf(newest[0]), (std::vector<std::string> {"id", "title", "address", "client_name", "sum", "created"}));
}

TEST_F(AiContextToolsTest, GetProjectDescribesRoomsOpeningsAndWorks)
{
    addSection(QStringLiteral("walls"), 1, QStringLiteral("Стены"));
    ProjectEntity project;
    project.title = QStringLiteral("Дом");
    project.clientPhone = QStringLiteral("+7900");
    project.workSum = 1234.567;
    const qint64 projectId = await(ProjectRepository(*provider).insertProject(project));

    RoomEntity kitchen;
    kitchen.project = projectId;
    kitchen.title = QStringLiteral("Кухня");
    kitchen.length = 4.0;
    kitchen.width = 3.0;
    kitchen.height = 2.7;
    // Openings are subtracted from the areas reported below: 12.0 - 0.5 gives floor_area 11.5, and
    // 37.8 - 2.1 gives wall_area 35.7.
    kitchen.squareFloor = 12.0;
    kitchen.squareFloorHole = 0.5;
    kitchen.squareWall = 37.8;
    kitchen.squareWallHole = 2.1;
    const qint64 kitchenId = await(RoomRepository(*provider).insertRoom(kitchen));
    // A room with no measurements: its type 1 must be reported as "complex" and its unset length
    // as 0.0 rather than null.
    RoomEntity hall;
    hall.project = projectId;
    hall.type = 1;
    await(RoomRepository(*provider).insertRoom(hall));

    // An unset type becomes "window", 6 becomes "floor_opening", and 12 falls to "other". The sill
    // is set only for the opening without a type, as the condition below asks whether a type is
    // present, not what it is.
    for (std::optional<qint64> type : {std::optional<qint64>(), std::optional<qint64>(12), std::optional<qint64>(6)}) {
        HoleEntity hole;
        hole.room = kitchenId;
        hole.type = type;
        hole.width = 1.5;
        hole.height = 1.4;
        hole.length = 0.25;
        hole.sill = type ? 0 : 1;
        await(HoleRepository(*provider).insertHole(hole));
    }
    WorkEntity work;
    work.room = kitchenId;
    work.title = QStringLiteral("Покраска");
    work.applicability_uuid = QStringLiteral("walls");
    work.type = 1;
    work.measurement = 1;
    // The count is shown as 3.33, but the sum comes from the unrounded one: 3.333 * 3.0 = 9.999,
    // which rounds to 10.0, whereas 3.33 * 3.0 would give 9.99.
    work.count = 3.333;
    work.price = 3.0;
    await(WorkRepository(*provider).insertWork(work));

    // The id is sent as text here and as a number in the 999 case below; the tool takes both.
    const Json result = run("get_project", {{"project_id", std::to_string(projectId)}});
    EXPECT_EQ(result["project"]["client_phone"], "+7900");
    EXPECT_EQ(result["project"]["client_email"], ""); // stored as an empty text
    EXPECT_EQ(result["project"]["work_sum"], 1234.57);
    ASSERT_EQ(result["rooms"].size(), 2u);
    const Json& room = result["rooms"][0];
    EXPECT_EQ(room["shape"], "rectangle");
    EXPECT_EQ(room["floor_area"], 11.5);
    EXPECT_EQ(room["wall_area"], 35.7);
    EXPECT_EQ(result["rooms"][1]["shape"], "complex");
    EXPECT_EQ(result["rooms"][1]["length"], 0.0);
    ASSERT_EQ(room["holes"].size(), 3u);
    EXPECT_EQ(room["holes"][0]["type"], "window");
    EXPECT_EQ(room["holes"][0]["sill"], true);
    EXPECT_EQ(room["holes"][0]["depth"], 0.25);
    EXPECT_EQ(room["holes"][1]["type"], "other");
    EXPECT_EQ(room["holes"][2]["type"], "floor_opening");
    ASSERT_EQ(room["works"].size(), 1u);
    Json expectedWork = Json::parse(R"({"id":0,"title":"Покраска","applicability":"Стены","type":"demolition",)"
                                    R"("unit":"кв.м.","count":3.33,"price":3.0,"sum":10.0})");
    // The id is copied from the result so that the rest of the object can be compared in one go.
    // Replacing the 0 keeps "id" in first place, which matters because ordered_json compares the
    // order of keys too.
    expectedWork["id"] = room["works"][0]["id"];
    EXPECT_EQ(room["works"][0], expectedWork);

    // Text that is not a number is answered as if no id had been given, while a number without a
    // project gets its own message. An unknown tool name is answered the same way, with an error
    // the model can read.
    EXPECT_EQ(run("get_project", {{"project_id", "abc"}}), Json::parse(R"({"error":"project_id is required"})"));
    EXPECT_EQ(run("get_project", {{"project_id", 999}}), Json::parse(R"({"error":"project 999 not found"})"));
    EXPECT_EQ(run("drop_tables", Json::object()), Json::parse(R"({"error":"unknown tool drop_tables"})"));
}

TEST_F(AiContextToolsTest, SearchWorksRanksPlainWorksAndTellsAutoCount)
{
    // The calc text maps a unit code to the way its quantity is found. In this section unit 1 goes
    // by "wall", so its work has auto_count true, and unit 2 goes by "count", so its work has
    // false.
    addCalcSection(
        QStringLiteral("walls"), 1, QStringLiteral("Стены"), QStringLiteral(R"({"1": "wall", "2": "count"})"));
    addCalcSection(QStringLiteral("tight"), 2, QStringLiteral("Плотно"), QStringLiteral(R"({"1":"count"})"));
    insert(catalogueWork(QStringLiteral("Покраска стен"), QStringLiteral("walls"), 350.0, 1));
    insert(catalogueWork(QStringLiteral("Покраска откосов"), QStringLiteral("walls"), 200.0, 2));
    insert(catalogueWork(QStringLiteral("Покраска потолка"), QStringLiteral("tight"), 300.0, 1));
    // The group and the type 1 work below both contain the searched word, yet a search without a
    // type must leave them out: five works are stored and three are found.
    SettingWorkEntity group = catalogueWork(QStringLiteral("Покраска всё"), QStringLiteral("walls"));
    group.isGroup = 1;
    insert(group);
    SettingWorkEntity demolition = catalogueWork(QStringLiteral("Покраска снятие"), QStringLiteral("walls"));
    demolition.type = 1;
    insert(demolition);

    // Only "Покраска стен" answers both words of the query, so it must come first. The other two
    // match one word each, and their order is not fixed here, which is why the loop below finds
    // them by title.
    const Json found = run("search_works", {{"query", "покраска стен"}});
    ASSERT_EQ(found["works"].size(), 3u);
    EXPECT_FALSE(found.contains("note"));
    EXPECT_EQ(found["works"][0]["title"], "Покраска стен");
    EXPECT_EQ(found["works"][0]["auto_count"], true);
    EXPECT_EQ(found["works"][0]["applicability"], "Стены");
    EXPECT_EQ(found["works"][0]["unit"], "кв.м.");
    EXPECT_EQ(found["works"][0]["price"], 350.0);
    EXPECT_EQ(keysOf(found["works"][0]),
        (std::vector<std::string> {
            "setting_work_id", "title", "applicability", "applicability_uuid", "unit", "price", "auto_count"}));
    for (const Json& work : found["works"]) {
        if (work["title"] == "Покраска откосов") {
            EXPECT_EQ(work["auto_count"], false); // "2": "count"
        } else if (work["title"] == "Покраска потолка") {
            EXPECT_EQ(work["auto_count"], true); // written without the blank: never read as count
        }
    }

    // Asking for type 1 brings only the demolition work that the plain search left out.
    EXPECT_EQ(run("search_works", {{"query", "покраска"}, {"type", 1}})["works"].size(), 1u);
    // A limit of 0 is raised to 1, as in list_projects.
    EXPECT_EQ(run("search_works", {{"query", "покраска"}, {"limit", 0}})["works"].size(), 1u);
    EXPECT_EQ(run("search_works", {{"query", "покраска"}, {"applicability_uuid", "tight"}})["works"].size(), 1u);
    // These words are too short or too common to give a stem, so nothing is searched and the
    // answer is an empty list with a note. A query of blanks alone is an error instead.
    const Json nothing = run("search_works", {{"query", "и в на работы я"}});
    EXPECT_TRUE(nothing["works"].empty());
    EXPECT_EQ(nothing["note"], "nothing found, try another wording or without applicability_uuid");
    EXPECT_EQ(run("search_works", {{"query", "  "}}), Json::parse(R"({"error":"query is required"})"));
}

TEST(AiWorkMatcherTest, StemsAndScores)
{
    // Words are put in lower case, "ё" becomes "е" and the ending is cut: "шпаклёвка" loses two
    // letters, "стен" only one. Single characters such as "в" and "2" are dropped, and so is
    // "работы".
    EXPECT_EQ(AiWorkMatcher::stems(QStringLiteral("Шпаклёвка стен и потолка, работы в 2 слоя")),
        (QStringList {
            QStringLiteral("шпаклев"), QStringLiteral("сте"), QStringLiteral("потол"), QStringLiteral("сло")}));
    // Words of two or three characters are kept whole, while the four letters of "окно" lose one.
    EXPECT_EQ(AiWorkMatcher::stems(QStringLiteral("ПВХ окно ab")),
        (QStringList {QStringLiteral("пвх"), QStringLiteral("окн"), QStringLiteral("ab")}));
    // Only Latin and Russian letters and digits make words: "ä" and "№" separate them.
    EXPECT_EQ(AiWorkMatcher::stems(QStringLiteral("Plätze №10мм—Ёлка")),
        (QStringList {QStringLiteral("pl"), QStringLiteral("tze"), QStringLiteral("10м"), QStringLiteral("елк")}));

    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // Stems match when one begins the other, whichever is longer, as with "шпаклев" and "шпак".
    // That needs at least three letters, so "ab" does not match "abc" but still matches itself.
    for (const Case& c : std::vector<Case> {{"пол", "полк", true}, {"пол", "пот", false}, {"ab", "abc", false},
             {"ab", "ab", true}, {"шпаклев", "шпак", true}}) {
        SCOPED_TRACE(c.a + std::string(" ") + c.b);
        EXPECT_EQ(AiWorkMatcher::stemsMatch(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.match);
    }

    const auto work = [](const char* title, qint64 top = 0) {
        SettingWorkEntity w;
        w.title = QString::fromUtf8(title);
        w.isTop = top;
        return w;
    };
    const QStringList query = AiWorkMatcher::stems(QStringLiteral("покраска стен"));
    // Both stems found (1) + both title stems answered (0.3) + the whole query (0.5).
    EXPECT_NEAR(AiWorkMatcher::score(query, QStringLiteral("покраска стен"), work("Покраска стен")), 1.8, 1e-9);
    // A work marked as top gets 0.05 more, enough to settle near ties but far less than a matched
    // word brings.
    EXPECT_NEAR(AiWorkMatcher::score(query, QStringLiteral("покраска стен"), work("Покраска стен", 1)), 1.85, 1e-9);
    // One of two query stems; one of three title stems.
    EXPECT_NEAR(AiWorkMatcher::score(query, QStringLiteral("покраска стен"), work("Покраска двери белой")), 0.6, 1e-9);
    // With no stem in common the score is exactly zero, which rank uses to drop the work.
    EXPECT_EQ(AiWorkMatcher::score(query, QStringLiteral("покраска стен"), work("Ламинат")), 0.0);

    // The scores for "Покраска стен" are 1.8 for the same title, 1.35 for "Стены покраска" (1 +
    // 0.3 + 0.05 for top, without the whole phrase), and 0.65 each for "Покраска двери" and
    // "Окраска стен" (0.5 + 0.15). The tied pair keeps the order of this list, and "Ламинат" with
    // 0 is left out.
    const QList<SettingWorkEntity> works {work("Ламинат"), work("Покраска двери"), work("Окраска стен"),
        work("Покраска стен"), work("Стены покраска", 1)};
    const auto titles = [](const QList<SettingWorkEntity>& ranked) {
        QStringList out;
        for (const SettingWorkEntity& w : ranked)
            out << *w.title;
        return out;
    };
    const QStringList best {QStringLiteral("Покраска стен"), QStringLiteral("Стены покраска"),
        QStringLiteral("Покраска двери"), QStringLiteral("Окраска стен")};
    EXPECT_EQ(titles(AiWorkMatcher::rank(QStringLiteral("Покраска стен"), works)), best);
    // The limit cuts the list after ranking, so the two best remain and not the first two of the
    // input.
    EXPECT_EQ(titles(AiWorkMatcher::rank(QStringLiteral("Покраска стен"), works, 2)), best.mid(0, 2));
    // A query that yields no stems ranks nothing, even though there is a work to choose from.
    EXPECT_TRUE(AiWorkMatcher::rank(QStringLiteral("и в"), {work("Покраска")}).isEmpty());
}
