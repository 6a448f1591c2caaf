// Incomes and expenses: the kinds, the entities and their tables.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/dao/synced_marks.h"
#include "data/repository/expense_repository.h"
#include "data/repository/income_repository.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Pins the text of one value from each kind, and the group that every listed category and source
// falls into when none is chosen.
TEST(FinanceKinds, TextsAndDefaultGroups)
{
    using namespace FinanceTypes;
    // The text is the type's name, a dot and the value's name, so renaming either one in the code
    // must not change what is produced here.
    EXPECT_EQ(toText(PaymentMethod::cash), QStringLiteral("PaymentMethod.cash"));
    EXPECT_EQ(toText(ExpenseCategory::executorAct), QStringLiteral("ExpenseCategory.executorAct"));
    EXPECT_EQ(toText(IncomeSourceType::materialsSale), QStringLiteral("IncomeSourceType.materialsSale"));
    EXPECT_EQ(toText(IncomeStatus::partial), QStringLiteral("IncomeStatus.partial"));
    EXPECT_EQ(toText(FinanceGroup::other), QStringLiteral("FinanceGroup.other"));

    // The groups do not follow from the names: delivery counts as materials while transport counts
    // as works. A changed mapping would move entries that have no group of their own from one
    // group to another.
    const std::vector<std::pair<ExpenseCategory, FinanceGroup>> categories = {
        {ExpenseCategory::materials, FinanceGroup::materials},
        {ExpenseCategory::masters, FinanceGroup::works},
        {ExpenseCategory::delivery, FinanceGroup::materials},
        {ExpenseCategory::toolRent, FinanceGroup::works},
        {ExpenseCategory::garbage, FinanceGroup::other},
        {ExpenseCategory::transport, FinanceGroup::works},
        {ExpenseCategory::purchases, FinanceGroup::materials},
        {ExpenseCategory::other, FinanceGroup::other},
        {ExpenseCategory::executorAct, FinanceGroup::works},
    };
    // The category's text is added to the message because a failed comparison inside a loop would
    // not otherwise say which entry was wrong.
    for (const auto& [category, group] : categories)
        EXPECT_EQ(defaultGroup(category), group) << toText(category).toStdString();
    const std::vector<std::pair<IncomeSourceType, FinanceGroup>> sources = {
        {IncomeSourceType::estimate, FinanceGroup::works},
        {IncomeSourceType::prepayment, FinanceGroup::works},
        {IncomeSourceType::interim, FinanceGroup::works},
        {IncomeSourceType::finalPayment, FinanceGroup::works},
        {IncomeSourceType::extraWork, FinanceGroup::works},
        {IncomeSourceType::materialsSale, FinanceGroup::materials},
        {IncomeSourceType::other, FinanceGroup::other},
    };
    for (const auto& [source, group] : sources)
        EXPECT_EQ(defaultGroup(source), group) << toText(source).toStdString();
}

TEST(FinanceEntities, BlankEntriesSaveAndTheirRecords)
{
    // A blank entry is dated with the current time and save stamps it again, so the clock is
    // pinned to make both comparable.
    const PinnedClock clock;
    // An empty project is kept as an empty text and does not turn into an absent value.
    const IncomeEntity income = IncomeEntity::empty(QString());
    EXPECT_EQ(income.projectUUID, QString());
    // A blank entry starts as unspecified, while a stored record with no payment method reads as
    // cash. The two defaults are separate and must not be merged.
    EXPECT_EQ(income.paymentMethod, PaymentMethod::unspecified);
    EXPECT_EQ(income.groupType, FinanceGroup::works);
    EXPECT_EQ(income.isEdited, 1);
    EXPECT_EQ(income.date, clock.now());
    // A blank entry has no uuid yet; it gets one when it is saved or inserted.
    EXPECT_FALSE(income.uuid.has_value());
    const ExpenseEntity expense = ExpenseEntity::empty(QStringLiteral("p"));
    EXPECT_TRUE(expense.paid);
    EXPECT_EQ(expense.groupType, FinanceGroup::materials);
    EXPECT_EQ(expense.isEdited, 1);
    // The constructor's defaults differ from the blank entries'.
    const ExpenseEntity constructed(
        std::nullopt, std::nullopt, std::nullopt, ExpenseCategory::other, FinanceGroup::other);
    EXPECT_FALSE(constructed.paid);
    EXPECT_EQ(constructed.isEdited, 0);

    // Built with isEdited at 0 and an empty uuid, so the checks after save show that both were
    // changed by it.
    IncomeEntity edited(1, QString(), QStringLiteral("p"), IncomeSourceType::interim, FinanceGroup::works);
    edited.status = IncomeStatus::partial;
    edited.save();
    EXPECT_TRUE(isUuidV4(edited.uuid));
    EXPECT_EQ(edited.dateCreate, clock.now());
    EXPECT_EQ(edited.isEdited, 1);
    // The record stores the position of the value in its enumeration, and partial is 2. Reordering
    // the values would change the meaning of rows already stored.
    EXPECT_EQ(edited.deMap(edited).status, 2);

    ExpenseEntity kept(1, QStringLiteral("u"), QStringLiteral("p"), ExpenseCategory::executorAct, FinanceGroup::works);
    // Set before save to show that only a missing creation time is filled: 5 stays, while
    // dateUpdate moves to the pinned time.
    kept.dateCreate = DateTimeValue {5, false};
    kept.paid = true;
    kept.save();
    EXPECT_EQ(kept.uuid, QStringLiteral("u"));
    EXPECT_EQ(kept.dateCreate, (DateTimeValue {5, false}));
    EXPECT_EQ(kept.dateUpdate, clock.now());
    const ExpenseFields record = kept.deMap(kept);
    // executorAct has position 8, after other, so other is not the last category.
    EXPECT_EQ(record.category, 8);
    // The flag is stored as a number, 1 for true and 0 for false, and the change two lines below
    // checks the other direction.
    EXPECT_EQ(record.paid, 1);
    kept.paid = false;
    EXPECT_EQ(kept.deMap(kept).paid, 0);
}

