// The works catalogue holder on a real database: the edit buffer, the transactional
// writes and the section list.
#include "catalogue_database.h"
#include "loop_check.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "data/repository/setting_work_repository.h"

namespace {

// Fixture that pairs the works holder with a recorder of its states, plus small builders for the
// entities an edit needs. Changes go in as events; results are read from the states, from the
// holder's own lists and directly by SQL.
class WorkBloc : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        // Provider has to exist before the holder is built from it, and the holder before its
        // recorder.
        CatalogueDatabase::SetUp();
        bloc = makeStateHolder<SettingWorkBloc>(*provider);
        recorder = std::make_unique<StateRecorder<SettingWorkBloc>>(*bloc);
    }
    void TearDown() override
    {
        // Taken down in reverse: first the recorder, then a bounded wait for the holder to fall
        // idle, then the holder itself.
        recorder.reset();
        if (bloc)
            (void)TestAwait::idleWithin(5000, bloc);
        bloc.reset();
    }

    // Sends the event and waits for the state of kind S that answers it.
    template <typename S>
    const S* send(SettingWorkEvent event)
    {
        // Marks the end of the old states, so an earlier state of the same kind is not taken for
        // the answer. States of other kinds are passed over, and a null result means that none of
        // kind S came in time.
        const std::size_t from = recorder->states.size();
        bloc->add(std::move(event));
        return recorder->waitFor<S>(from);
    }
    template <typename S>
    const S* sendOrError(SettingWorkEvent event)
    {
        // For writes that are expected to fail: the wait ends at S or at an error state, whichever
        // comes first, so a refused write does not use up the whole timeout.
        const std::size_t from = recorder->states.size();
        bloc->add(std::move(event));
        (void)QTest::qWaitFor([&] {
            for (std::size_t i = from; i < recorder->states.size(); ++i)
                if (std::holds_alternative<S>(recorder->states[i])
                    || std::holds_alternative<SettingWorkErrorState>(recorder->states[i]))
                    return true;
            return false;
        });
        // A zero timeout makes this a plain lookup in what was already recorded. It gives null
        // when the wait above ended in an error.
        return recorder->waitFor<S>(from, 0);
    }
    // Returned as a shared pointer because a norm without an id can be told apart only by its
    // object: tests pass the same pointer again to update or delete it.
    std::shared_ptr<SettingWorkMaterialEntity> norm(qint64 material, double consumption)
    {
        return std::make_shared<SettingWorkMaterialEntity>(
            SettingWorkMaterialFields {.settingMaterial = material, .consumption = consumption, .unit = 1.0});
    }
    // Reads the current row afresh, so later changes made by SQL are included. The id must exist,
    // since the result is dereferenced unchecked.
    SettingWorkEntity work(qint64 id)
    {
        SettingWorkRepository repository(*provider);
        return *TestAwait::await(repository.getById(id));
    }
    // Has no id, which is what makes a save insert a row instead of updating one.
    SettingWorkEntity newWork(const QString& title, const QString& section)
    {
        return SettingWorkEntity(
            SettingWorkFields {.title = title, .type = 0, .measurement = 1, .applicability_uuid = section});
    }
    // The group id is left out because the group may not be stored yet; the save fills it in.
    SettingWorkGroupEntity member(qint64 workId)
    {
        return SettingWorkGroupEntity(
            SettingWorkGroupFields {.settingWork = workId}, nullptr, std::make_shared<SettingWorkEntity>(work(workId)));
    }

    std::shared_ptr<SettingWorkBloc> bloc;
    std::unique_ptr<StateRecorder<SettingWorkBloc>> recorder;
};

