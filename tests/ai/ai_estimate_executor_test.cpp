// The estimate mode's write tools over a small seeded database: the checks and their
// messages, the preview of a built session, and the store in one transaction.
#include "core/ai/ai_estimate_executor.h"

#include "l10n/app_localizations.h"

#include "catalogue_database.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// Runs model-issued tool calls through the estimate executor against a seeded database and checks
// both what it promises and what it stores. The fixture lays down a tiny catalogue whose numbers
// the expected sums rest on, and each test turns a list of calls into a preview plan, an applied
// result or both. The preview must leave the tables untouched, while apply takes the same calls
// and writes rows, recounts the totals and answers under each call's id. Tests that need an
// existing room call storedRoom first, since it also fills the project id that later calls refer
// to.
AiToolCall call(const QString& id, const char* name, Json arguments = Json::object())
{
    AiToolCall c;
    c.id = id;
    c.name = QString::fromLatin1(name);
    c.arguments = std::move(arguments);
    return c;
}

// Ids are assigned in SetUp, so expected messages and queries are built from them instead of from
// fixed row numbers. The prices and measures chosen here feed sums such as 14580 and 6500 further
// down; changing one means recomputing those.
class AiEstimateExecutorTest : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the deletes and inserts below need its open
        // database.
        CatalogueDatabase::SetUp();
        // Several tests read these tables whole, or take the first row without a filter, so rows
        // left from the base set-up would change their results.
        for (const char* table : {"Hole", "Material"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Walls measure by the wall area for square metres; floors by the floor area.
        exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, calc, count, dateUpdate) VALUES "
                            "('walls', 1, 'Стены', '{\"1\":\"wall_area\"}', 0, '2024-01-01T00:00:00.000'),"
                            "('floor', 2, 'Пол', '{\"1\":\"floor_area\",\"2\":\"count\"}', 0, "
                            "'2024-01-01T00:00:00.000')"));
        // The estimate charges the 300 given here; the priceExec of 200 set next must not reach
        // any sum. For example, 48.6 m² gives 14580 and not 9720.
        paint = addWork(QStringLiteral("Покраска стен"), QStringLiteral("walls"), 0, 0, 0, 300.0);
        // Measurement 1 is the key that the walls section maps to wall_area, which is how a paint
        // work without a count gets its quantity from the room.
        exec(QStringLiteral("UPDATE SettingWork SET measurement = 1, priceExec = 200 WHERE id = ?"), {n(paint)});
        paintMaterial = addMaterial(QStringLiteral("Краска"));
        // The price of 500 applies to whole purchased units in the sums, so 12.15 kg costs 13 ×
        // 500.
        exec(
            QStringLiteral("UPDATE SettingMaterial SET price = 500, measurement = 0 WHERE id = ?"), {n(paintMaterial)});
        // 0.25 kg of paint per square metre.
        exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, unit, uuid) "
                            "VALUES (?, ?, 1, 4, 'n1')"),
            {n(paint), n(paintMaterial)});
        plinth = addWork(QStringLiteral("Плинтус"), QStringLiteral("floor"), 0, 0, 0, 150.0);
        // Measurement 2 picks the count rule of the floor section instead of its floor area.
        exec(QStringLiteral("UPDATE SettingWork SET measurement = 2 WHERE id = ?"), {n(plinth)});
        // The final 1 makes this row a group, which add_works must refuse because only a specific
        // work can be estimated.
        group = addWork(QStringLiteral("Отделка"), QStringLiteral("walls"), 0, 1);
    }

    AiEstimateExecutor executor() { return AiEstimateExecutor(*provider); }
    AiActionPlan preview(QList<AiToolCall> calls)
    {
        // Each helper call builds a new executor, so no executor object is carried from a preview
        // to the following apply. Whatever apply does, it works out from the calls and the
        // database.
        AiEstimateExecutor e = executor();
        return await(e.preview(std::move(calls), ru));
    }
    AiApplyResult apply(QList<AiToolCall> calls)
    {
        AiEstimateExecutor e = executor();
        return await(e.apply(std::move(calls)));
    }
    // A stored project with one 4 × 3 × 2.7 room; gives the room id.
    qint64 storedRoom(const QString& title = QStringLiteral("Кухня"), qint64 type = 0)
    {
        // Version 5 is a recognisable starting point: tests expect 6 after a successful change and
        // still 5 after a refused one.
        exec(QStringLiteral(
            "INSERT INTO Project (title, uuid, version, isEdited, workSum, materialSum, projectSquare, "
            "projectSum, isDemo, hasContract, photo) VALUES ('Дом', 'p-uuid', 5, 0, 0, 0, 0, 0, 0, 0, '')"));
        // Kept in the fixture because calls and assertions need the project id, while the return
        // value is the room's.
        projectId = value(QStringLiteral("SELECT max(id) FROM Project")).toLongLong();
        // The areas are written ready-made and must agree with the sizes: 4 × 3 = 12 for the floor
        // and (4 + 3) × 2 × 2.7 = 37.8 for the walls. They stay the same for every type passed in.
        exec(QStringLiteral("INSERT INTO Room (project, projectUUID, title, type, length, width, height, squareFloor, "
                            "squareWall, uuid, materialCount, materialSum, photo) "
                            "VALUES (?, 'p-uuid', ?, ?, 4, 3, 2.7, 12, 37.8, 'r-uuid', 0, 0, '')"),
            {n(projectId), title, n(type)});
        return value(QStringLiteral("SELECT max(id) FROM Room")).toLongLong();
    }
    // A call without an error gives an empty string, so a missing refusal shows up as a text
    // mismatch rather than a failed optional access.
    QString error(const AiActionPlan& plan, const QString& id) { return plan.errorFor(id).value_or(QString()); }

    // The preview's expected titles and units are in Russian, so the tests pass this localization
    // explicitly. The tools' error messages are compared in English.
    std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
    PinnedClock clock;
    qint64 paint = 0;
    qint64 paintMaterial = 0;
    qint64 plinth = 0;
    qint64 group = 0;
    // Stays 0 until storedRoom runs, so a call built earlier would name no stored project.
    qint64 projectId = 0;
};

} // namespace

