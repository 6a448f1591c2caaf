/*
 * Drives three state holders, for a single project, for the project list and for the rooms of a
 * project, against a test database, and checks both the states they deliver and the rows they
 * leave. A test passes events through deliver, which records the kinds of state until the holder
 * is idle, and then reads the tables again with stored, count or dump. The holders share one
 * provider, so rows written through one are visible to the others. Order matters within a test: an
 * event builds on the state the previous one left, and triggers that force a failure are created
 * after seeding.
 */
#include "await_task.h"
#include "loop_check.h"
#include "project_fixture.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "core/services/interface_texts.h"
#include "l10n/app_localizations.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Hands the event to the holder and gives the kinds of the states delivered until
// its handlers have ended.
template <typename Holder, typename Event>
QStringList deliver(Holder& holder, Event event, const QStringList& kinds)
{
    QStringList delivered;
    // The connection is made before the event is added, so a state delivered straight away is
    // recorded too. The index of the state variant picks the name, so index 2 of kProjectKinds
    // gives "Fetched".
    const QMetaObject::Connection connection = QObject::connect(
        &holder, &StateHolder::changed, [&] { delivered << kinds.at(static_cast<int>(holder.state().index())); });
    holder.add(std::move(event));
    // The check is non-fatal: a holder that does not become idle fails the test, but the states
    // gathered so far are still returned for comparison.
    EXPECT_TRUE(TestAwait::idleWithin(10000, holder));
    // The slot writes to a local list by reference, so it must be gone before this function
    // returns; otherwise the next event would write to a dead object.
    QObject::disconnect(connection);
    return delivered;
}

// The names in these three lists stand in the order of the alternatives of each holder's state
// variant. Reordering or inserting a state there means changing the list here, as names are looked
// up by position only.
const QStringList kProjectKinds = {"Uninitialised", "Fetching", "Fetched", "Refresh", "Saved", "Error"};
const QStringList kListKinds = {"Initial", "Fetched", "Empty", "Error"};
const QStringList kRoomKinds = {"Initial", "List", "Deleted", "Error"};

// GoogleTest builds a new fixture for each test, so no rows or holder states carry over from one
// test to the next.
class Holders : public ::testing::Test {
protected:
    // Reads through a new repository, so the result is the row in the database and not the object
    // a holder keeps. The result is dereferenced unchecked, so the id must exist.
    ProjectEntity stored(qint64 id) { return *await(ProjectRepository(*provider).getProject(id)); }

    // Members are built in this order and destroyed in reverse: the holders take a reference to
    // the provider and must go before it.
    PinnedClock clock;
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    std::shared_ptr<ProjectBloc> project = makeStateHolder<ProjectBloc>(*provider);
    std::shared_ptr<ProjectsBloc> projects = makeStateHolder<ProjectsBloc>(*provider);
    std::shared_ptr<ProjectRoomsBloc> rooms = makeStateHolder<ProjectRoomsBloc>(*provider);
};

TEST_F(Holders, ANewProjectIsPreparedBlankAndStoredByTheForm)
{
    EXPECT_EQ(
        deliver(*project, ProjectInitEvent {std::nullopt, 0}, kProjectKinds), (QStringList {"Fetching", "Fetched"}));
    // The shared pointer is kept across the save, so the checks below also show that the holder
    // fills in this same object instead of replacing it.
    const std::shared_ptr<ProjectEntity> blank = project->currentProject();
    ASSERT_TRUE(blank);
    EXPECT_EQ(std::get<ProjectFetchedState>(project->state()).project, blank); // the very shared object
    EXPECT_FALSE(blank->id);
    EXPECT_EQ(blank->version, 1);

    SaveProjectEvent save;
    save.title = QStringLiteral("New flat");
    save.clientInn = QStringLiteral("7700");
    save.floor = 3;
    save.hasContract = 1;
    EXPECT_EQ(deliver(*project, save, kProjectKinds), (QStringList {"Fetching", "Saved"}));
    // This stops the test when no id was assigned, because the next line dereferences it.
    ASSERT_TRUE(blank->id);
    const ProjectEntity row = stored(*blank->id);
    EXPECT_EQ(row.title, QStringLiteral("New flat"));
    EXPECT_EQ(row.clientInn, QStringLiteral("7700"));
    EXPECT_EQ(row.floor, 3);
    EXPECT_EQ(row.hasContract, 1);
    // The test sets no contract number or date, and both are expected as the text "0", not as null
    // or empty.
    EXPECT_EQ(row.contractNum, QStringLiteral("0"));
    EXPECT_EQ(row.contractDate, QStringLiteral("0"));
    EXPECT_EQ(row.status, 0);
    // The blank project starts at version 1 and one save marks it once, which gives 2 and sets
    // isEdited.
    EXPECT_EQ(row.version, 2);
    EXPECT_EQ(row.isEdited, 1);
    EXPECT_TRUE(isUuidV4(row.uuid));
}

