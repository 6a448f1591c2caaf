// The wire records of the sync: the project tree, the finance records, the pages and
// the upload envelopes.
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Reads the keys in the order they sit in the object. This works as an order check because `Json`
// is `ordered_json`, which keeps insertion order; the default `nlohmann::json` would sort the keys
// by name and hide a moved one.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Compared as a whole vector with the keys of the written project, so a missing, extra or moved
// key fails the test. A new wire key has to be added here at the same position in which `toJson`
// writes it. `baseVersion` is absent on purpose: it belongs to the upload envelope, not to the
// record.
const std::vector<std::string> kProjectKeys {"title", "street", "house", "housing", "flat", "entrance", "floor", "lift",
    "clientInn", "clientKpp", "clientOgrn", "clientAddress", "clientBank", "clientPayment", "clientCorr", "clientBik",
    "clientResponsiblePerson", "clientName", "clientPhone", "clientEmail", "dateCreate", "percent", "percentExec",
    "percentMaterial", "boostCoefficient", "contractNum", "contractDate", "contractTerm", "contractDayType",
    "contractPrepayment1", "contractPrepayment2", "contractPrepayment3", "contractTerminationDate",
    "contractAdditionalInfo", "uuid", "version", "dateUpdate", "workCount", "materialCount", "workSum", "materialSum",
    "projectSquare", "projectSum", "status", "photo", "rooms", "accounts", "reports", "incomes", "expenses"};

// The same exact comparison for a room. The nested lists such as `works` and `materials` are part
// of the order too, while the keys inside them are checked separately.
const std::vector<std::string> kRoomKeys {"projectUUID", "title", "type", "length", "width", "height", "squareFloor",
    "squareWall", "squareCeiling", "perimeterFloor", "perimeterWall", "perimeterCeiling", "squareHole", "wallThickness",
    "ceilingThickness", "floorThickness", "squareFloorHole", "squareWallHole", "squareCeilingHole",
    "perimeterFloorHole", "perimeterCeilingHole", "workCount", "workSum", "materialCount", "materialSum",
    "holeDoorJambs", "holeWindowJambs", "holeDoorJambsPerimeter", "holeWindowJambsPerimeter", "holeSill", "doorCount",
    "windowCount", "sum", "uuid", "dateUpdate", "photo", "workApplicabilities", "works", "materials", "complex",
    "hole"};