TEST(AiEstimateFormat, NumbersKeepTwoDecimalsAndDropAWholePoint)
{
    // 2.005 is stored in binary slightly below its decimal value, yet must give 2.01, and the
    // negative must mirror it. A value that rounds to nothing loses its sign too: -0.001 gives 0
    // and not -0.
    const QList<QPair<double, QString>> cases {{3, "3"}, {2.75, "2.75"}, {2.005, "2.01"}, {-2.005, "-2.01"},
        {37.8, "37.8"}, {0.1 + 0.2, "0.3"}, {-0.001, "0"}, {1234567, "1234567"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(AiEstimateExecutor::fmt(x), text) << x;
}

TEST_F(AiEstimateExecutorTest, EveryToolRefusesBadArgumentsWithItsMessage)
{
    // Must precede the table, whose rows copy projectId and the room id when they are built.
    const qint64 room = storedRoom();
    const QString r = QString::number(room);
    struct Case {
        const char* tool;
        Json args;
        QString message;
    };
    const Json roomId = room;
    // Each row breaks one rule while the arguments checked before it are valid, so the message
    // shows which check answered. A stored project exists, yet add_room without a reference is
    // still refused: it is not picked by default. For add_works all bad items are gathered into
    // one message in their given order, and an item without an id is reported as null.
    const QList<Case> cases {
        {"create_project", Json::object(), "title is required"},
        {"add_room", {{"project_id", 999}, {"length", 3}, {"width", 3}}, "project 999 not found"},
        {"add_room", {{"project_ref", "x"}, {"length", 3}, {"width", 3}}, "project_ref \"x\" not found"},
        {"add_room", {{"length", 3}, {"width", 3}}, "project_id or project_ref is required"},
        {"add_room", {{"project_id", projectId}, {"width", 3}}, "length is required"},
        {"add_room", {{"project_id", projectId}, {"length", 100.5}, {"width", 3}},
            "length must be between 0 and 100.0 m"},
        {"add_room", {{"project_id", projectId}, {"length", 3}, {"width", 0}}, "width must be between 0 and 100.0 m"},
        {"update_room", {{"room_id", roomId}}, "nothing to update"},
        {"update_room", {{"room_id", 999}, {"title", "A"}}, "room 999 not found"},
        {"update_room", Json::object(), "room_id or room_ref is required"},
        {"add_hole", {{"room_id", roomId}, {"type", "Window"}, {"width", 1}, {"height", 1}},
            "type must be window or door"},
        {"add_hole", {{"room_id", roomId}, {"type", "door"}, {"width", 0}, {"height", 1}},
            "width must be between 0 and 20.0 m"},
        {"add_hole", {{"room_id", roomId}, {"type", "door"}, {"width", 1}, {"height", 1}, {"depth", 2.5}},
            "depth must be between 0 and 2.0 m"},
        {"update_hole", Json::object(), "hole_id is required"},
        {"update_hole", {{"hole_id", 999}, {"width", 1}}, "hole 999 not found"},
        {"delete_hole", {{"hole_id", 999}}, "hole 999 not found"},
        {"add_works", {{"room_id", roomId}, {"items", Json::array()}}, "items is required"},
        {"add_works",
            {{"room_id", roomId},
                {"items",
                    Json::array({{{"setting_work_id", 9999}}, {{"setting_work_id", paint}, {"count", 0}},
                        {{"setting_work_id", group}}, {{"setting_work_id", plinth}, {"price", -1}}, {{"count", 1}}})}},
            QStringLiteral("invalid items: 9999: not found; %1: invalid count; %2: is a group, choose a specific "
                           "work; %3: invalid price; null: not found")
                .arg(paint)
                .arg(group)
                .arg(plinth)},
        {"update_work", Json::object(), "work_id is required"},
        {"update_work", {{"work_id", 999}, {"count", 1}}, "work 999 not found"},
        {"delete_work", {{"work_id", 999}}, "work 999 not found"},
        {"send_estimate", {{"project_id", 999}}, "project 999 not found"},
        {"make_coffee", Json::object(), "unknown tool make_coffee"},
    };
    // One plan per row, so an error from one tool cannot hide or join another's.
    for (const Case& c : cases) {
        const AiActionPlan plan = preview({call("c1", c.tool, c.args)});
        EXPECT_EQ(error(plan, "c1"), c.message) << c.tool << " " << c.args.dump();
        // A fatal check, because the next lines index the first item. A refused call must still
        // leave exactly one row, of the error kind, with the message as its title.
        ASSERT_EQ(plan.items.size(), 1) << c.tool;
        EXPECT_EQ(plan.items[0].kind, AiPreviewKind::error);
        EXPECT_EQ(plan.items[0].title, c.message);
    }
}

TEST_F(AiEstimateExecutorTest, SizesAcceptTheirBoundsAndRefuseBeyond)
{
    const qint64 room = storedRoom();
    struct Case {
        const char* name;
        Json value;
        bool ok;
    };
    // Openings: above 0 up to 20; depth: 0 up to 2; texts with a comma read as numbers.
    const QList<Case> cases {{"width", 20, true}, {"width", 20.01, false}, {"width", 0, false}, {"width", "1,5", true},
        {"height", -1, false}, {"depth", 0, true}, {"depth", 2, true}, {"depth", 2.01, false}};
    for (const Case& c : cases) {
        // Starts from a valid opening and then replaces or adds a single argument, so a refusal
        // can come only from the value under test.
        Json args {{"room_id", room}, {"type", "window"}, {"width", 1}, {"height", 1}};
        args[c.name] = c.value;
        const AiActionPlan plan = preview({call("h", "add_hole", args)});
        EXPECT_EQ(plan.errorFor("h").has_value(), !c.ok) << c.name << " " << c.value.dump();
    }
}

TEST_F(AiEstimateExecutorTest, ANewProjectWithARoomAndANormedWorkIsStoredWhole)
{
    // No call names its parent: the room goes to the project created in the same step and the work
    // to its only room. The height is also left out and comes out as 2.7, giving (5 + 4) × 2 × 2.7
    // = 48.6 m² of wall.
    const QList<AiToolCall> calls {
        call("p", "create_project", {{"title", "Иванов"}, {"client_name", "Иван"}, {"client_phone", "+7 900"}}),
        call("r", "add_room", {{"title", "Кухня"}, {"length", 5}, {"width", 4}}),
        call("w", "add_works", {{"items", Json::array({{{"setting_work_id", paint}}})}}),
    };
    const AiActionPlan plan = preview(calls);
    // Stops here on a refusal and prints its text, since the item checks below would then be
    // meaningless.
    ASSERT_TRUE(plan.errors.isEmpty()) << plan.errors.front().second.toStdString();
    ASSERT_EQ(plan.items.size(), 3);
    EXPECT_EQ(plan.items[0].subtitle, QStringLiteral("Иван · +7 900"));
    EXPECT_EQ(plan.items[1].subtitle, QStringLiteral("5 × 4 × 2.7 м · пол 20 м² · стены 48.6 м²"));
    // The call gave no count, so this quantity is the wall area found through the work's section
    // and measurement.
    EXPECT_EQ(plan.items[2].quantity, 48.6);
    EXPECT_EQ(plan.items[2].unit, QStringLiteral("кв.м."));
    EXPECT_DOUBLE_EQ(plan.totalSum(), 48.6 * 300);
    EXPECT_EQ(value("SELECT count(*) FROM Project").toLongLong(), 0) << "a preview writes nothing";

    // Apply receives the original calls, not the plan, so it must reach the same figures on its
    // own.
    const AiApplyResult result = apply(calls);
    // The ids are read back without a filter, which works because each of these tables holds one
    // row at this point.
    const qint64 project = value("SELECT id FROM Project").toLongLong();
    const qint64 room = value("SELECT id FROM Room").toLongLong();
    const qint64 work = value("SELECT id FROM Work").toLongLong();
    EXPECT_EQ(result.results.at("p"), (Json {{"status", "applied"}, {"project_id", project}}));
    EXPECT_EQ(result.results.at("r"),
        (Json {{"status", "applied"}, {"room_id", room}, {"floor_area", 20.0}, {"wall_area", 48.6}}));
    EXPECT_EQ(result.results.at("w"),
        (Json {{"status", "applied"},
            {"works",
                Json::array({{{"work_id", work}, {"title", "Покраска стен"}, {"count", 48.6}, {"sum", 14580.0}}})}}));
    // The set holds a project once, however many of its calls were applied.
    EXPECT_EQ(result.changedProjects, (std::set<qint64> {project}));

    // The project row must agree with what lies beneath it: 14580 for works plus 6500 for
    // materials gives 21080, and the square is the floor area of its one room.
    const SqlRow p = query("SELECT version, isEdited, workSum, materialSum, projectSum, projectSquare, workCount, "
                           "materialCount, uuid FROM Project")
                         .front();
    EXPECT_EQ(p.value("version").toLongLong(), 3);
    EXPECT_EQ(p.value("isEdited").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(p.value("workSum").toDouble(), 14580);
    // 48.6 / 4 = 12.15 kg, bought as 13 at 500.
    EXPECT_DOUBLE_EQ(p.value("materialSum").toDouble(), 6500);
    EXPECT_DOUBLE_EQ(p.value("projectSum").toDouble(), 21080);
    EXPECT_DOUBLE_EQ(p.value("projectSquare").toDouble(), 20);
    EXPECT_EQ(p.value("workCount").toLongLong(), 1);
    EXPECT_EQ(p.value("materialCount").toLongLong(), 1);
    EXPECT_FALSE(p.value("uuid").toString().isEmpty());

    const SqlRow r
        = query("SELECT projectUUID, workCount, workSum, materialCount, materialSum, squareWall FROM Room").front();
    // The room carries the project's uuid besides its numeric id, so the generated uuid has to be
    // the same in both rows.
    EXPECT_EQ(r.value("projectUUID").toString(), p.value("uuid").toString());
    EXPECT_DOUBLE_EQ(r.value("workSum").toDouble(), 14580);
    EXPECT_DOUBLE_EQ(r.value("materialSum").toDouble(), 6500); // the room too: 13 bought at 500
    EXPECT_DOUBLE_EQ(r.value("squareWall").toDouble(), 48.6);

    // The stored count stays at the exact 12.15; rounding up to 13 happens only when the money is
    // summed.
    const SqlRow m = query("SELECT count, settingMaterial, project, title FROM Material").front();
    EXPECT_DOUBLE_EQ(m.value("count").toDouble(), 12.15);
    EXPECT_EQ(m.value("settingMaterial").toLongLong(), paintMaterial);
    EXPECT_EQ(m.value("project").toLongLong(), project);

    // One heading per catalogue section; only the walls have a work.
    EXPECT_EQ(column("SELECT applicability_uuid || ':' || count || ':' || sum FROM WorkApplicability "
                     "WHERE room = ? ORDER BY applicability_uuid",
                  {n(room)}),
        (QStringList {"floor:0:0.0", "walls:1:14580.0"}));

    // A later plan deleting the work removes its material; a hand-added one stays.
    exec("INSERT INTO Material (room, project, title, count, price, settingMaterial, uuid) "
         "VALUES (?, ?, 'Скотч', 1, 50, NULL, 'hand')",
        {n(room), n(project)});
    // Deleting works by the stored id from the earlier result, in a separate plan. The project
    // version moves from 3 to 4, and the remaining sum is the hand-added 1 × 50.
    const AiApplyResult removal = apply({call("d", "delete_work", {{"work_id", work}})});
    EXPECT_EQ(removal.results.at("d"), (Json {{"status", "applied"}}));
    EXPECT_EQ(column("SELECT title FROM Material"), QStringList {"Скотч"});
    EXPECT_EQ(value("SELECT count(*) FROM Work").toLongLong(), 0);
    EXPECT_EQ(value("SELECT version FROM Project").toLongLong(), 4);
    EXPECT_DOUBLE_EQ(value("SELECT projectSum FROM Project").toDouble(), 50);
}

TEST_F(AiEstimateExecutorTest, AFailingWriteRollsTheWholeApplyBack)
{
    // RAISE(ABORT) undoes only the failing statement in SQLite and leaves the transaction open, so
    // the earlier project, room and work rows vanish only if the executor rolls back. The paint
    // work is used because it brings a material, which is what fires the trigger.
    exec("CREATE TRIGGER no_materials BEFORE INSERT ON Material BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QList<AiToolCall> calls {call("p", "create_project", {{"title", "Иванов"}}),
        call("r", "add_room", {{"length", 5}, {"width", 4}}),
        call("w", "add_works", {{"items", Json::array({{{"setting_work_id", paint}}})}})};
    AiEstimateExecutor e = executor();
    // A failed write comes out as an exception, unlike a refused argument, which is reported in
    // the call's result.
    EXPECT_ANY_THROW(await(e.apply(calls)));
    for (const char* table : {"Project", "Room", "Work", "WorkApplicability"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE 1").arg(QLatin1String(table))).toLongLong(), 0)
            << table;

    // Confirming again once the write can succeed makes one project, not two.
    exec("DROP TRIGGER no_materials");
    (void)apply(calls);
    EXPECT_EQ(value("SELECT count(*) FROM Project").toLongLong(), 1);
}

TEST_F(AiEstimateExecutorTest, AFailingCallLeavesThePreviewAndTheDatabaseAsTheyWere)
{
    const qint64 room = storedRoom();
    // The title is valid and only the length is not. The call must be refused as a unit, so the
    // new title may not slip through.
    const QList<AiToolCall> calls {
        call("u", "update_room", {{"room_id", room}, {"title", "Гостиная"}, {"length", 500}})};
    const AiActionPlan plan = preview(calls);
    EXPECT_EQ(error(plan, "u"), "length must be between 0 and 100.0 m");
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items[0].kind, AiPreviewKind::error);
    // The only call has an error, so nothing remains to confirm.
    EXPECT_FALSE(plan.hasApplicable());

    // Applying the refused plan is allowed and does not throw: the call answers with an error
    // status, no project counts as changed and the version stays at 5.
    const AiApplyResult result = apply(calls);
    EXPECT_EQ(
        result.results.at("u"), (Json {{"status", "error"}, {"message", "length must be between 0 and 100.0 m"}}));
    EXPECT_TRUE(result.changedProjects.empty());
    EXPECT_EQ(value("SELECT title FROM Room").toString(), "Кухня");
    EXPECT_EQ(value("SELECT version FROM Project").toLongLong(), 5);
}

TEST_F(AiEstimateExecutorTest, RoomChangesRecountWorksAndOpeningsButNotCountsACallSet)
{
    const qint64 room = storedRoom();
    // A stored work on 37.8 m² of wall, and one whose count the model sets.
    exec("INSERT INTO Work (room, settingWork, title, applicability_uuid, measurement, count, price, uuid) VALUES "
         "(?, ?, 'Покраска стен', 'walls', 1, 37.8, 300, 'w1'), (?, ?, 'Покраска стен', 'walls', 1, 10, 300, 'w2')",
        {n(room), n(paint), n(room), n(paint)});
    // The highest id is the second work, whose count of 10 does not match the wall area.
    const qint64 fixed = value("SELECT max(id) FROM Work").toLongLong();
    // The door takes 1 × 2 = 2 m² from the walls, so the first work must follow from 37.8 to 35.8.
    // Setting the second to the 10 it already has still marks the count as chosen by a call and
    // shields it from the recount, even though the door call comes earlier.
    const QList<AiToolCall> calls {
        call("h", "add_hole", {{"room_id", room}, {"type", "door"}, {"width", 1}, {"height", 2}, {"sill", true}}),
        call("c", "update_work", {{"work_id", fixed}, {"count", 10}}),
        call("s", "send_estimate", {{"project_id", projectId}, {"format", "excel"}}),
    };
    const AiActionPlan plan = preview(calls);
    ASSERT_TRUE(plan.errors.isEmpty());
    // Flattens each item into one line so that a single comparison covers order, kinds, actions
    // and changes; a dash stands for an absent value.
    QStringList rows;
    for (const AiPreviewItem& item : plan.items) {
        QStringList changes;
        for (const AiPreviewChange& c : item.changes)
            changes << c.field + ":" + c.before.value_or("-") + ">" + c.after;
        rows << QStringLiteral("%1 %2 %3 %4 [%5]")
                    .arg(aiPreviewKindName(item.kind), aiPreviewActionName(item.action), item.title,
                        item.subtitle.value_or("-"), changes.join(','));
    }
    // The stored project and room appear as context rows although no call changes them directly,
    // and the context already shows the reduced wall area. The last work row has no call of its
    // own: it comes from the recount caused by the door.
    EXPECT_EQ(rows.join('\n').toStdString(),
        QStringList({"project context Дом - []", "room context Кухня 4 × 3 × 2.7 м · пол 12 м² · стены 35.8 м² []",
                        "hole create Дверь 1 × 2 м []", "work update Покраска стен - [count:10>10]",
                        "work update Покраска стен - [count:37.8>35.8]", "send send Дом EXCEL []"})
            .join('\n')
            .toStdString());

    const AiApplyResult result = apply(calls);
    EXPECT_EQ(value("SELECT sill FROM Hole").toLongLong(), 0) << "a door keeps no sill";
    // Ordered by id, so index 0 is the recounted work and index 1 the one set by the call.
    const SqlRows counts = query("SELECT count FROM Work ORDER BY id");
    ASSERT_EQ(counts.size(), 2u);
    // Compared with a tolerance because 37.8 − 2 is not exact in binary.
    EXPECT_NEAR(counts[0].value("count").toDouble(), 35.8, 1e-9);
    EXPECT_DOUBLE_EQ(counts[1].value("count").toDouble(), 10);
    EXPECT_EQ(result.results.at("s"), (Json {{"status", "opened_for_sending"}, {"project_id", projectId}}));
    // Sending is handed back as an action for the caller to carry out after the store, which is
    // why the call's status is opened_for_sending and not applied.
    ASSERT_EQ(result.postActions.size(), 1);
    const auto& send = std::get<AiOpenEstimateSend>(result.postActions[0]);
    EXPECT_EQ(send.projectId, projectId);
    EXPECT_EQ(send.format, "excel");
    // The call did not mention rooms, so this is the default.
    EXPECT_EQ(send.byRooms, true);
    // The version rises by one for the whole plan, from 5 to 6, not once per changed row.
    EXPECT_EQ(value("SELECT version FROM Project").toLongLong(), 6);
    EXPECT_EQ(value("SELECT isEdited FROM Project").toLongLong(), 1);
}

TEST_F(AiEstimateExecutorTest, AnOutlineRoomKeepsItsMeasuresWhileItsOpeningsAreRecounted)
{
    // Type 1 is the outline shape, whose areas cannot be worked out from length and width.
    const qint64 room = storedRoom(QStringLiteral("Холл"), 1);
    // An opening of 1 × 1, so the recounted opening area is expected to be exactly 1.
    exec("INSERT INTO Hole (room, type, width, height, length, sill, uuid) VALUES (?, 0, 1, 1, 0, 0, 'h1')", {n(room)});
    // The two calls address the same room but only the length is refused; the height change must
    // survive its neighbour's error.
    const QList<AiToolCall> calls {call("u", "update_room", {{"room_id", room}, {"height", 3}}),
        call("l", "update_room", {{"room_id", room}, {"length", 3}})};
    const AiActionPlan plan = preview(calls);
    EXPECT_EQ(
        error(plan, "l"), "room has a complex shape, its length and width can be changed only manually in the app");
    ASSERT_GE(plan.items.size(), 2);
    EXPECT_FALSE(plan.items[1].subtitle.has_value()) << "an outline room shows no summary";
    (void)apply(calls);
    // Treating the room as a box with the new height would give 14 × 3 = 42 m² of wall. The stored
    // 37.8 must remain, with only the height and the opening area updated.
    const SqlRow r = query("SELECT height, squareFloor, squareWall, squareWallHole FROM Room").front();
    EXPECT_DOUBLE_EQ(r.value("height").toDouble(), 3);
    EXPECT_DOUBLE_EQ(r.value("squareFloor").toDouble(), 12);
    EXPECT_DOUBLE_EQ(r.value("squareWall").toDouble(), 37.8);
    EXPECT_DOUBLE_EQ(r.value("squareWallHole").toDouble(), 1);
}

TEST_F(AiEstimateExecutorTest, ReferencesNameTheRoomsOfTheStep)
{
    // Called for the project id it sets; its room plays no part in the references below.
    storedRoom();
    const Json size {{"project_id", projectId}, {"length", 3}, {"width", 3}};
    Json same = size;
    same["ref"] = "a";
    // r1 and r2 carry no ref, and the opening reaches r2 by its call id. r4 repeats the ref taken
    // by r3 and is refused. With several new rooms in the step, add_works without a room has no
    // single candidate, so it must fail instead of choosing one.
    const AiActionPlan plan = preview({call("r1", "add_room", size), call("r2", "add_room", size),
        call("r3", "add_room", same), call("r4", "add_room", same),
        call("w", "add_works", {{"items", Json::array({{{"setting_work_id", plinth}}})}}),
        call("h", "add_hole", {{"room_ref", "r2"}, {"type", "window"}, {"width", 1}, {"height", 1}, {"count", 50}})});
    EXPECT_EQ(error(plan, "r4"), "room ref \"a\" already used");
    EXPECT_EQ(error(plan, "w"), "room_id or room_ref is required");
    // Exactly two errors, which also shows that r1, r2, r3 and the opening went through.
    EXPECT_EQ(plan.errors.size(), 2);
    qsizetype holes = 0;
    for (const AiPreviewItem& item : plan.items)
        holes += item.kind == AiPreviewKind::hole ? 1 : 0;
    // A count of 50 is cut to 20 openings, each with its own row, and is not reported as an error.
    EXPECT_EQ(holes, 20);
}