TEST(FinanceMappers, NullAndOutOfRangeIndexesTakeTheirFallbacks)
{
    // Pairs a raw record with the values it should be read as. A field left out of the record
    // stands for a NULL column.
    struct IncomeCase {
        IncomeFields record;
        IncomeSourceType source;
        FinanceGroup group;
        PaymentMethod method;
        IncomeStatus status;
    };
    // A missing group and a bad one are handled differently. With no groupType, source 5 takes the
    // default group of materialsSale. A valid groupType of 1 is kept even though source 9 is out
    // of range and falls back to other. Payment methods 7 and -1 both become cash, and status 4
    // becomes expected, being one past paid at 3.
    const std::vector<IncomeCase> incomes = {
        {{}, IncomeSourceType::other, FinanceGroup::other, PaymentMethod::cash, IncomeStatus::expected},
        {{.sourceType = 5, .paymentMethod = 7}, IncomeSourceType::materialsSale, FinanceGroup::materials,
            PaymentMethod::cash, IncomeStatus::expected},
        {{.sourceType = 9, .groupType = 1, .paymentMethod = -1, .status = 4}, IncomeSourceType::other,
            FinanceGroup::materials, PaymentMethod::cash, IncomeStatus::expected},
        {{.sourceType = 1, .groupType = 3, .paymentMethod = 4, .status = 3}, IncomeSourceType::prepayment,
            FinanceGroup::other, PaymentMethod::unspecified, IncomeStatus::paid},
    };
    const IncomeMapper incomeMapper;
    for (const IncomeCase& c : incomes) {
        const IncomeEntity e = incomeMapper.mapOne(c.record);
        EXPECT_EQ(e.sourceType, c.source);
        EXPECT_EQ(e.groupType, c.group);
        EXPECT_EQ(e.paymentMethod, c.method);
        EXPECT_EQ(e.status, c.status);
        // No case sets a sum or an edited flag, so this also covers their defaults: NULL reads as
        // zero for both.
        EXPECT_EQ(e.sum, 0.0);
        EXPECT_EQ(e.isEdited, 0);
    }

    struct ExpenseCase {
        ExpenseFields record;
        ExpenseCategory category;
        FinanceGroup group;
        bool paid;
        PaymentMethod method;
    };
    // In the last case groupType -1 gives other, although executorAct defaults to works: the
    // category's default applies only when the group is absent. In the second case paid is 2 and
    // still reads as true, so the flag is not tested for being exactly 1.
    const std::vector<ExpenseCase> expenses = {
        {{}, ExpenseCategory::other, FinanceGroup::other, false, PaymentMethod::cash},
        {{.category = 2, .paid = 2}, ExpenseCategory::delivery, FinanceGroup::materials, true, PaymentMethod::cash},
        {{.category = 12, .groupType = 0, .paid = 0, .paymentMethod = 5}, ExpenseCategory::other, FinanceGroup::works,
            false, PaymentMethod::cash},
        {{.category = 8, .groupType = -1, .paid = 1, .paymentMethod = 2}, ExpenseCategory::executorAct,
            FinanceGroup::other, true, PaymentMethod::card},
    };
    const ExpenseMapper expenseMapper;
    for (const ExpenseCase& c : expenses) {
        const ExpenseEntity e = expenseMapper.mapOne(c.record);
        EXPECT_EQ(e.category, c.category);
        EXPECT_EQ(e.groupType, c.group);
        EXPECT_EQ(e.paid, c.paid);
        EXPECT_EQ(e.paymentMethod, c.method);
    }
    // map passes an absent record through as an absent entity, whereas mapOne needs a record to
    // work on.
    EXPECT_FALSE(expenseMapper.map(std::nullopt).has_value());
}