// A project with one record of every kind below it.
SyncProjectEntity fullProject()
{
    // The literals below are tied to checks in several tests: the text searches on the dump, the
    // lookups by index and the comparisons with uploaded JSON. Changing a value here means looking
    // for its expected text there.
    SyncProjectEntity p;
    p.title = QStringLiteral("Квартира на Лесной");
    p.uuid = QStringLiteral("p-1");
    p.version = 4;
    // A whole number in a real field, which must come out as `1200.0` and not as `1200`.
    p.workSum = 1200;
    p.materialSum = 310.5;
    p.projectSquare = 42.25;
    // The work sum plus the material sum: 1200 + 310.5 = 1510.5.
    p.projectSum = 1510.5;
    p.dateCreate = QStringLiteral("2024-03-09T12:00:00.000");
    p.photo = QString();
    SyncRoomEntity room;
    room.projectUUID = p.uuid;
    room.title = QStringLiteral("Кухня");
    room.length = 4.0;
    room.width = 3.2;
    room.materialCount = 2;
    // Matches the material line below: 2 pieces at 155.25 make 310.5.
    room.materialSum = 310.5;
    room.uuid = QStringLiteral("r-1");
    room.photo = QStringLiteral("aGVsbG8=");
    SyncWorkEntity work;
    work.title = QStringLiteral("Грунтовка");
    work.count = 12.8;
    // In double arithmetic this sum is not 0.3 but 0.30000000000000004, which takes 17 significant
    // digits to write. A writer that rounds to fewer digits would lose the value and fail the
    // search in the dump.
    work.price = 0.1 + 0.2;
    work.uuid = QStringLiteral("w-1");
    SyncMaterialEntity material;
    material.title = QStringLiteral("Грунт");
    material.count = 2;
    material.price = 155.25;
    SyncSettingMaterialEntity catalogue;
    catalogue.title = QStringLiteral("Грунт глубокого проникновения");
    // Gives the reader a record three lists deep with an object inside it: project, room,
    // material, catalogue entry. The work line gets no counterpart, so its `settingWork` must be
    // written as null.
    material.settingMaterial = catalogue;
    SyncWorkApplicabilityEntity heading;
    heading.title = QStringLiteral("Стены");
    SyncComplexEntity outline;
    // JSON carried as plain text, so its inner quotes have to be escaped when written and restored
    // when read.
    outline.data = QStringLiteral("{\"walls\":[]}");
    SyncHoleEntity opening;
    opening.type = 1;
    opening.width = 0.9;
    room.workApplicabilities = std::vector {heading};
    room.works = std::vector {work};
    room.materials = std::vector {material};
    room.complex = std::vector {outline};
    room.hole = std::vector {opening};
    // The filled room must stay at index 0, because the tests dereference that slot. The empty
    // optional after it checks that a gap in the list is written as null and keeps its place.
    p.rooms = std::vector<std::optional<SyncRoomEntity>> {room, std::nullopt};
    SyncAccountEntity account;
    account.number = 1;
    account.uuid = QStringLiteral("a-1");
    SyncReportEntity report;
    report.projectUUID = QStringLiteral("p-1");
    report.number = 2;
    SyncIncomeEntity income;
    income.uuid = QStringLiteral("i-1");
    income.sum = 5000;
    income.sourceType = 1;
    SyncExpenseEntity expense;
    expense.uuid = QStringLiteral("e-1");
    expense.paid = 1;
    expense.sum = 99.99;
    p.accounts = std::vector<std::optional<SyncAccountEntity>> {account};
    p.reports = std::vector<std::optional<SyncReportEntity>> {report};
    p.incomes = std::vector<std::optional<SyncIncomeEntity>> {income};
    // Set but empty, which is a different state from an optional that was never set: this one must
    // be written as `[]`.
    p.expenses = std::vector<std::optional<SyncExpenseEntity>> {};
    return p;
}

} // namespace

TEST(SyncWireTest, AFullProjectIsWrittenWithEveryKeyInOrderAndReadsBack)
{
    // The object is const, so `operator[]` cannot insert a missing key; each key looked up below
    // has to exist already.
    const Json json = fullProject().toJson();
    EXPECT_EQ(keysOf(json), kProjectKeys);
    EXPECT_EQ(keysOf(json["rooms"][0]), kRoomKeys);
    EXPECT_TRUE(json["rooms"][1].is_null()) << "a null slot stays";
    EXPECT_EQ(keysOf(json["incomes"][0]),
        (std::vector<std::string> {"uuid", "projectUUID", "date", "sourceType", "groupType", "sum", "paidSum",
            "paidDate", "paymentMethod", "status", "accountUUID", "reportUUID", "comment", "dateCreate",
            "dateUpdate"}));
    EXPECT_EQ(keysOf(json["rooms"][0]["materials"][0]),
        (std::vector<std::string> {"title", "account", "accountUUID", "measurement", "unit", "count", "price", "uuid",
            "dateUpdate", "settingMaterial"}));
    EXPECT_EQ(keysOf(json["accounts"][0]),
        (std::vector<std::string> {
            "uuid", "projectUUID", "number", "materialCount", "materialSum", "dateCreate", "dateUpdate"}));
    EXPECT_EQ(keysOf(json["reports"][0]),
        (std::vector<std::string> {
            "projectUUID", "dateCreate", "workCount", "workSum", "number", "isExec", "status", "uuid", "dateUpdate"}));
    EXPECT_TRUE(json["accounts"][0]["materialSum"].is_null()) << "nulls are written";
    EXPECT_TRUE(json["expenses"].is_array() && json["expenses"].empty()) << "an empty list is not an absent one";
    EXPECT_TRUE(json["rooms"][0]["works"][0]["settingWork"].is_null());

    // Integers stay whole, reals are the shortest text and whole reals keep ".0".
    const std::string text = json.dump();
    // The comma right after the 4 is part of the check: `4.0` or `42` would not match. The
    // searches also rely on `dump()` without arguments, which writes no spaces after the colons.
    EXPECT_NE(text.find("\"version\":4,"), std::string::npos);
    EXPECT_NE(text.find("\"workSum\":1200.0"), std::string::npos);
    EXPECT_NE(text.find("\"price\":0.30000000000000004"), std::string::npos);
    EXPECT_NE(text.find("Квартира"), std::string::npos) << "UTF-8 is written as it is";

    // The round trip is compared as JSON, so it covers what `toJson` writes. A field that stays
    // out of the record's JSON, such as `baseVersion`, is not covered by it.
    const SyncProjectEntity back = SyncProjectEntity::fromJson(json);
    EXPECT_EQ(back.toJson(), json);
    // Fatal on failure, since the next lines dereference the list and its first slot.
    ASSERT_TRUE(back.rooms && back.rooms->size() == 2);
    EXPECT_EQ((*back.rooms)[0]->photo, QStringLiteral("aGVsbG8="));
    EXPECT_EQ(
        (*back.rooms)[0]->materials->front().settingMaterial->title, QStringLiteral("Грунт глубокого проникновения"));
}