TEST_F(Holders, ACopyIsMarkedAtOnceAndGetsItsRowsWhenTheFormIsSaved)
{
    // The source has two rooms, so the copied room count below differs from that of a project
    // seeded with the default.
    const ProjectFixture::SeededProject source = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    // A null project id with a source id asks for a copy; the first test passes 0 as the source
    // and gets a blank project.
    EXPECT_EQ(deliver(*project, ProjectInitEvent {std::nullopt, source.id}, kProjectKinds),
        (QStringList {"Fetching", "Fetched"}));
    const std::shared_ptr<ProjectEntity> copy = project->currentProject();
    EXPECT_EQ(copy->version, 2);
    EXPECT_TRUE(isUuidV4(copy->uuid));
    EXPECT_NE(copy->uuid, source.uuid);
    EXPECT_EQ(copy->title, QStringLiteral("Flat"));
    // The seeded client "Ivanov" is not carried over, while title, contract number, photo and
    // status are.
    EXPECT_EQ(copy->clientName, QString());
    EXPECT_EQ(copy->contractNum, QStringLiteral("12"));
    EXPECT_EQ(copy->photo, QStringLiteral("project.jpg"));
    EXPECT_EQ(copy->status, 2);
    EXPECT_EQ(
        ProjectFixture::count(*provider, QStringLiteral("SELECT COUNT(*) FROM Project"), {}), 1); // nothing stored yet

    SaveProjectEvent save;
    // The source id is given again with the save, which is the step that brings the rooms and
    // their rows across.
    save.copySourceId = source.id;
    save.title = QStringLiteral("Flat, copy");
    EXPECT_EQ(deliver(*project, save, kProjectKinds), (QStringList {"Fetching", "Saved"}));
    // Preparing the copy left it at version 2, and the save marks it once more.
    EXPECT_EQ(stored(*copy->id).version, 3);
    const QList<RoomEntity> copied = await(RoomRepository(*provider).getByProjectId(*copy->id));
    ASSERT_EQ(copied.size(), 2);
    // Copied rooms must name the new project's uuid, not that of the source.
    EXPECT_EQ(copied[0].projectUUID, copy->uuid);
}

TEST_F(Holders, OpeningAnEmptyProjectTwiceKeepsItsVersion)
{
    ProjectEntity empty = ProjectBloc::blankProject();
    // save() takes the version from 1 to 2 before the insert; the insert leaves it alone, so 2 is
    // the value both openings have to keep.
    empty.save();
    const qint64 id = await(ProjectRepository(*provider).insertProject(empty));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(deliver(*project, ProjectInitEvent {id, 0}, kProjectKinds), (QStringList {"Fetching", "Fetched"}));
    EXPECT_EQ(stored(id).version, 2);
    // An asked-for recalculation always stores and marks, also with nothing to total.
    deliver(*project, ProjectRecalculateEvent {id}, kProjectKinds);
    EXPECT_EQ(stored(id).version, 3);
    EXPECT_EQ(project->currentProject()->version, 3);

    // A stale sum below 1.0 is recalculated and marked once, then left alone.
    const ProjectFixture::SeededProject stale = ProjectFixture::seedProject(*provider, QStringLiteral("Stale"), 1);
    // The sum is written by plain SQL so that the version does not move along with it.
    TestDatabase::exec(*provider, QStringLiteral("UPDATE Project SET projectSum = 0.5 WHERE id = ?"), {stale.id});
    const qint64 version = stored(stale.id).version;
    deliver(*project, ProjectInitEvent {stale.id, 0}, kProjectKinds);
    deliver(*project, ProjectInitEvent {stale.id, 0}, kProjectKinds);
    // Two openings raise the version by one: the first stores a sum of 800, which is no longer
    // below 1.0, so the second has nothing to do.
    EXPECT_EQ(stored(stale.id).version, version + 1);
    // The work gives 2 x 100 = 200. The glue gives 600, two whole units at 300, although the row
    // holds a count of 1.5.
    EXPECT_DOUBLE_EQ(stored(stale.id).projectSum, 800.0);
}