// Gives each test a new database with the income and expense repositories over it. The provider is
// declared first so that it outlives both of them.
class FinanceTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        incomes = std::make_unique<IncomeRepository>(*provider);
        expenses = std::make_unique<ExpenseRepository>(*provider);
    }
    void sql(const QString& statement, const QVariantList& args = {})
    {
        TestDatabase::exec(*provider, statement, args);
    }
    // Returns the first column of the first row and does not check that there is one, so it suits
    // only queries sure to find a row, such as a count or a lookup by an id just inserted.
    QVariant value(const QString& statement, const QVariantList& args = {})
    {
        return TestDatabase::query(*provider, statement, args).front().values().front().second;
    }

    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<IncomeRepository> incomes;
    std::unique_ptr<ExpenseRepository> expenses;
};

TEST_F(FinanceTablesTest, LocalWritesStampTheEntrySyncWritesStoreItUnedited)
{
    const PinnedClock clock;
    IncomeEntity local(
        std::nullopt, std::nullopt, QStringLiteral("p"), IncomeSourceType::estimate, FinanceGroup::works);
    // insert stamps the entity it is given as well as the row: local had no uuid before the call
    // and has one after it.
    local.id = await(incomes->insert(local));
    EXPECT_TRUE(isUuidV4(local.uuid));
    EXPECT_EQ(value(QStringLiteral("SELECT isEdited FROM Income WHERE id = ?"), {*local.id}), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT dateCreate FROM Income WHERE id = ?"), {*local.id}), dateTimeToText(clock.now()));

    IncomeEntity fromServer(
        std::nullopt, std::nullopt, QStringLiteral("p"), IncomeSourceType::estimate, FinanceGroup::works);
    // Set to 1 on purpose, so the stored 0 proves that the sync insert clears the flag and does
    // not merely copy it.
    fromServer.isEdited = 1;
    fromServer.id = await(incomes->insertFromSync(fromServer));
    EXPECT_EQ(value(QStringLiteral("SELECT isEdited FROM Income WHERE id = ?"), {*fromServer.id}), 0);
    // A sync insert makes up no uuid; one that is absent is stored as NULL.
    EXPECT_TRUE(value(QStringLiteral("SELECT uuid FROM Income WHERE id = ?"), {*fromServer.id}).isNull());

    ExpenseEntity expense = ExpenseEntity::empty(QStringLiteral("p"));
    // Cleared so that the 1 found after the update can only have come from the update itself.
    expense.isEdited = 0;
    expense.id = await(expenses->insertFromSync(expense));
    expense.sum = 12.5;
    EXPECT_EQ(await(expenses->update(expense)), 1);
    const std::optional<ExpenseEntity> stored = await(expenses->getById(*expense.id));
    ASSERT_TRUE(stored);
    // The whole entity matches the stored row, so update also wrote its stamps back into expense.
    // The uuid used for the delete below was filled in that way, as the entity started without
    // one.
    EXPECT_EQ(*stored, expense);
    EXPECT_EQ(stored->isEdited, 1);
    EXPECT_EQ(await(expenses->deleteByUUID(QStringLiteral("nobody"))), 0);
    EXPECT_EQ(await(expenses->deleteByUUID(*expense.uuid)), 1);
}

TEST_F(FinanceTablesTest, ListsComeNewestFirstWithUndatedEntriesLast)
{
    // The dates rise with the ids, so plain id order would give 1, 2, 3. Row 4 has the newest date
    // of all but belongs to another project, and would come first if the filter were lost.
    sql(QStringLiteral(
        "INSERT INTO Income (id, projectUUID, date) VALUES (1, 'p', NULL), (2, 'p', '2024-03-01T10:00:00.000'), "
        "(3, 'p', '2024-05-01T10:00:00.000'), (4, 'q', '2024-06-01T10:00:00.000')"));
    QList<qint64> ids;
    // An absent id would show up as -1 in the list and fail the comparison, instead of being
    // dereferenced.
    for (const IncomeEntity& e : await(incomes->getListByProjectUUID(QStringLiteral("p"))))
        ids << e.id.value_or(-1);
    EXPECT_EQ(ids, (QList<qint64> {3, 2, 1}));
    EXPECT_TRUE(await(expenses->getListByProjectUUID(QStringLiteral("p"))).isEmpty());
}

TEST_F(FinanceTablesTest, MarkSyncedClearsOnlyEntriesNotChangedSinceTheUploadBegan)
{
    const DateTimeValue start {1710000000000000, false};
    // One microsecond after the start. The dates are compared as text in SQL, so the text has to
    // keep that last digit, or the later change would count as uploaded.
    const DateTimeValue later {start.microsSinceEpoch + 1, false};
    sql(QStringLiteral("INSERT INTO Expense (uuid, dateUpdate, isEdited) VALUES ('same', ?, 1), ('later', ?, 1), "
                       "('never', NULL, 1), ('unlisted', NULL, 1)"),
        {dateTimeToText(start), dateTimeToText(later)});
    // Two rows are cleared: 'same', because a change at the very start still counts as uploaded,
    // and 'never', which has no update time. 'later' is held back and 'gone' has no row, so
    // neither adds to the result.
    EXPECT_EQ(
        await(expenses->dao().markSyncedByUUIDs(
            {QStringLiteral("same"), QStringLiteral("later"), QStringLiteral("never"), QStringLiteral("gone")}, start)),
        2);
    const SqlRows rows
        = TestDatabase::query(*provider, QStringLiteral("SELECT uuid, isEdited FROM Expense ORDER BY id"));
    QStringList flags;
    for (const SqlRow& row : rows)
        flags << row.value(QStringLiteral("uuid")).toString() + QLatin1Char('=')
                + row.value(QStringLiteral("isEdited")).toString();
    // 'unlisted' has no update time either and would pass the date test, so it stays at 1 only
    // because its uuid was not in the list.
    EXPECT_EQ(flags.join(QLatin1Char(' ')), QStringLiteral("same=0 later=1 never=0 unlisted=1"));
}

TEST_F(FinanceTablesTest, MarkSyncedRunsOneStatementPerFiveHundredUuids)
{
    const DateTimeValue start {1710000000000000, false};
    QStringList uuids;
    // 1201 uuids make two full batches of 500 and a remainder of 201, so both a full and a partial
    // statement are checked.
    for (int i = 0; i < 1201; ++i)
        uuids << QStringLiteral("u%1").arg(i);

    // Only builds the statements and runs nothing, so their shape can be checked without a
    // database.
    const std::vector<SyncedMarks::Statement> statements
        = SyncedMarks::statements(QStringLiteral("Income"), uuids, start);
    ASSERT_EQ(statements.size(), 3u);
    const std::vector<int> placeholders = {500, 500, 201};
    for (size_t i = 0; i < statements.size(); ++i) {
        // Two placeholders come on top of the uuids: the new isEdited value in front and the start
        // time at the end. A full batch therefore has 502 and the last one 203.
        EXPECT_EQ(statements[i].sql.count(QLatin1Char('?')), placeholders[i] + 2);
        EXPECT_EQ(statements[i].args.size(), placeholders[i] + 2);
        EXPECT_EQ(statements[i].args.front(), 0);
        EXPECT_EQ(statements[i].args.back(), dateTimeToText(start));
    }
    // Position 0 holds the new flag, so position 1 is the batch's first uuid. The third batch
    // starts after 1000 uuids, at u1000, so none is skipped or repeated at the border.
    EXPECT_EQ(statements[2].args[1], QStringLiteral("u1000"));
    EXPECT_EQ(SyncedMarks::statements(QStringLiteral("Income"), {QStringLiteral("a"), QStringLiteral("b")}, start)
                  .front()
                  .sql,
        QStringLiteral(
            "UPDATE Income SET isEdited = ? WHERE uuid IN (?, ?) AND (dateUpdate IS NULL OR dateUpdate <= ?)"));

    // Writes the rows through the connection in a single transaction, which spares a commit for
    // each of the 1201 inserts.
    auto db = await(provider->database());
    await(db->run([uuids](Connection& c) {
        c.transaction([&](Connection& t) {
            for (const QString& uuid : uuids)
                t.execute(QStringLiteral("INSERT INTO Income (uuid, isEdited) VALUES (?, 1)"), {uuid});
        });
    }));
    // The result adds up the rows of all three statements, 500 + 500 + 201. The rows have no
    // dateUpdate, so the date test holds none of them back.
    EXPECT_EQ(await(incomes->dao().markSyncedByUUIDs(uuids, start)), 1201);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Income WHERE isEdited = 1")), 0);
}

TEST(FinanceMarks, AnEmptyListTouchesNoDatabase)
{
    // A provider whose database cannot be opened: any statement would fail.
    DatabaseProvider broken(
        DatabasePaths {TestEnvironment::freshFolder(), QStringLiteral("/nonexistent/seed.db"), QString()});
    IncomeDao dao(broken);
    // An empty list returns 0 before the database is opened.
    EXPECT_EQ(await(dao.markSyncedByUUIDs({}, DateTimeValue {})), 0);
    // The same call with one uuid has to fail. Without this check, the line above could pass
    // merely because the provider turned out to be usable.
    EXPECT_ANY_THROW(await(dao.markSyncedByUUIDs({QStringLiteral("u")}, DateTimeValue {})));
}

} // namespace