namespace {
// A project that reads, with `extra` keys merged over it.
Json project(const Json& extra = Json::object())
{
    // Starts from a minimal project and lets `extra` overwrite or add keys. A null in `extra` does
    // not remove the key but sets it to null: `{"projectSum", nullptr}` leaves `"projectSum":
    // null`, which the reader reports as a required number.
    Json p = Json::parse(
        R"({"uuid": "p", "version": 1, "workSum": 0, "materialSum": 0, "projectSquare": 0, "projectSum": 0})");
    for (const auto& item : extra.items())
        p[item.key()] = item.value();
    return p;
}

Json room(const Json& extra = Json::object())
{
    // The `uuid` is here for convenience only, as a room with a null one reads as well. Dropping
    // `materialCount` makes the reader fail.
    Json r = Json::parse(R"({"uuid": "r", "materialCount": 0, "materialSum": 0})");
    for (const auto& item : extra.items())
        r[item.key()] = item.value();
    return r;
}

Json page(const Json& projects)
{
    // Supplies a valid `deletes` and `total`, so that a failure in a test comes from the projects
    // passed in.
    Json p = Json::object();
    p["projects"] = projects;
    p["deletes"] = Json::array();
    p["total"] = 0;
    return p;
}

// The error text of reading a projects page, or "" when it reads.
std::string pageError(const Json& json)
{
    // Catches `SyncReadError` alone. Another exception type leaves the helper and fails the test,
    // so the table also checks the type of the error.
    try {
        ProjectsEntity::fromJson(json);
        return {};
    } catch (const SyncReadError& e) {
        return e.what();
    }
}
} // namespace