TEST_F(Holders, ChangesOfTheOpenProjectDeliverNoEqualStateTwice)
{
    const ProjectFixture::SeededProject seeded = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 1);
    deliver(*project, ProjectInitEvent {seeded.id, 0}, kProjectKinds);
    // This is the holder's own shared object, so the checks on it below see each change without
    // fetching it again.
    const std::shared_ptr<ProjectEntity> current = project->currentProject();

    // The fetched state equals the current one and is not delivered.
    EXPECT_EQ(deliver(*project, ProjectStatusChangedEvent {4}, kProjectKinds), QStringList {"Refresh"});
    // The open object and the stored row have to agree after the event, so both are checked.
    EXPECT_EQ(current->status, 4);
    EXPECT_EQ(stored(seeded.id).status, 4);

    // Another device stored a newer version meanwhile: the contract never takes it back.
    TestDatabase::exec(
        *provider, QStringLiteral("UPDATE Project SET version = 40, clientName = 'Petrov' WHERE id = ?"), {seeded.id});
    EXPECT_EQ(deliver(*project, SaveContractEvent {QStringLiteral("77"), QStringLiteral("01.02.2024")}, kProjectKinds),
        QStringList {});
    const ProjectEntity afterContract = stored(seeded.id);
    // The new version is the stored 40 plus one. Counting on from the version in memory would give
    // a far lower number and take the newer row back.
    EXPECT_EQ(afterContract.version, 41);
    EXPECT_EQ(afterContract.contractNum, QStringLiteral("77"));
    // The client name written by the other device survives, so the contract event must not write
    // the whole object in memory over the row.
    EXPECT_EQ(afterContract.clientName, QStringLiteral("Petrov"));
    EXPECT_EQ(current->contractNum, QStringLiteral("77"));
    EXPECT_EQ(current->version, 41);

    // The photo goes in by way of a separate copy, so finding it in current afterwards shows that
    // the holder carried it over.
    ProjectEntity withPhoto = *current;
    withPhoto.photo = QStringLiteral("new.jpg");
    EXPECT_EQ(deliver(*project, SaveProjectPhotoEvent {withPhoto}, kProjectKinds), QStringList {}); // a second refresh
    EXPECT_EQ(stored(seeded.id).photo, QStringLiteral("new.jpg"));
    EXPECT_EQ(current->photo, QStringLiteral("new.jpg"));

    // The version is read again here because the photo event came in between; the check below is
    // then about the recalculation alone.
    const qint64 version = stored(seeded.id).version;
    // Two states of different kinds follow each other here, so neither equals the one before and
    // both are delivered.
    EXPECT_EQ(
        deliver(*project, ProjectRecalculateEvent {seeded.id}, kProjectKinds), (QStringList {"Fetched", "Refresh"}));
    EXPECT_EQ(stored(seeded.id).version, version + 1);
    EXPECT_DOUBLE_EQ(current->projectSum, 800.0);
}

TEST_F(Holders, RecalculatingAnotherProjectLeavesTheCurrentOneAsItIs)
{
    const ProjectFixture::SeededProject open = ProjectFixture::seedProject(*provider, QStringLiteral("Open"), 1);
    const ProjectFixture::SeededProject other = ProjectFixture::seedProject(*provider, QStringLiteral("Other"), 2);
    deliver(*project, ProjectInitEvent {open.id, 0}, kProjectKinds);
    // A copy by value is needed: a pointer would show any change made to the shared object and the
    // comparisons below would hold regardless.
    const ProjectEntity before = *project->currentProject();

    EXPECT_EQ(deliver(*project, ProjectRecalculateEvent {other.id}, kProjectKinds), QStringList {"Refresh"});

    // Two rooms give work of 2 x 200 = 400 and glue of 1.5 + 1.5 = 3 units at 300 = 900. The
    // counts are added up before rounding; rounding each room up to 2 would give 1200 for the
    // glue.
    EXPECT_DOUBLE_EQ(stored(other.id).projectSum, 400.0 + 900.0);
    EXPECT_EQ(project->currentProject()->version, before.version);
    EXPECT_DOUBLE_EQ(project->currentProject()->projectSum, before.projectSum);
    EXPECT_EQ(stored(open.id).version, before.version);
}

