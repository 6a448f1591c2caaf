// The section holder, the quantity map, the rubric holder and the lookup services.
#include "catalogue_database.h"
#include "loop_check.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "core/helpers/applicability_calc.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/services/setting_material_service.h"
#include "data/services/setting_room_service.h"
#include "data/services/setting_work_service.h"

namespace {

using TestAwait::await;

// Fixture that drives the section holder with real events: the recorder collects the states it
// emits, and the tests compare those states with what SQL then finds in the tables.
class SectionBloc : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        // The base comes first because the holder is built from provider, and the recorder in turn
        // needs a live holder.
        CatalogueDatabase::SetUp();
        bloc = makeStateHolder<SettingApplicabilityBloc>(*provider);
        recorder = std::make_unique<StateRecorder<SettingApplicabilityBloc>>(*bloc);
    }
    void TearDown() override
    {
        // The recorder was built on the holder, so it goes before it.
        recorder.reset();
        // DeleteOutcomes calls TearDown itself at the end of a pass, so the framework's own call
        // can find bloc already null. The result of the wait is discarded: a holder that is still
        // busy after the limit does not fail the test here.
        if (bloc)
            (void)TestAwait::idleWithin(5000, bloc);
        bloc.reset();
    }
    // The first answer after the event.
    const SettingApplicabilityState& send(SettingApplicabilityEvent event)
    {
        // Taken before the event is added, so states recorded earlier cannot pass for the answer.
        // With 4 states recorded, from is 4 and the answer is the state at index 4, whatever its
        // kind.
        const std::size_t from = recorder->states.size();
        bloc->add(std::move(event));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return one. After a timeout the clamp below falls back to the last recorded state, index
        // 3 in a list of 4, instead of reading past the end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->states.size() > from; }, 5000));
        return recorder->states[std::min(from, recorder->states.size() - 1)];
    }

    std::shared_ptr<SettingApplicabilityBloc> bloc;
    std::unique_ptr<StateRecorder<SettingApplicabilityBloc>> recorder;
};

// A new section gets the highest stored sort plus one, but at least 1: sorts 3, 7, 2 give 8, while
// an empty table and a lone -4 both give 1.
TEST_F(SectionBloc, NewSectionTakesTheNextSort)
{
    struct Case {
        QList<qint64> sorts;
        qint64 expected;
    };
    for (const Case& c : {Case {{}, 1}, Case {{3, 7, 2}, 8}, Case {{0}, 1}, Case {{-4}, 1}}) {
        // The cases share one database, and the queries below find the row by the title 'new', so
        // the row of the previous case has to go first.
        exec(QStringLiteral("DELETE FROM SettingApplicability"));
        for (qint64 sort : c.sorts)
            addSection(QStringLiteral("s%1").arg(sort), sort);
        // The entity carries a title and nothing else, so the sort and the uuid checked below have
        // to come from the save. The answer is the whole list, for instance 4 sections after the
        // three stored ones.
        const auto* list = std::get_if<SettingApplicabilityListInitState>(
            &send(SettingApplicabilityEditSaveEvent {SettingApplicabilityEntity(QStringLiteral("new"))}));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->applicabilities.size(), c.sorts.size() + 1);
        EXPECT_EQ(value(QStringLiteral("SELECT sort FROM SettingApplicability WHERE title = 'new'")).toLongLong(),
            c.expected);
        EXPECT_TRUE(
            isUuidV4(value(QStringLiteral("SELECT uuid FROM SettingApplicability WHERE title = 'new'")).toString()));
    }
}

TEST_F(SectionBloc, SavingAStoredSectionKeepsSortDateAndCount)
{
    addSection(QStringLiteral("u"), 5, QStringLiteral("old"), 3);
    SettingApplicabilityRepository repository(*provider);
    // Reading the row back gives an entity with its stored uuid and other fields, which makes the
    // save an update. The result is dereferenced unchecked, so the row must exist.
    SettingApplicabilityEntity section = *await(repository.getByUUID(QStringLiteral("u")));
    section.title = QStringLiteral("renamed");
    section.calc = QStringLiteral("{\"1\":\"wall_area\"}");
    ASSERT_TRUE(std::get_if<SettingApplicabilityListInitState>(&send(SettingApplicabilityEditSaveEvent {section})));
    // Joining the columns checks the whole row at once. In SQLite a NULL operand makes the joined
    // text NULL, so a column lost in the save would also fail the comparison.
    EXPECT_EQ(column(QStringLiteral("SELECT title || '|' || sort || '|' || count || '|' || dateUpdate || '|' || calc "
                                    "FROM SettingApplicability")),
        QStringList {QStringLiteral("renamed|5|3|2024-01-01T00:00:00.000|{\"1\":\"wall_area\"}")});
}