// The reader's edges: what reads and how, and what fails the whole page with the
// place of the bad value.
TEST(SyncWireTest, ReaderEdges)
{
    struct Case {
        const char* name;
        Json page;
        std::string error; // a part of the message; empty: the page reads
    };
    // Paths count from zero, so two good projects before a bad one give `projects[2]`, which shows
    // that the real position is reported and not just the first. Mind the braces in the nested
    // literals: `Json::array({{{"number", 1}}})` is a list holding one object, while one pair of
    // braces fewer would make it a list holding the array `["number", 1]`.
    const std::vector<Case> cases {
        {"empty page", Json::parse(R"({"projects": [], "deletes": [], "total": 0})"), ""},
        {"no total", Json::parse(R"({"projects": [], "deletes": []})"), "ProjectsEntity.total: required number"},
        {"version as text", page(Json::array({project({{"version", "3"}})})), "projects[0].version: expected a number"},
        {"project uuid null", page(Json::array({project({{"uuid", nullptr}})})), "projects[0].uuid: required text"},
        {"total missing on a project", page(Json::array({project(), project({{"projectSum", nullptr}})})),
            "projects[1].projectSum: required number"},
        {"a room's length as text",
            page(Json::array({project(), project(), project({{"rooms", Json::array({room({{"length", "4"}})})}})})),
            "projects[2].rooms[0].length: expected a number"},
        {"a room without its material total",
            page(Json::array({project({{"rooms", Json::array({Json::parse(R"({"materialSum": 0})")})}})})),
            "projects[0].rooms[0].materialCount: required number"},
        {"an invoice without number", page(Json::array({project({{"accounts", Json::array({Json::object()})}})})),
            "projects[0].accounts[0].number: required number"},
        {"an act without projectUUID", page(Json::array({project({{"reports", Json::array({{{"number", 1}}})}})})),
            "projects[0].reports[0].projectUUID: required text"},
        {"a date as a number", page(Json::array({project({{"dateUpdate", 1700000000000}})})),
            "projects[0].dateUpdate: expected a text"},
        {"a work's count as text",
            page(
                Json::array({project({{"rooms", Json::array({room({{"works", Json::array({{{"count", "1"}}})}})})}})})),
            "projects[0].rooms[0].works[0].count: expected a number"},
        {"rooms not a list", page(Json::array({project({{"rooms", Json::object()}})})),
            "projects[0].rooms: expected a list"},
        {"a room entry not an object", page(Json::array({project({{"rooms", Json::array({5})}})})),
            "projects[0].rooms[0]: expected an object"},
        {"a project entry not an object", page(Json::array({"p"})), "projects[0]: expected an object"},
    };
    for (const Case& c : cases) {
        const std::string error = pageError(c.page);
        // The empty case needs its own branch: `find("")` succeeds on any text, so the substring
        // check would pass even when the page failed to read.
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SyncWireTest, ListsAndNumbersAsRead)
{
    // Nulls are put first in their lists on purpose. Where slots are kept, the real entry is then
    // found at index 1; where nulls are dropped, it moves up to the front.
    const Json json
        = page(Json::array({project({{"version", 3.7}, {"workSum", 1200},
                                {"rooms",
                                    Json::array({nullptr,
                                        room({{"uuid", nullptr}, {"hole", Json::array({nullptr, {{"width", 0.9}}})},
                                            {"works", Json::array({nullptr, {{"count", 2}}})}})})},
                                {"incomes", Json::array()}}),
            nullptr}));
    const ProjectsEntity read = ProjectsEntity::fromJson(json);
    ASSERT_TRUE(read.projects && read.projects->size() == 2);
    EXPECT_FALSE((*read.projects)[1].has_value()) << "a null project stays a slot";
    const SyncProjectEntity& p = *(*read.projects)[0];
    // The fraction is cut off, not rounded: 3.7 reads as 3, not 4.
    EXPECT_EQ(p.version, 3);
    EXPECT_EQ(p.workSum, 1200.0);
    EXPECT_FALSE(p.accounts.has_value()) << "absent is no list";
    EXPECT_TRUE(p.incomes.has_value() && p.incomes->empty()) << "an empty list is a list";
    ASSERT_EQ(p.rooms->size(), 2u);
    EXPECT_FALSE((*p.rooms)[0].has_value()) << "a null room stays a slot";
    const SyncRoomEntity& r = *(*p.rooms)[1];
    EXPECT_FALSE(r.uuid.has_value()) << "a room may come without uuid";
    // Openings and work lines differ here from projects and rooms: of the two entries sent, only
    // the one with a width of 0.9 remains, and no empty slot marks the other.
    EXPECT_EQ(r.hole->size(), 1u) << "a null opening is dropped";
    ASSERT_EQ(r.works->size(), 1u) << "a null work line is dropped";
    EXPECT_EQ(r.works->front().count, 2.0);
    EXPECT_FALSE(r.materials.has_value());

    // The total is sent as a real with no fraction, which must be accepted for an integer field
    // and give 12.
    const Json whole = Json::parse(R"({"projects": [], "deletes": [{"uuid": "x", "type": "project_delete"}],
        "total": 12.0})");
    const ProjectsEntity counted = ProjectsEntity::fromJson(whole);
    EXPECT_EQ(counted.total, 12);
    EXPECT_EQ((*counted.deletes)[0]->type, QStringLiteral("project_delete"));
    // The two pages differ in both other parts, one delete against none and a total of 12 against
    // 0, yet they are equal because both project lists are empty. Equality therefore cannot be
    // used to tell whether deletes or totals changed.
    EXPECT_EQ(counted, ProjectsEntity::fromJson(page(Json::array()))) << "pages compare by their projects";
}