// Norms and members collected before a work exists must be stored under the id that the insert
// gives it.
TEST_F(WorkBloc, NewWorkStoresItsBufferWithItsNewId)
{
    addSection(QStringLiteral("s1"), 1, QStringLiteral("Walls"));
    const qint64 m1 = addMaterial(QStringLiteral("glue"));
    const qint64 m2 = addMaterial(QStringLiteral("primer"));
    const qint64 plain = addWork(QStringLiteral("plaster"), QStringLiteral("s1"));
    // Loads the holder's section list, which the last check of this test reads to see the new
    // count.
    ASSERT_TRUE(send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {}));

    // Opens the edit buffer; the material and group events that follow change this buffer and not
    // the tables.
    ASSERT_TRUE(send<SettingWorkEditInitState>(
        SettingWorkEditInitEvent {newWork(QStringLiteral("set"), QStringLiteral("s1"))}));
    const auto kept = norm(m1, 1.0);
    const auto dropped = norm(m2, 2.0);
    send<SettingWorkEditInitState>(SettingWorkMaterialAddEvent {kept});
    send<SettingWorkEditInitState>(SettingWorkMaterialAddEvent {dropped});
    send<SettingWorkEditInitState>(SettingWorkGroupAddEvent {member(plain)});
    // Two unsaved norms: the edit reaches only its own, the delete removes only its own.
    kept->consumption = 5.0;
    send<SettingWorkEditInitState>(SettingWorkMaterialUpdateEvent {kept});
    const auto* buffer = send<SettingWorkEditInitState>(SettingWorkMaterialDeleteEvent {dropped});
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->materials.size(), 1);
    EXPECT_EQ(buffer->materials.front()->consumption, 5.0);
    // Set just so the check after the save can show that saving clears it.
    bloc->setChosenMeasurement(3);

    // The event carries a freshly built work without norms or members, so whatever reaches those
    // tables has come from the holder's buffer.
    const auto* saved
        = send<SettingWorkSaveState>(SettingWorkSaveEvent {newWork(QStringLiteral("set"), QStringLiteral("s1"))});
    ASSERT_TRUE(saved);
    EXPECT_FALSE(bloc->chosenMeasurement());
    const qint64 id = value(QStringLiteral("SELECT id FROM SettingWork WHERE title = 'set'")).toLongLong();
    EXPECT_EQ(value(QStringLiteral("SELECT uuid FROM SettingWork WHERE id = ?"), {n(id)}).toString(), saved->uuid);
    EXPECT_TRUE(isUuidV4(saved->uuid));
    // One row is expected: the norm for m1 with the edited 5.0 and not the original 1.0. The
    // dropped norm for m2 must leave no trace.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT settingMaterial || ':' || consumption || ':' || settingWork FROM SettingWorkMaterial")),
        QStringList {QStringLiteral("%1:5.0:%2").arg(m1).arg(id)});
    EXPECT_EQ(column(QStringLiteral("SELECT groupId || ':' || settingWork FROM SettingWorkGroup")),
        QStringList {QStringLiteral("%1:%2").arg(id).arg(plain)});
    // The plastering work and the new one make 2. The stored count and the holder's copy are
    // checked separately, as the save has to update both.
    EXPECT_EQ(value(QStringLiteral("SELECT count FROM SettingApplicability WHERE uuid = 's1'")).toLongLong(), 2);
    EXPECT_EQ(bloc->applicabilities().front().count, 2);
}

