// Acts, invoices and reworks: entities, wire records and their tables.

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/repository/account_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"
#include "domain/entities/http_entities/sync_account_entity.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_report_entity.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Each test gets its own database with three repositories over it, so rows planted with plain SQL
// and rows written through a repository meet in the same tables. Ids can therefore be fixed
// numbers that start at 1 in every test.
class DocumentTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        reports = std::make_unique<ReportRepository>(*provider);
        accounts = std::make_unique<AccountRepository>(*provider);
        reworks = std::make_unique<ReworkRepository>(*provider);
    }

    // Binds args to the statement's question marks in order. It goes straight to the provider, so
    // a test can store values that no repository call would write, such as a NULL number.
    void sql(const QString& statement, const QVariantList& args = {})
    {
        TestDatabase::exec(*provider, statement, args);
    }
    SqlRows rows(const QString& statement, const QVariantList& args = {})
    {
        return TestDatabase::query(*provider, statement, args);
    }

    // Declared before the repositories because members are destroyed in reverse order: the
    // repositories, built on a reference to this provider, go first.
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<ReportRepository> reports;
    std::unique_ptr<AccountRepository> accounts;
    std::unique_ptr<ReworkRepository> reworks;
};

// What each document delete releases, and where its rows are.
struct DeleteCase {
    const char* name;
    const char* table; // the document's table
    const char* linesSql; // the lines' links, one row per line, in id order
    // A callable rather than a task, because the loop starts the same delete twice: once while it
    // is refused and once when it can succeed.
    std::function<QCoro::Task<qint64>()> remove;
    // Both texts use the form that the lines lambda below builds: the first column of every row,
    // joined by commas.
    QString linkedBefore;
    QString releasedAfter;
};

// The cases share one database and run in the listed order. The executor act starts from what the
// client act left behind, so its linkedBefore equals the client act's releasedAfter, and moving a
// case breaks the next one.
TEST_F(DocumentTablesTest, ADeleteReleasesItsLinesAndTheRowTogetherOrNotAtAll)
{
    sql(QStringLiteral("INSERT INTO Report (id, uuid, number, isExec) VALUES (1, 'act', 1, 0), (2, 'exec', 1, 1)"));
    // w1 belongs to both acts, w2 only to the client act and w3 only to the executor act. Each
    // delete can then be seen to clear its own pair of columns and leave the other pair alone.
    sql(QStringLiteral("INSERT INTO Work (id, uuid, report, reportUUID, reportExec, reportUUIDExec) VALUES "
                       "(1, 'w1', 1, 'act', 2, 'exec'), (2, 'w2', 1, 'act', 0, ''), (3, 'w3', 0, '', 2, 'exec')"));
    sql(QStringLiteral("INSERT INTO Account (id, uuid, number) VALUES (1, 'inv', 1)"));
    sql(QStringLiteral(
        "INSERT INTO Material (id, uuid, account, accountUUID) VALUES (1, 'm1', 1, 'inv'), (2, 'm2', 0, '')"));
    sql(QStringLiteral("INSERT INTO Rework (id, uuid, number) VALUES (1, 'rw', 1)"));
    // A rework's links are rows of their own, so releasing them means removing them. That is why
    // this case ends with an empty text while the others end with zeros.
    sql(QStringLiteral("INSERT INTO ReworkWork (reworkUUID, workUUID) VALUES ('rw', 'w1'), ('rw', 'w2')"));

    // Tracing w1 through the first two cases: "1:act:2:exec" becomes "0::2:exec" once the client
    // act is gone, then "0::0:" after the executor act. A released line holds 0 and an empty text,
    // not NULL, since concatenating a NULL in SQL would turn the whole text into NULL.
    const std::vector<DeleteCase> cases = {
        {"client act", "Report",
            "SELECT report || ':' || reportUUID || ':' || reportExec || ':' || reportUUIDExec FROM Work ORDER BY id",
            [this] { return reports->deleteReportByUUID(QStringLiteral("act")); }, "1:act:2:exec,1:act:0:,0::2:exec",
            "0::2:exec,0::0:,0::2:exec"},
        {"executor act", "Report",
            "SELECT report || ':' || reportUUID || ':' || reportExec || ':' || reportUUIDExec FROM Work ORDER BY id",
            [this] { return reports->deleteReportExecByUUID(QStringLiteral("exec")); }, "0::2:exec,0::0:,0::2:exec",
            "0::0:,0::0:,0::0:"},
        {"invoice", "Account", "SELECT account || ':' || accountUUID FROM Material ORDER BY id",
            [this] { return accounts->deleteAccountByUUID(QStringLiteral("inv")); }, "1:inv,0:", "0:,0:"},
        {"rework", "Rework", "SELECT reworkUUID || ':' || workUUID FROM ReworkWork ORDER BY id",
            [this] { return reworks->deleteRework(QStringLiteral("rw")); }, "rw:w1,rw:w2", ""},
    };
    // Reads only the first column, so each linesSql has to fold its links into one expression. No
    // rows give an empty text, which the rework case relies on.
    auto lines = [&](const char* statement) {
        QStringList values;
        for (const SqlRow& row : rows(QString::fromLatin1(statement)))
            values << row.values().front().second.toString();
        return values.join(QLatin1Char(','));
    };
    // COUNT(*) returns one row even for an empty table, so front() has something to read. The
    // table name is joined into the text because SQL cannot bind an identifier as a parameter.
    auto count = [&](const char* table) {
        return rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .front()
            .values()
            .front()
            .second.toInt();
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because both acts live in Report: the client act takes it
        // from 2 to 1 and the executor act from 1 to 0.
        const int documents = count(c.table);
        // The row delete fails: the lines keep their links and the document stays.
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(QLatin1String(c.table)));
        // ABORT undoes only the statement that hit the trigger. Links cleared by an earlier
        // statement come back only if the delete runs in one transaction that is rolled back as a
        // whole, which the next two checks establish.
        EXPECT_THROW(await(c.remove()), DbError);
        EXPECT_EQ(lines(c.linesSql), c.linkedBefore);
        EXPECT_EQ(count(c.table), documents);

        // Dropped before the retry so the delete can succeed, and before the next case, which
        // creates a trigger of the same name.
        sql(QStringLiteral("DROP TRIGGER refuse"));
        // The result counts documents, not lines: the client act releases two works here and still
        // returns 1.
        EXPECT_EQ(await(c.remove()), 1);
        EXPECT_EQ(lines(c.linesSql), c.releasedAfter);
        EXPECT_EQ(count(c.table), documents - 1);
    }
    // Lines are released, never deleted.
    EXPECT_EQ(count("Work"), 3);
    // m2 was never linked to the invoice, so it shows that a line outside the document survives as
    // well.
    EXPECT_EQ(count("Material"), 2);
}