TEST(SyncWireTest, CataloguePages)
{
    // Works keep a null entry as a slot, and a null `deletes` reads as no list at all, just like
    // an absent one.
    const WorksEntity works = WorksEntity::fromJson(
        Json::parse(R"({"works": [null, {"version": 2, "uuid": "w"}], "steps": [], "deletes": null, "total": 1})"));
    ASSERT_EQ(works.works->size(), 2u);
    EXPECT_FALSE((*works.works)[0].has_value());
    EXPECT_EQ((*works.works)[1]->uuid, QStringLiteral("w"));
    EXPECT_FALSE(works.deletes.has_value());
    EXPECT_EQ(works, WorksEntity::fromJson(works.toJson()));
    EXPECT_THROW(WorksEntity::fromJson(Json::parse(R"({"works": [{"uuid": "w"}], "total": 1})")), SyncReadError)
        << "a work without version";

    // It is the null entry that fails here, not the absent total: the next page has no `total`
    // either and reads. Sections thus treat nulls more strictly than works and materials, which
    // keep a slot.
    EXPECT_THROW(ApplicabilitiesEntity::fromJson(Json::parse(R"({"applicabilities": [null]})")), SyncReadError);
    const ApplicabilitiesEntity sections = ApplicabilitiesEntity::fromJson(
        Json::parse(R"({"applicabilities": [{"title": "Стены", "sort": 2.0, "calc": "{\"1\":\"wall_area\"}"}]})"));
    EXPECT_EQ(sections.applicabilities->front().sort, 2);
    EXPECT_EQ(keysOf(sections.applicabilities->front().toJson()),
        (std::vector<std::string> {"title", "sort", "uuid", "dateUpdate", "calc", "version"}));

    // A material reads without `version` or `uuid`, unlike a work, which needs its version.
    // `count` is a real, so 5 becomes 5.0, while `stock` is whole, so 2.5 is cut to 2.
    const MaterialsEntity materials
        = MaterialsEntity::fromJson(Json::parse(R"({"materials": [null, {"count": 5, "stock": 2.5}], "total": 3})"));
    EXPECT_EQ((*materials.materials)[1]->count, 5.0);
    EXPECT_EQ((*materials.materials)[1]->stock, 2);
    EXPECT_THROW(MaterialsEntity::fromJson(Json::parse(R"({"materials": [{"title": 5}], "total": 3})")), SyncReadError);
    // An empty list is fine by itself; what this page lacks is the total, which steps require and
    // sections do not.
    EXPECT_THROW(StepsEntity::fromJson(Json::parse(R"({"steps": []})")), SyncReadError);
}

TEST(SyncWireTest, ANonFiniteRealFailsTheWriting)
{
    // nlohmann's `dump()` writes NaN and infinity as null without an error, so a bad length would
    // silently turn into a missing one. The entity has to throw before the value gets that far.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SyncProjectEntity p = fullProject();
        (*(*p.rooms)[0]).length = bad;
        // Written out instead of `EXPECT_THROW` because the message is checked too. It names the
        // record type and the key, not a path with indexes as the reader's errors do.
        // `ADD_FAILURE` is reached only if `toJson` returns normally.
        try {
            p.toJson();
            ADD_FAILURE() << "written";
        } catch (const SyncWriteError& e) {
            EXPECT_NE(std::string(e.what()).find("SyncRoomEntity.length: not a finite number"), std::string::npos)
                << e.what();
        }
        // The same project inside an upload: the error must pass through the envelope rather than
        // yield form fields with a damaged record.
        SyncProjectRequestEntity request;
        request.projects = {p};
        EXPECT_THROW(request.formFields(), SyncWriteError);
    }
}