// S catalogue works, room works in P projects.
TEST_F(SectionBloc, DeleteOutcomes)
{
    struct Case {
        const char* name;
        int settingWorks;
        QStringList projects;
        QString outcome; // error code, "blocked: titles", or "deleted"
    };
    // Room works outrank catalogue works: with both present the answer is the list of projects,
    // not the error code. The projects are inserted as beta, Alpha and expected as Alpha, beta, so
    // the order is by title and not by id. A project without a title still blocks and adds an
    // empty string to the list.
    const QList<Case> cases {
        {"catalogue works only", 3, {}, QStringLiteral("cannot_delete_applicability_has_setting_works")},
        {"both", 2, {QStringLiteral("beta"), QStringLiteral("Alpha")}, QStringLiteral("blocked: Alpha,beta")},
        {"room works only", 0, {QString()}, QStringLiteral("blocked: ")},
        {"unused", 0, {}, QStringLiteral("deleted")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp and TearDown run once more per pass, because the checks below compare whole tables
        // and expect just the rows of the current case.
        SetUp();
        addSection(QStringLiteral("u"), 1);
        // A second section that no case deletes; it must survive together with its row h2.
        addSection(QStringLiteral("v"), 2);
        for (int i = 0; i < c.settingWorks; ++i)
            addWork(QStringLiteral("w%1").arg(i), QStringLiteral("u"));
        // Project ids start at 1 and room ids at 10, so the second project is 2 with room 11. The
        // work row points to its section by uuid and reaches the project through its room.
        for (int i = 0; i < c.projects.size(); ++i) {
            exec(QStringLiteral("INSERT INTO Project (id, title) VALUES (?, ?)"), {n(i + 1), c.projects[i]});
            exec(QStringLiteral("INSERT INTO Room (id, project) VALUES (?, ?)"), {n(i + 10), n(i + 1)});
            exec(QStringLiteral("INSERT INTO Work (room, uuid, applicability_uuid) VALUES (?, ?, 'u')"),
                {n(i + 10), QStringLiteral("rw%1").arg(i)});
        }
        // These rows alone do not block a deletion: the "unused" case has them too. Deleting u
        // must take h1 along and leave h2.
        exec(QStringLiteral("INSERT INTO WorkApplicability (room, applicability_uuid, uuid) VALUES (NULL, 'u', 'h1'), "
                            "(NULL, 'v', 'h2')"));

        // Copied out of the recorder, so states that arrive during the wait further down cannot
        // affect it.
        const SettingApplicabilityState state = send(SettingApplicabilityDeleteEvent {
            SettingApplicabilityEntity(std::nullopt, std::nullopt, 1, QStringLiteral("u"))});
        // A state of any other kind leaves this empty, which matches no expected outcome and so
        // fails the case.
        QString outcome;
        if (const auto* e = std::get_if<SettingApplicabilityDeleteErrorState>(&state))
            outcome = e->code;
        if (const auto* b = std::get_if<SettingApplicabilityDeleteBlockedProjectsState>(&state)) {
            QStringList titles;
            for (const auto& p : b->projects)
                titles << p.ptitle.value_or(QString());
            outcome = QStringLiteral("blocked: ") + titles.join(QLatin1Char(','));
        }
        if (const auto* s = std::get_if<SettingApplicabilityDeleteSuccessState>(&state)) {
            outcome = QStringLiteral("deleted");
            EXPECT_EQ(s->uuid, QStringLiteral("u"));
            // Success is announced before the refreshed list. Waiting for the list lets the holder
            // finish its reload before the tables are queried.
            ASSERT_TRUE(recorder->waitFor<SettingApplicabilityListInitState>());
        }
        EXPECT_EQ(outcome, c.outcome);
        const bool deleted = outcome == QStringLiteral("deleted");
        EXPECT_EQ(column(QStringLiteral("SELECT uuid FROM SettingApplicability ORDER BY sort")),
            deleted ? QStringList {QStringLiteral("v")} : QStringList({QStringLiteral("u"), QStringLiteral("v")}));
        EXPECT_EQ(column(QStringLiteral("SELECT uuid FROM WorkApplicability ORDER BY uuid")),
            deleted ? QStringList {QStringLiteral("h2")} : QStringList({QStringLiteral("h1"), QStringLiteral("h2")}));
        // Works in rooms stay untouched whatever the outcome, so the count equals the number of
        // projects in the case.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Work")).toLongLong(), c.projects.size());
        TearDown();
    }
}

// Runs stored text through parse, the choices of the form and toJson. Text that is not a JSON
// object counts as empty, and so does an entry whose value is not a string.
TEST(ApplicabilityCalcText, KeepsOrderAndWhatTheFormDoesNotShow)
{
    struct Case {
        std::optional<QString> stored;
        QList<QPair<QString, QString>> choices; // kind "" removes the unit
        QString expected;
    };
    // In the third case "2" is changed in place, "0" is kept although no choice names it, and "1"
    // is appended, so keys are not sorted. An unknown kind such as "mystery" survives the round
    // trip, while the number 5 is dropped.
    const QList<Case> cases {
        {std::nullopt, {}, QStringLiteral("{}")},
        {QStringLiteral("not json"), {{QStringLiteral("1"), QStringLiteral("wall_area")}},
            QStringLiteral("{\"1\":\"wall_area\"}")},
        {QStringLiteral("{\"2\":\"count\",\"0\":\"wall_perimeter\"}"),
            {{QStringLiteral("1"), QStringLiteral("floor_area")},
                {QStringLiteral("2"), QStringLiteral("window_count")}},
            QStringLiteral("{\"2\":\"window_count\",\"0\":\"wall_perimeter\",\"1\":\"floor_area\"}")},
        {QStringLiteral("{\"2\":\"count\"}"), {{QStringLiteral("2"), QString()}}, QStringLiteral("{}")},
        {QStringLiteral("{\"3\":\"mystery\",\"9\":\"count\"}"), {},
            QStringLiteral("{\"3\":\"mystery\",\"9\":\"count\"}")},
        {QStringLiteral("{\"3\":5}"), {}, QStringLiteral("{}")},
        {QStringLiteral("[\"count\"]"), {}, QStringLiteral("{}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
        ApplicabilityCalc calc = ApplicabilityCalc::parse(c.stored);
        for (const auto& [unit, kind] : c.choices) {
            if (kind.isEmpty())
                calc.remove(unit);
            else
                calc.set(unit, kind);
        }
        EXPECT_EQ(calc.toJson(), c.expected);
    }
}

// Adds nothing to the database fixture; these tests call the services directly and wait for their
// results.
class Lookups : public CatalogueDatabase { };

TEST_F(Lookups, WorkSearchCaseFormsAndOrder)
{
    addWork(QStringLiteral("кровля"), QStringLiteral("s"));
    addWork(QStringLiteral("КРОВЛЯ"), QStringLiteral("s"), 0, 0, 1);
    // The group and the rows after it probe one filter or order rule at a time: "кРовля" has an
    // unusual mix of cases, the next differs in its third argument, and the one after repeats a
    // title in another section.
    addWork(QStringLiteral("Кровля группа"), QStringLiteral("s"), 0, 1);
    addWork(QStringLiteral("кРовля"), QStringLiteral("s"));
    addWork(QStringLiteral("кровля снос"), QStringLiteral("s"), 1);
    addWork(QStringLiteral("кровля"), QStringLiteral("other"));
    addWork(QStringLiteral("5%_скидка"), QStringLiteral("s"));
    SettingWorkService service(*provider);
    const auto titles = [](const QList<SettingWorkEntity>& works) {
        QStringList out;
        for (const auto& w : works)
            out << w.title.value_or(QString());
        return out;
    };
    struct Case {
        std::optional<QString> query;
        std::optional<qint64> isGroup;
        QStringList expected;
    };
    // "кр" finds titles with "кр", "Кр" and "КР", but not "кРовля". Without a group filter the
    // group comes first. With an empty query the whole section is listed: "КРОВЛЯ" leads because
    // of its last addWork argument, and the rest follow character codes, where "5" precedes "к"
    // and "Р" precedes "р".
    const QList<Case> cases {
        {QStringLiteral("кр"), std::nullopt,
            {QStringLiteral("Кровля группа"), QStringLiteral("КРОВЛЯ"), QStringLiteral("кровля")}},
        {QStringLiteral("кр"), 0, {QStringLiteral("КРОВЛЯ"), QStringLiteral("кровля")}},
        {QString(), 0,
            {QStringLiteral("КРОВЛЯ"), QStringLiteral("5%_скидка"), QStringLiteral("кРовля"),
                QStringLiteral("кровля")}},
        {QStringLiteral("%"), 1, {QStringLiteral("Кровля группа")}}, // "%" is a wildcard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.value_or(QString()).toStdString());
        EXPECT_EQ(titles(await(service.search(QStringLiteral("s"), 0, c.query, c.isGroup))), c.expected);
    }
}

TEST_F(Lookups, RoomsMaterialsAndRubrics)
{
    // The expected lists are complete, so no other room may be in the table.
    exec(QStringLiteral("DELETE FROM SettingRoom"));
    exec(QStringLiteral("INSERT INTO SettingRoom (title) VALUES ('кухня'), ('Кладовая'), ('Bath'), ('bedroom')"));
    SettingRoomService rooms(*provider);
    const auto roomTitles = [&](const QString& q) {
        QStringList out;
        for (const auto& r : await(rooms.search(q)))
            out << r.title.value_or(QString());
        return out;
    };
    // SQLite's LIKE ignores case for Latin letters only: "к" misses "Кладовая", while "b" finds
    // both "Bath" and "bedroom".
    EXPECT_EQ(roomTitles(QStringLiteral("к")), QStringList {QStringLiteral("кухня")});
    EXPECT_EQ(roomTitles(QStringLiteral("b")), QStringList({QStringLiteral("Bath"), QStringLiteral("bedroom")}));
    // An empty query returns no rooms at all, unlike the work search above and the material search
    // below.
    EXPECT_TRUE(roomTitles(QString()).isEmpty());

    // 120 rows exceed both limits: an empty query returns 10 materials and a text query at most
    // 100. "Кл" finds "клей", so this search, unlike the one for rooms, also covers the other case
    // of Cyrillic letters.
    for (int i = 0; i < 120; ++i)
        addMaterial(QStringLiteral("клей %1").arg(i));
    SettingMaterialService materials(*provider);
    EXPECT_EQ(await(materials.search(QString())).size(), 10);
    EXPECT_EQ(await(materials.search(QStringLiteral("Кл"))).size(), 100);

    exec(QStringLiteral("DELETE FROM SettingRubric"));
    exec(QStringLiteral(
        "INSERT INTO SettingRubric (id, parentId, title) VALUES (1, 0, 'root'), (2, 1, 'b'), (3, 1, 'a'), "
        "(4, 2, 'leaf'), (5, 77, 'orphan')"));
    auto rubrics = makeStateHolder<SettingRubricBloc>(*provider);
    StateRecorder<SettingRubricBloc> recorder(*rubrics);
    // Without a rubric the event fetches the children of the root, not the root itself. They come
    // by title, so "a" with id 3 precedes "b" with id 2.
    rubrics->add(SettingRubricSelectRubricEvent {});
    const auto* first = recorder.waitFor<RubricFetchedState>();
    ASSERT_TRUE(first);
    QStringList firstTitles;
    for (const auto& r : first->rubrics)
        firstTitles << r.title;
    EXPECT_EQ(firstTitles, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // This is "b", row 2, the last of the fetched list, and not the row titled 'leaf'. Its parent
    // is therefore row 1.
    const SettingRubricEntity leaf = first->rubrics.back();
    EXPECT_EQ(await(rubrics->getParent(leaf))->id, 1);
    // No rubric has id 77, so looking up the parent gives an empty result and not an error.
    SettingRubricEntity orphan = leaf;
    orphan.parentId = 77;
    EXPECT_FALSE(await(rubrics->getParent(orphan)));
    // The fetch above has already left a state of this kind in the recorder; without the start
    // index the wait would return that one.
    const std::size_t from = recorder.states.size();
    // "a" has no children. The holder still answers with a fetched state, whose list is empty.
    rubrics->add(SettingRubricSelectRubricEvent {first->rubrics.front()});
    const auto* none = recorder.waitFor<RubricFetchedState>(from);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rubrics.isEmpty());
}

} // namespace