// A stored norm and member changed in an edit: saved, or abandoned for another work.
TEST_F(WorkBloc, PendingChangesReachOnlyTheSaveOfTheirEdit)
{
    for (const bool abandon : {true, false}) {
        SCOPED_TRACE(abandon ? "abandoned" : "saved");
        // Both passes use the same database and holder, so the rows of the first pass are removed
        // before the second one inserts ids 1 and 2 again.
        exec(QStringLiteral("DELETE FROM SettingWork"));
        exec(QStringLiteral("DELETE FROM SettingWorkMaterial"));
        exec(QStringLiteral("DELETE FROM SettingWorkGroup"));
        const qint64 m = addMaterial(QStringLiteral("glue"));
        const qint64 group = addWork(QStringLiteral("group"), QStringLiteral("s1"), 0, 1);
        const qint64 other = addWork(QStringLiteral("other"), QStringLiteral("s1"));
        // Fixed ids let the expected text below name the two norms.
        exec(QStringLiteral(
                 "INSERT INTO SettingWorkMaterial (id, settingWork, settingMaterial, consumption, unit) VALUES "
                 "(1, ?, ?, 1.0, 1.0), (2, ?, ?, 2.0, 1.0)"),
            {n(group), n(m), n(group), n(m)});
        exec(QStringLiteral("INSERT INTO SettingWorkGroup (id, groupId, settingWork) VALUES (1, ?, ?)"),
            {n(group), n(other)});

        const auto* buffer = send<SettingWorkEditInitState>(SettingWorkEditInitEvent {work(group)});
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer->materials.size(), 2);
        ASSERT_EQ(buffer->groups.size(), 1);
        // The edit uses the loaded norms themselves, copied out of the buffer state before further
        // events are sent.
        const auto first = buffer->materials[0];
        const auto second = buffer->materials[1];
        first->consumption = 7.0;
        send<SettingWorkEditInitState>(SettingWorkMaterialUpdateEvent {first});
        send<SettingWorkEditInitState>(SettingWorkMaterialDeleteEvent {second});
        // A member is removed by its position in the buffer, whereas a norm is removed by its
        // object.
        send<SettingWorkEditInitState>(SettingWorkGroupDeleteEvent {0});
        // Opening another work must drop the pending update and both deletions; otherwise the save
        // below would carry them into the tables.
        if (abandon)
            send<SettingWorkEditInitState>(SettingWorkEditInitEvent {work(other)});
        ASSERT_TRUE(send<SettingWorkSaveState>(SettingWorkSaveEvent {work(abandon ? other : group)}));

        // When abandoned, both norms keep 1.0 and 2.0 and the member row remains. When saved, norm
        // 1 has 7.0, norm 2 is gone and so is the member.
        EXPECT_EQ(column(QStringLiteral("SELECT id || ':' || consumption FROM SettingWorkMaterial ORDER BY id")),
            abandon ? QStringList({QStringLiteral("1:1.0"), QStringLiteral("2:2.0")})
                    : QStringList({QStringLiteral("1:7.0")}));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkGroup")).toLongLong(), abandon ? 1 : 0);
    }
}

TEST_F(WorkBloc, FailedWritesStoreNothingAndEndInAnError)
{
    // The count of 4 deliberately disagrees with the single work added below, so a recount would
    // show up as 1 and a wrongly counted save as 5.
    addSection(QStringLiteral("s1"), 1, QString(), 4);
    const qint64 kept = addWork(QStringLiteral("kept"), QStringLiteral("s1"));
    const qint64 m = addMaterial(QStringLiteral("glue"));
    // Loaded through a search, because the plain load recounts the sections and would replace the
    // 4.
    ASSERT_TRUE(
        send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {QStringLiteral("kept")}));
    // Lets the work row be written but refuses its norm, so the save can leave nothing behind only
    // if both belong to one transaction.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse_norm BEFORE INSERT ON SettingWorkMaterial BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    exec(QStringLiteral(
        "CREATE TRIGGER refuse_clear BEFORE DELETE ON SettingWorkGroup BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // SQLite runs a delete trigger per deleted row, so the table needs a row for the clear to be
    // refused.
    exec(QStringLiteral("INSERT INTO SettingWorkGroup (groupId, settingWork) VALUES (?, ?)"), {n(kept), n(kept)});

    send<SettingWorkEditInitState>(SettingWorkEditInitEvent {newWork(QStringLiteral("new"), QStringLiteral("s1"))});
    send<SettingWorkEditInitState>(SettingWorkMaterialAddEvent {norm(m, 1.0)});
    EXPECT_FALSE(
        sendOrError<SettingWorkSaveState>(SettingWorkSaveEvent {newWork(QStringLiteral("new"), QStringLiteral("s1"))}));
    // Read from the holder itself, to show that the operation ended in the error and did not move
    // on to another state.
    const auto* error = std::get_if<SettingWorkErrorState>(&bloc->state());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->operation, QStringLiteral("save"));
    EXPECT_EQ(column(QStringLiteral("SELECT title FROM SettingWork")), QStringList {QStringLiteral("kept")});
    EXPECT_EQ(bloc->applicabilities().front().count, 4); // a failed save counts nothing
    EXPECT_EQ(bloc->materials().size(), 1); // what was entered stays for another try

    // The refused deletion of member rows must also keep the works and the stored count, although
    // the clear covers them all.
    EXPECT_FALSE(sendOrError<SettingWorkApplicabilitiesInitState>(SettingWorkDeleteAllWorksEvent {}));
    EXPECT_EQ(std::get<SettingWorkErrorState>(bloc->state()).operation, QStringLiteral("clear"));
    EXPECT_EQ(column(QStringLiteral("SELECT title FROM SettingWork")), QStringList {QStringLiteral("kept")});
    EXPECT_EQ(value(QStringLiteral("SELECT count FROM SettingApplicability")).toLongLong(), 4);
}