TEST_F(DocumentTablesTest, AWorkIsInAReworkOnceAndASecondAddLeavesTheStoredRow)
{
    // Held in an optional so that the pinned time can be replaced halfway through the test.
    // emplace destroys the old pin before it builds the new one, so two pins never exist together.
    std::optional<PinnedClock> clock(std::in_place, 1710000000000000);
    EXPECT_GT(await(reworks->addWorkToRework(QStringLiteral("rw1"), QStringLiteral("w1"))), 0);
    // A later time for the second add, so the stored dateCreate tells which of the two calls wrote
    // the row.
    clock.emplace(1720000000000000);
    // Caught by hand instead of with EXPECT_THROW, because the kind of error matters too: it has
    // to be a constraint violation and not just any database failure.
    try {
        await(reworks->addWorkToRework(QStringLiteral("rw1"), QStringLiteral("w1")));
        ADD_FAILURE() << "the same pair was added twice";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConstraint()) << e.what();
    }
    const SqlRows stored = rows(QStringLiteral("SELECT dateCreate FROM ReworkWork WHERE reworkUUID = 'rw1'"));
    // An assertion that stops the test, since front() below needs a row. One row also rules out a
    // second copy of the pair.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(
        stored.front().values().front().second.toString(), dateTimeToText(DateTimeValue {1710000000000000, false}));

    // Uniqueness covers the pair, not the work alone, so w1 may also join another rework.
    EXPECT_GT(await(reworks->addWorkToRework(QStringLiteral("rw2"), QStringLiteral("w1"))), 0);
    // Removing a pair that is not stored is no error; it reports zero removed rows.
    EXPECT_EQ(await(reworks->removeWorkFromRework(QStringLiteral("rw2"), QStringLiteral("w9"))), 0);
    EXPECT_EQ(await(reworks->removeWorkFromRework(QStringLiteral("rw2"), QStringLiteral("w1"))), 1);
}