TEST_F(Holders, FailuresEndInAnErrorStateWithNothingStored)
{
    EXPECT_EQ(deliver(*project, ProjectInitEvent {4242, 0}, kProjectKinds), (QStringList {"Fetching", "Error"}));
    // A project that is not on the device (deleted on another one) is said in the user's words.
    EXPECT_EQ(std::get<ProjectErrorState>(project->state()).message, interfaceTexts()->project_deleted_elsewhere());

    const ProjectFixture::SeededProject source = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 1);
    deliver(*project, ProjectInitEvent {std::nullopt, source.id}, kProjectKinds);
    // The trigger has to come after seeding, which inserts works itself. From here on any insert
    // into Work fails, which breaks copying a project as well as copying a room.
    TestDatabase::exec(*provider,
        QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON Work BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // This one snapshot serves the rest of the test, since none of the failing events below may
    // change a row.
    const QStringList before = ProjectFixture::dump(*provider);
    SaveProjectEvent save;
    save.copySourceId = source.id;
    EXPECT_EQ(deliver(*project, save, kProjectKinds), (QStringList {"Fetching", "Error"}));
    EXPECT_EQ(ProjectFixture::dump(*provider), before);
    // The copy stays without an id after the failed save, as no stored row belongs to it.
    EXPECT_FALSE(project->currentProject()->id);

    deliver(*rooms, ProjectRoomsInitEvent {source.id}, kRoomKinds);
    EXPECT_EQ(deliver(*rooms, ProjectRoomsCopyEvent {source.rooms.front().id}, kRoomKinds), QStringList {"Error"});
    // This fails for another reason than the line above: there is no such room, and the holder
    // reports that as an error too.
    EXPECT_EQ(deliver(*rooms, ProjectRoomsCopyEvent {9999}, kRoomKinds), QStringList {"Error"});

    // The first trigger still exists, so this one needs a name of its own.
    TestDatabase::exec(*provider,
        QStringLiteral(
            "CREATE TRIGGER injected_delete BEFORE DELETE ON Project BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_EQ(deliver(*projects, ProjectsDeleteEvent {source.id, source.uuid}, kListKinds),
        (QStringList {"Initial", "Error"}));
    // Dump reads table rows only, so the triggers created since the snapshot do not show up as a
    // difference.
    EXPECT_EQ(ProjectFixture::dump(*provider), before);
}

TEST_F(Holders, TheListKeepsItsSearchAndFilter)
{
    // The creation values 100, 200 and 300 matter only by their order, which decides the
    // newest-first sorting expected below.
    auto add = [&](const char* title, const char* street, qint64 status, qint64 created) {
        ProjectEntity p = ProjectBloc::blankProject();
        p.title = QString::fromUtf8(title);
        p.street = QString::fromUtf8(street);
        p.status = status;
        p.dateCreate = DateTimeValue {created * 1000000, false};
        return await(ProjectRepository(*provider).insertProject(p));
    };
    add("kitchen works", "Lenina", 0, 100);
    add("Bathroom", "Kitchen lane", 3, 200);
    add("Old office", "Mira", 7, 300);
    // Any state other than the fetched one gives an empty list, so a search without hits compares
    // equal to {}.
    auto titles = [&] {
        QStringList out;
        if (const auto* fetched = std::get_if<ProjectsFetchedState>(&projects->state()))
            for (const ProjectEntity& p : fetched->projects)
                out << p.title.value_or(QString());
        return out;
    };
    // The position is that of the filter choice, not a status: 0 stands for all but archived and n
    // for status n - 1, so 8 selects status 7 and 1 selects status 0.
    struct Case {
        const char* text;
        int position;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"", 0, {"Bathroom", "kitchen works"}}, // every status but archived, newest first
        {"", 8, {"Old office"}}, // archived only
        {"", 4, {"Bathroom"}}, // status 3
        {"KITCHEN", 0, {"Bathroom", "kitchen works"}}, // title or street, any of the case forms
        {"kitchen", 1, {"kitchen works"}}, {"Ivanov", 0, {}}, // not the client
        {"%", 0, {"Bathroom", "kitchen works"}}, // a typed "%" is part of the pattern
    };
    for (const Case& c : cases) {
        // Text and position together name the failing case, for example "KITCHEN0".
        SCOPED_TRACE(c.text + std::to_string(c.position));
        const QStringList delivered
            = deliver(*projects, ProjectsSearchEvent {QString::fromUtf8(c.text), c.position}, kListKinds);
        // The holder passes through Initial on each search, so even two searches with the same
        // outcome deliver two states.
        EXPECT_EQ(delivered, (QStringList {"Initial", c.expected.isEmpty() ? "Empty" : "Fetched"}));
        EXPECT_EQ(titles(), c.expected);
    }

    // Both parts must survive the refresh: with the text alone, "Bathroom" would match as well
    // through its street.
    deliver(*projects, ProjectsSearchEvent {QStringLiteral("kitchen"), 1}, kListKinds);
    EXPECT_EQ(deliver(*projects, ProjectsRefreshEvent {}, kListKinds), (QStringList {"Initial", "Fetched"}));
    EXPECT_EQ(titles(), QStringList {"kitchen works"});
    // Position 1 is held as status 0, one less than the position in the event.
    EXPECT_EQ(projects->statusFilter(), 0);

    // A project written between two searches shows as written, also in a search that
    // only narrows the one before.
    deliver(*projects, ProjectsSearchEvent {QString(), 0}, kListKinds);
    // The pointer looks into the holder's current state and is good only until the next event; the
    // project is therefore copied out before anything else is delivered.
    const auto* fetched = std::get_if<ProjectsFetchedState>(&projects->state());
    ASSERT_NE(fetched, nullptr);
    ProjectEntity bathroom = fetched->projects.first();
    bathroom.title = QStringLiteral("Bathroom and kitchen");
    await(ProjectRepository(*provider).updateProject(bathroom));
    deliver(*projects, ProjectsSearchEvent {QStringLiteral("kitchen"), 0}, kListKinds);
    EXPECT_EQ(titles(), (QStringList {"Bathroom and kitchen", "kitchen works"}));
}