TEST_F(WorkBloc, DeletingAWorkTakesItsNormsAndMembershipsAlong)
{
    addSection(QStringLiteral("s1"), 1, QString(), 0);
    const qint64 a = addWork(QStringLiteral("a"), QStringLiteral("s1"));
    const qint64 b = addWork(QStringLiteral("b"), QStringLiteral("s1"));
    const qint64 g1 = addWork(QStringLiteral("g1"), QStringLiteral("s1"), 0, 1);
    const qint64 g2 = addWork(QStringLiteral("g2"), QStringLiteral("s1"), 0, 1);
    // The counts match the member rows inserted next: g1 holds a twice and b once, which makes 3,
    // and g2 holds a once.
    exec(QStringLiteral("UPDATE SettingWork SET worksCount = 3 WHERE id = ?"), {n(g1)});
    exec(QStringLiteral("UPDATE SettingWork SET worksCount = 1 WHERE id = ?"), {n(g2)});
    exec(QStringLiteral("INSERT INTO SettingWorkGroup (groupId, settingWork) VALUES (?, ?), (?, ?), (?, ?), (?, ?)"),
        {n(g1), n(a), n(g1), n(a), n(g1), n(b), n(g2), n(a)});
    const qint64 m = addMaterial(QStringLiteral("glue"));
    exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial) VALUES (?, ?), (?, ?)"),
        {n(a), n(m), n(b), n(m)});
    // Recounts the section from the stored 0 to its 4 works; the deletion below then has to bring
    // the holder's copy down to 3.
    ASSERT_TRUE(send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {}));
    SettingApplicabilityEntity section = bloc->applicabilities().front();
    // Static, because a message handler is a plain function pointer and the lambda passed for it
    // cannot capture. Cleared in case the test is repeated in one process.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    // The result is kept and the previous handler restored before anything is asserted; a failed
    // ASSERT returns at once and would leave the handler installed.
    const bool loaded = send<SettingWorkInitState>(SettingWorkInitEvent {section, 0, QString()}) != nullptr;
    qInstallMessageHandler(previous);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("[SettingWorkBloc] SettingWorkInitEvent: applicability=s1, type=0, query=\"\", loaded=4")))
        << lines.join(QLatin1Char('\n')).toStdString();

    // The holder answers with the list of the section opened above, now b, g1 and g2.
    const auto* list = send<SettingWorkInitState>(SettingWorkDeleteEvent {work(a)});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->works.size(), 3);
    EXPECT_EQ(column(QStringLiteral("SELECT settingWork FROM SettingWorkMaterial")), QStringList {QString::number(b)});
    EXPECT_EQ(column(QStringLiteral("SELECT groupId || ':' || settingWork FROM SettingWorkGroup")),
        QStringList {QStringLiteral("%1:%2").arg(g1).arg(b)});
    // g1 loses both rows of a and goes from 3 to 1; g2 goes from 1 to 0. Both end at version 2, so
    // the version rises once per group and not once per removed row.
    EXPECT_EQ(
        column(QStringLiteral("SELECT id || ':' || worksCount || ':' || isEdited || ':' || version FROM SettingWork "
                              "WHERE isGroup = 1 ORDER BY id")),
        QStringList({QStringLiteral("%1:1:1:2").arg(g1), QStringLiteral("%1:0:1:2").arg(g2)}));
    EXPECT_EQ(bloc->applicabilities().front().count, 3);

    // A group goes with its member rows; the members stay.
    send<SettingWorkInitState>(SettingWorkDeleteEvent {work(g1)});
    // The row linking g1 to b was the last one left, as g2 lost its member with a.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkGroup")).toLongLong(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT title FROM SettingWork ORDER BY id")),
        QStringList({QStringLiteral("b"), QStringLiteral("g2")}));
}