TEST(SyncWireTest, UploadEnvelopes)
{
    SyncStepEntity step;
    step.title = QStringLiteral("Черновые работы");
    step.sort = 1;
    SyncSettingStepRequestEntity steps;
    steps.steps = {step};
    const SyncFormFields stepFields = steps.formFields();
    ASSERT_EQ(stepFields.size(), 3);
    EXPECT_EQ(stepFields[0].first, QStringLiteral("steps"));
    // Compared as complete text: a single step still travels as a list, unset fields are written
    // as null rather than left out, and no `baseVersion` appears when none is set.
    EXPECT_EQ(stepFields[0].second,
        QStringLiteral(
            R"([{"title":"Черновые работы","uuid":null,"dateUpdate":null,"sort":1,"workSum":null,"version":null}])"));
    // The test never sets this flag, so it pins the default: steps replace, while works further
    // down default to `false`. Form values are text, hence `"true"` and `"2"` in quotes.
    EXPECT_EQ(stepFields[1], std::make_pair(QStringLiteral("replace"), QStringLiteral("true")));
    EXPECT_EQ(stepFields[2], std::make_pair(QStringLiteral("v"), QStringLiteral("2")));

    SyncSettingWorkRequestEntity works;
    const SyncFormFields workFields = works.formFields();
    ASSERT_EQ(workFields.size(), 4);
    // With no works added the field is still sent, as an empty list.
    EXPECT_EQ(workFields[0], std::make_pair(QStringLiteral("settingWorks"), QStringLiteral("[]")));
    EXPECT_EQ(workFields[2], std::make_pair(QStringLiteral("replace"), QStringLiteral("false")));

    SyncSettingMaterialRequestEntity material;
    material.settingMaterial.title = QStringLiteral("Грунт");
    // This envelope carries one record, so its text opens with a brace and not with a bracket as
    // the list envelopes do.
    EXPECT_TRUE(material.formFields()[0].second.startsWith(QStringLiteral(R"({"rubricId":null,"title":"Грунт")")));

    SyncSettingApplicabilityRequestEntity sections;
    // The values are given by position, so a change in the order of the entity's fields would
    // change what this line sets.
    sections.applicabilities = {SyncSettingApplicabilityEntity {QStringLiteral("Пол"), 1, {}, {}, {}}};
    // In the JSON body the list is still packed as text inside a string, but the flag and the
    // version keep their JSON types; in the form fields they are all text.
    const Json body = sections.toJson();
    EXPECT_EQ(keysOf(body), (std::vector<std::string> {"applicabilities", "replace", "v"}));
    EXPECT_TRUE(body["applicabilities"].is_string());
    EXPECT_TRUE(body["replace"].is_boolean());
    EXPECT_TRUE(body["v"].is_number_integer());

    SyncProjectRequestEntity projects;
    projects.projects = {fullProject()};
    const SyncFormFields projectFields = projects.formFields();
    EXPECT_EQ(projectFields[0].first, QStringLiteral("projects"));
    // Equality with the record's own JSON also shows that a project without a base gains no
    // `baseVersion` key, not even a null one.
    EXPECT_EQ(Json::parse(projectFields[0].second.toStdString())[0], fullProject().toJson());

    // A record that carries its base travels with it as "baseVersion", after its own
    // keys; the record's own JSON never holds it.
    SyncStepEntity based = step;
    based.baseVersion = 4;
    steps.steps = {based};
    // Checking the end of the text proves that the key comes last. It also shows that the base is
    // separate from the step's own `version`, which stays null.
    EXPECT_TRUE(steps.formFields()[0].second.endsWith(QStringLiteral(R"("version":null,"baseVersion":4}])")));
    EXPECT_FALSE(based.toJson().contains("baseVersion"));
    SyncProjectEntity project = fullProject();
    project.baseVersion = 6;
    projects.projects = {project};
    Json sent = Json::parse(projects.formFields()[0].second.toStdString())[0];
    // `value` falls back to null if the key is absent, so a missing base shows up as a failed
    // comparison and not as an exception.
    EXPECT_EQ(sent.value("baseVersion", Json()), Json(6));
    // With this key taken out, the rest must equal the plain record, which proves that the
    // envelope adds nothing else.
    sent.erase("baseVersion");
    EXPECT_EQ(sent, fullProject().toJson());
    material.settingMaterial.baseVersion = 2;
    EXPECT_TRUE(material.formFields()[0].second.endsWith(QStringLiteral(R"(,"baseVersion":2})")));
}