TEST_F(Holders, DeletingFromTheListRemovesTheWholeProject)
{
    const ProjectFixture::SeededProject seeded = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    deliver(*projects, ProjectsSearchEvent {QStringLiteral("Flat"), 0}, kListKinds);
    // It was the only project, so the list that is loaded again after the delete is empty.
    EXPECT_EQ(deliver(*projects, ProjectsDeleteEvent {seeded.id, seeded.uuid}, kListKinds),
        (QStringList {"Initial", "Empty"}));
    // An empty dump covers the project's documents, income and expenses as well as its rooms.
    EXPECT_EQ(ProjectFixture::dump(*provider), QStringList {});
}

TEST_F(Holders, RoomListCopyAndDelete)
{
    const ProjectFixture::SeededProject seeded = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 1);
    const qint64 versionBefore = stored(seeded.id).version;
    EXPECT_EQ(deliver(*rooms, ProjectRoomsInitEvent {seeded.id}, kRoomKinds), QStringList {"List"});
    EXPECT_EQ(std::get<ProjectRoomsListState>(rooms->state()).projectId, seeded.id);

    EXPECT_EQ(deliver(*rooms, ProjectRoomsCopyEvent {seeded.rooms.front().id}, kRoomKinds), QStringList {"List"});
    // The list is copied out of the state because its ids are still needed after the delete below
    // has replaced that state.
    const QList<RoomEntity> listed = std::get<ProjectRoomsListState>(rooms->state()).rooms;
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].title, listed[1].title);
    EXPECT_EQ(stored(seeded.id).version, versionBefore); // a room copy neither recalculates nor marks

    // The holder first confirms the deletion and then delivers the remaining rooms, so a listener
    // sees two states for one event.
    EXPECT_EQ(deliver(*rooms, ProjectRoomsDeleteEvent {*listed[1].id}, kRoomKinds), (QStringList {"Deleted", "List"}));
    EXPECT_EQ(std::get<ProjectRoomsListState>(rooms->state()).rooms.size(), 1);
    // A room that is gone deletes nothing and still answers.
    EXPECT_EQ(deliver(*rooms, ProjectRoomsDeleteEvent {9999}, kRoomKinds), (QStringList {"Deleted", "List"}));
    // A list state is delivered even when the rooms did not change.
    EXPECT_EQ(deliver(*rooms, ProjectRoomsInitEvent {seeded.id}, kRoomKinds), QStringList {"List"});
}

} // namespace