TEST_F(DocumentTablesTest, RowsReadWithTheirDefaultsInTheEnginesOrder)
{
    // The acts below are stored without a dateCreate and the read supplies the current time, so
    // the clock must stand still for the comparison to be exact.
    const PinnedClock clock;
    EXPECT_TRUE(await(reports->getListByProjectUUID(QStringLiteral("p"))).isEmpty());
    // Row 5 goes in before row 3, so insertion order and id order differ and the check on the
    // first act can tell them apart.
    sql(QStringLiteral(
        "INSERT INTO Report (id, number, projectUUID, dateUpdate, status) VALUES (5, 2, 'p', 1700000000000, NULL)"));
    sql(QStringLiteral("INSERT INTO Report (id, number, projectUUID, uuid) VALUES (3, 1, 'p', 'ab-cd')"));

    const QList<ReportEntity> acts = await(reports->getListByProjectUUID(QStringLiteral("p")));
    ASSERT_EQ(acts.size(), 2);
    const ReportEntity& first = acts.front();
    EXPECT_EQ(first.id, 3); // the engine's order: by row id here, no ORDER BY
    // A bare number in dateUpdate is read as milliseconds. A rework's dateCreate gets no such
    // leniency, as the next test shows.
    EXPECT_EQ(acts[1].dateUpdate, DateTimeValue::fromMillis(1700000000000));
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.isExec, 0);
    EXPECT_EQ(first.workCount, 0);
    EXPECT_EQ(first.workSum, 0.0);
    EXPECT_EQ(first.dateCreate, clock.now());
    EXPECT_EQ(acts[1].uuid, QString());

    // The lookup ignores letter case. The next line shows that it does not treat % as a wildcard,
    // since 'ab%' used as a pattern would match the stored 'ab-cd'.
    EXPECT_EQ(await(reports->getByUUID(QStringLiteral("AB-CD")))->id, 3);
    EXPECT_FALSE(await(reports->getByUUID(QStringLiteral("ab%"))).has_value());
    // An entity without an id matches no row, so the update changes nothing and returns 0 instead
    // of failing.
    EXPECT_EQ(await(reports->updateReport(ReportEntity({.number = 4}))), 0);
}

TEST_F(DocumentTablesTest, ANullNumberOrANumericCreationDateFailsTheRead)
{
    // One unreadable row fails the whole list; it is neither skipped nor given a default number.
    sql(QStringLiteral("INSERT INTO Account (id, number, projectUUID) VALUES (1, NULL, 'p')"));
    EXPECT_THROW(await(accounts->getListByProjectUUID(QStringLiteral("p"))), RecordReadError);
    sql(QStringLiteral("INSERT INTO Rework (id, number, projectUUID, dateCreate) VALUES (1, 1, 'p', 1700000000000)"));
    EXPECT_THROW(await(reworks->getReworkById(1)), RecordReadError);
}