TEST_F(WorkBloc, SectionsLoadSearchOrderAndClear)
{
    // The stored 9s are wrong on purpose, so that the recount shows, and the sorts put b before a.
    addSection(QStringLiteral("a"), 2, QStringLiteral("Tiles"), 9);
    addSection(QStringLiteral("b"), 1, QStringLiteral("Walls"), 9);
    addSection(QStringLiteral("c"), 3, QStringLiteral("Floor"), 9);
    addWork(QStringLiteral("Кровля"), QStringLiteral("a"));
    addWork(QStringLiteral("окраска"), QStringLiteral("b"));
    addMaterial(QStringLiteral("glue"));

    const auto* all = send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {});
    ASSERT_TRUE(all);
    // Uuid and count are joined, so "b1" is section b with one work. The order follows sort 1, 2,
    // 3.
    QStringList shown;
    for (const auto& s : all->applicabilities)
        shown << s.uuid.value_or(QString()) + QString::number(s.count.value_or(-1));
    EXPECT_EQ(shown, QStringList({QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("c0")}));

    // A single space is a search, not a recount.
    exec(QStringLiteral("UPDATE SettingApplicability SET count = 9"));
    const auto* spaced
        = send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {QStringLiteral(" ")});
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->applicabilities.size(), 0);
    // Sections are found by the titles of their works, and the text may stand inside a word, as
    // "кр" does in "окраска".
    const auto* found
        = send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {QStringLiteral("кр")});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->applicabilities.size(), 1);
    EXPECT_EQ(found->applicabilities.front().uuid, QStringLiteral("b")); // "Кровля": SQLite folds Latin letters only

    // The filtered list reordered: only its sections get 0..k-1.
    QList<SettingApplicabilityEntity> order = found->applicabilities;
    const std::size_t from = recorder->states.size();
    bloc->add(SaveApplicabilitiesOrderEvent {order});
    ASSERT_TRUE(recorder->waitFor<ApplicabilitiesOrderSavedState>(from));
    EXPECT_EQ(column(QStringLiteral("SELECT uuid || sort FROM SettingApplicability ORDER BY uuid")),
        QStringList({QStringLiteral("a2"), QStringLiteral("b0"), QStringLiteral("c3")}));

    // Replaces the filtered list with the full one and recounts the 9s to 1, 1 and 0, so the clear
    // starts from true counts.
    send<SettingWorkApplicabilitiesInitState>(SettingWorkApplicabilitiesInitEvent {});
    // Clearing is answered with the section list, in which the holder's copies must be zero like
    // the stored counts.
    const auto* cleared = send<SettingWorkApplicabilitiesInitState>(SettingWorkDeleteAllWorksEvent {});
    ASSERT_TRUE(cleared);
    for (const auto& s : cleared->applicabilities)
        EXPECT_EQ(s.count, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWork")).toLongLong(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT sum(count) FROM SettingApplicability")).toLongLong(), 0);
    // Materials are not part of the clear: the one added at the start is still there.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingMaterial")).toLongLong(), 1);
}

} // namespace