TEST_F(DocumentTablesTest, DocumentsRoundTripThroughTheirRepositories)
{
    // The uuid starts out empty and save fills it, so the comparison after the read checks a
    // generated value.
    ReworkEntity rework(
        {.projectUUID = QStringLiteral("p"), .number = 2, .uuid = QString(), .deadline = QStringLiteral("10")});
    rework.save();
    rework.id = await(reworks->createRework(rework));
    const std::optional<ReworkEntity> stored = await(reworks->getReworkById(*rework.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uuid, rework.uuid);
    EXPECT_EQ(stored->deadline, QStringLiteral("10"));
    EXPECT_EQ(stored->number, 2);

    AccountEntity invoice({.projectUUID = QStringLiteral("p"),
        .dateCreate = DateTimeValue {1700000000123456, false},
        .materialCount = 2,
        .materialSum = 10.5,
        .number = 3,
        .uuid = QStringLiteral("inv"),
        .dateUpdate = DateTimeValue {1700000000000000, true}});
    invoice.id = await(accounts->insertAccount(invoice));
    // Compares whole entities, so the odd microseconds of one date and the UTC flag of the other
    // must both survive storage.
    EXPECT_EQ(await(accounts->getByUUID(QStringLiteral("INV"))), invoice);
    invoice.materialSum = 11.0;
    EXPECT_EQ(await(accounts->updateAccount(invoice)), 1);
    EXPECT_EQ(await(accounts->getAccountById(*invoice.id))->materialSum, 11.0);
}

TEST(DocumentEntities, SaveFillsAMissingUuidAndRefreshesOnlyTheUpdateTime)
{
    const PinnedClock clock;
    // An absent uuid and an empty one both count as missing, and save replaces either with a
    // generated one.
    for (const std::optional<QString>& uuid : {std::optional<QString>(), std::optional<QString>(QString())}) {
        ReportEntity act({.number = 1, .status = 3, .uuid = uuid});
        act.save();
        EXPECT_TRUE(isUuidV4(act.uuid));
        EXPECT_EQ(act.dateUpdate, clock.now());
        EXPECT_EQ(act.status, 3);
    }
    ReportEntity kept({.number = 1, .uuid = QStringLiteral("keep")});
    kept.save();
    EXPECT_EQ(kept.uuid, QStringLiteral("keep"));

    ReworkEntity rework({.uuid = QString()});
    rework.save();
    EXPECT_TRUE(isUuidV4(rework.uuid));
    // save fills no creation time for a rework, so a date that was absent stays absent.
    EXPECT_FALSE(rework.dateCreate.has_value());
}

TEST(DocumentEntities, ServerCopiesKeepTheLocalProjectAndDefaultTheStatus)
{
    // workCount is 2.9 to show that a count is cut to a whole number, giving 2. The status is left
    // out to show that a missing one stays absent on the wire record.
    const SyncReportEntity wire = SyncReportEntity::fromJson(SyncJson::Json::parse(
        R"({"projectUUID":"other","dateCreate":"2024-03-05T14:07:09.120","workCount":2.9,"workSum":10,"number":4,)"
        R"("isExec":1,"uuid":"a1","dateUpdate":"2024-03-06T10:00:00.000Z"})"));
    EXPECT_EQ(wire.workCount, 2);
    EXPECT_FALSE(wire.status.has_value());

    ReportEntity act({.id = 9, .projectUUID = QStringLiteral("mine"), .number = 1, .status = 5});
    // The wire has no status, and the update writes 0 over the local 5 instead of keeping it. The
    // id and the project are the values that stay local.
    act.updateFromSync(wire);
    EXPECT_EQ(act.id, 9);
    EXPECT_EQ(act.projectUUID, QStringLiteral("mine"));
    EXPECT_EQ(act.status, 0);
    EXPECT_EQ(act.number, 4);
    EXPECT_EQ(act.dateUpdate, parseDateTimeText(QStringLiteral("2024-03-06T10:00:00.000Z")));

    // With no local act to keep a project from, a new one takes the project named by the server.
    // Its id stays absent.
    const ReportEntity created = ReportEntity::createFromSync(wire);
    EXPECT_FALSE(created.id.has_value());
    EXPECT_EQ(created.projectUUID, QStringLiteral("other"));
    EXPECT_EQ(created.deMap(created).isExec, 1);

    const SyncAccountEntity invoiceWire = SyncAccountEntity::fromJson(
        SyncJson::Json::parse(R"({"uuid":"i1","projectUUID":"p","number":2,"materialSum":3.5,"dateCreate":null})"));
    const AccountEntity invoice = AccountEntity::createFromSync(invoiceWire);
    EXPECT_FALSE(invoice.id.has_value());
    EXPECT_EQ(invoice.number, 2);
    EXPECT_FALSE(invoice.dateCreate.has_value());

    // A bad date fails after the values before it were copied.
    SyncAccountEntity badDate = invoiceWire;
    badDate.materialCount = 7;
    badDate.dateUpdate = QStringLiteral("yesterday");
    AccountEntity local({.id = 1, .number = 1});
    // The update is not all or nothing: number has gone from 1 to 2 and materialCount is 7 by the
    // time the date is rejected. A caller that catches the error holds a half-updated invoice.
    EXPECT_ANY_THROW(local.updateFromSync(badDate));
    EXPECT_EQ(local.number, 2);
    EXPECT_EQ(local.materialCount, 7);
    EXPECT_ANY_THROW(AccountEntity::createFromSync(badDate));

    // The wire's number is required.
    EXPECT_THROW(SyncAccountEntity::fromJson(SyncJson::Json::parse(R"({"uuid":"i1"})")), SyncReadError);
    // A number where a text belongs is refused, not converted.
    EXPECT_THROW(
        SyncReportEntity::fromJson(SyncJson::Json::parse(R"({"number":1,"uuid":2,"projectUUID":"p"})")), SyncReadError);
}

} // namespace
