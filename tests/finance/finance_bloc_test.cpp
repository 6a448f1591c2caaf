// The finance holder over a real database: loading, the changes and their marks,
// failures and ordering.

#include "finance_fixture.h"
#include "loop_check.h"

#include "bloc/finance/finance_bloc.h"
#include "data/repository/expense_repository.h"
#include "data/repository/income_repository.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Names the state variant's alternatives by index, so the order here must be that of the variant.
// A new alternative put in the middle would give wrong names, and one beyond the third would make
// at() run past the list.
const QStringList kKinds = {"Initial", "Loaded", "Error"};

// Sends one event, waits up to ten seconds for the bloc to become idle, and gives the names of the
// states announced meanwhile, in order. An empty list means that the event changed no state. Each
// kind is read inside the signal handler, so a passing state such as Initial is caught before the
// next one replaces it.
QStringList deliver(FinanceBloc& bloc, FinanceEvent event)
{
    QStringList delivered;
    // Connected before the event is added, so that the first state is not missed. The handler
    // writes to a local list, which is why it is disconnected again before the function returns.
    const QMetaObject::Connection connection = QObject::connect(
        &bloc, &StateHolder::changed, [&] { delivered << kKinds.at(static_cast<int>(bloc.state().index())); });
    bloc.add(std::move(event));
    EXPECT_TRUE(TestAwait::idleWithin(10000, bloc));
    QObject::disconnect(connection);
    return delivered;
}

// The project uuid is deliberately a foreign one: a test that sends the income through the bloc
// can then see the held project's uuid put in its place. Tests that insert straight into the
// repository must set projectUUID themselves.
IncomeEntity newIncome(double sum, double paidSum, IncomeStatus status, FinanceGroup group = FinanceGroup::works)
{
    IncomeEntity income = IncomeEntity::empty(QStringLiteral("someone-else"));
    income.sum = sum;
    income.paidSum = paidSum;
    income.status = status;
    income.groupType = group;
    return income;
}

// Gives each test its own fresh database with one project, planned at 10000 for works and 5000 for
// materials. Member order matters: project and bloc are initialised from *provider, so the
// provider stands before them, and as members are destroyed in reverse the bloc goes before its
// database.
class Finance : public ::testing::Test {
protected:
    // Throws std::bad_variant_access unless the bloc is in the loaded state. The result is a
    // reference, so a test that compares with a later state has to take a copy first.
    const FinanceLoadedState& loaded() const { return std::get<FinanceLoadedState>(bloc->state()); }
    // Read from the database, not from the held state, so it shows what was really written.
    qint64 version() const { return FinanceFixture::storedVersion(*provider, project.id); }
    QList<IncomeEntity> storedIncomes() const
    {
        return await(IncomeRepository(*provider).getListByProjectUUID(project.uuid));
    }
    // A failed ASSERT here leaves only this helper and the test body goes on; a following loaded()
    // then throws instead of showing old data.
    void init() { ASSERT_EQ(deliver(*bloc, FinanceInitEvent {project.id}), (QStringList {"Initial", "Loaded"})); }

    PinnedClock clock;
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    FinanceFixture::Seeded project = FinanceFixture::seedProject(*provider, 10000, 5000);
    std::shared_ptr<FinanceBloc> bloc = makeStateHolder<FinanceBloc>(*provider);
};

// With nothing billed or received, the whole plan is owed: 10000 + 5000 = 15000. The margin is
// absent rather than 0, as there is no received money to measure it against.
TEST_F(Finance, AnEmptyProjectLoadsWithItsPlanOnly)
{
    init();
    const FinanceLoadedState& state = loaded();
    EXPECT_TRUE(
        state.incomes.isEmpty() && state.expenses.isEmpty() && state.acts.isEmpty() && state.invoices.isEmpty());
    EXPECT_EQ(state.project.id, project.id);
    EXPECT_EQ(state.summary.works.plan, 10000);
    EXPECT_EQ(state.summary.materials.plan, 5000);
    EXPECT_EQ(state.summary.total.debt, 15000);
    EXPECT_FALSE(state.summary.total.margin);
    EXPECT_EQ(version(), 1); // init marks nothing
    // A refresh goes straight to Loaded, without the Initial state that an init passes through,
    // and it leaves the version alone.
    EXPECT_TRUE(deliver(*bloc, FinanceRefreshEvent {}) == QStringList {"Loaded"});
    EXPECT_EQ(version(), 1);
}

// A missing executor flag counts like 0. Works billed is 6000 + 2000 = 8000, the executor's 3000
// goes to execActs alone, and the 4000 of materials brings the total billed to 12000. An invoice
// without a sum adds nothing and does not fail.
TEST_F(Finance, ActsWithoutAnExecutorFlagAreClientActs)
{
    const QString first = FinanceFixture::addAct(*provider, project.uuid, 1, 6000, 0);
    const QString second = FinanceFixture::addAct(*provider, project.uuid, 2, 2000, std::nullopt);
    const QString executor = FinanceFixture::addAct(*provider, project.uuid, 1, 3000, 1);
    // This act has neither a sum nor a linked income. It adds to no figure, yet it is still
    // listed, which makes four acts in the loaded state.
    FinanceFixture::addAct(*provider, project.uuid, 3, std::nullopt, 0);
    FinanceFixture::addInvoice(*provider, project.uuid, 1, 4000);
    FinanceFixture::addInvoice(*provider, project.uuid, 2, std::nullopt);
    // Every document issued: billed counts the client's documents only.
    for (const QString& act : {first, second, executor}) {
        // The sums are zero on purpose: only the link and the invoiced status are to count, and
        // the billed figures must come from the documents' own sums.
        IncomeEntity income = newIncome(0, 0, IncomeStatus::invoiced);
        income.projectUUID = project.uuid;
        income.reportUUID = act;
        await(IncomeRepository(*provider).insert(income));
    }
    // These are the uuids that addInvoice builds from the numbers 1 and 2.
    for (const QString& invoice : {QStringLiteral("inv-1"), QStringLiteral("inv-2")}) {
        IncomeEntity income = newIncome(0, 0, IncomeStatus::invoiced, FinanceGroup::materials);
        income.projectUUID = project.uuid;
        income.accountUUID = invoice;
        await(IncomeRepository(*provider).insert(income));
    }
    init();
    const FinanceSummary& s = loaded().summary;
    EXPECT_EQ(s.works.invoiced, 8000);
    EXPECT_EQ(s.works.execActs, 3000);
    EXPECT_EQ(s.materials.invoiced, 4000);
    EXPECT_EQ(s.total.invoiced, 12000);
    EXPECT_EQ(s.total.execActs, 3000);
    EXPECT_EQ(s.total.expenses, 0); // executor acts are no expenses
    EXPECT_EQ(loaded().acts.size(), 4);
}

// An act that was never issued is not billed; the estimate still owed is to be
// received; the project's reworks show beside the plan that holds their works.
TEST_F(Finance, BilledIsWhatWasIssuedAndTheRestOfTheEstimateIsStillToBeReceived)
{
    // A second project in the same database, since this case needs its own plan. The debt is 45293
    // - 22103 = 23190, and the rework of 27658.2 does not raise it.
    FinanceFixture::Seeded flat = FinanceFixture::seedProject(*provider, 45293, 0);
    FinanceFixture::addAct(*provider, flat.uuid, 1, 22103, 0);
    FinanceFixture::addRework(*provider, flat.uuid, 1, 27658.2);
    // The payment names no act, so the act of the same amount stays unissued and the billed total
    // stays 0.
    IncomeEntity prepayment = newIncome(22103, 22103, IncomeStatus::paid);
    prepayment.projectUUID = flat.uuid;
    await(IncomeRepository(*provider).insert(prepayment));
    ASSERT_EQ(deliver(*bloc, FinanceInitEvent {flat.id}), (QStringList {"Initial", "Loaded"}));
    const FinanceSummary& s = loaded().summary;
    EXPECT_EQ(s.total.invoiced, 0);
    EXPECT_NEAR(s.works.debt, 23190, 1e-9);
    EXPECT_NEAR(s.total.debt, 23190, 1e-9);
    EXPECT_NEAR(s.works.reworks, 27658.2, 1e-9);
    EXPECT_NEAR(s.total.reworks, 27658.2, 1e-9);
    EXPECT_EQ(s.materials.reworks, 0);
}

// One income and one expense are taken through their whole life. The stored version starts at 1
// and goes up by one with each change, so the expected numbers depend on the order of the steps: a
// step put in between shifts all the later ones.
TEST_F(Finance, EveryChangeRaisesTheVersionOnceAndEmitsOnce)
{
    init();
    // Checks both promises for a single event: exactly one Loaded state, and the version written
    // to the database. The label tells which step failed.
    auto change = [&](FinanceEvent event, qint64 expectedVersion, const char* what) {
        EXPECT_EQ(deliver(*bloc, std::move(event)), QStringList {"Loaded"}) << what;
        EXPECT_EQ(version(), expectedVersion) << what;
    };
    change(FinanceAddIncomeEvent {newIncome(1000, 0, IncomeStatus::paid)}, 2, "add income");
    ASSERT_EQ(loaded().incomes.size(), 1);
    IncomeEntity income = loaded().incomes.front();
    EXPECT_EQ(income.projectUUID, project.uuid); // the held project's, not the event's
    EXPECT_EQ(income.status, IncomeStatus::paid);
    EXPECT_EQ(income.paidSum, 1000); // paid without a paid sum: paid in full
    EXPECT_EQ(income.isEdited, 1);

    // 400 of 1000 is a part payment, so the status is worked out anew as partial, although the
    // entity sent still says paid.
    income.paidSum = 400;
    change(FinanceUpdateIncomeEvent {income}, 3, "update income");
    EXPECT_EQ(loaded().incomes.front().status, IncomeStatus::partial);
    // Marking sets the status outright: the income becomes invoiced even though 400 was already
    // recorded as paid.
    change(FinanceMarkIncomeInvoicedEvent {*income.uuid}, 4, "mark invoiced");
    EXPECT_EQ(loaded().incomes.front().status, IncomeStatus::invoiced);
    // Marking paid raises the paid sum from 400 to the full 1000 and stamps the pinned clock's
    // time, which is why an exact date can be expected.
    change(FinanceMarkIncomePaidEvent {*income.uuid}, 5, "mark paid");
    EXPECT_EQ(loaded().incomes.front().status, IncomeStatus::paid);
    EXPECT_EQ(loaded().incomes.front().paidSum, 1000);
    EXPECT_EQ(loaded().incomes.front().paidDate, clock.now());
    EXPECT_EQ(loaded().summary.works.received, 1000);

    // Built without a project, to show that the bloc fills in the held one. Being unpaid, its 300
    // shows as payable first and moves to the expenses once toggled.
    ExpenseEntity expense = ExpenseEntity::empty(QString());
    expense.sum = 300;
    expense.paid = false;
    change(FinanceAddExpenseEvent {expense}, 6, "add expense");
    ASSERT_EQ(loaded().expenses.size(), 1);
    expense = loaded().expenses.front();
    EXPECT_EQ(expense.projectUUID, project.uuid);
    EXPECT_EQ(loaded().summary.materials.payable, 300);
    change(FinanceToggleExpensePaidEvent {*expense.uuid}, 7, "toggle expense");
    EXPECT_TRUE(loaded().expenses.front().paid);
    EXPECT_EQ(loaded().summary.materials.expenses, 300);
    expense = loaded().expenses.front();
    expense.sum = 350;
    change(FinanceUpdateExpenseEvent {expense}, 8, "update expense");
    // 1000 received less 350 paid out.
    EXPECT_EQ(loaded().summary.total.profit, 650);
    change(FinanceDeleteExpenseEvent {*expense.uuid}, 9, "delete expense");
    change(FinanceDeleteIncomeEvent {*income.uuid}, 10, "delete income");
    EXPECT_TRUE(loaded().incomes.isEmpty() && loaded().expenses.isEmpty());
    // An unknown uuid still counts as a change for a delete.
    change(FinanceDeleteIncomeEvent {QStringLiteral("nobody")}, 11, "delete unknown");
    // The held project must carry the new version as well, not only the stored row.
    EXPECT_EQ(loaded().project.version, 11);
    EXPECT_TRUE(deliver(*bloc, FinanceRefreshEvent {}) == QStringList {"Loaded"});
    EXPECT_EQ(version(), 11);
}

// Unlike a delete, marking or toggling needs the record itself. When it is not found there is no
// new state and no new version, but the caller still gets its reply, so a waiting screen is not
// left hanging.
TEST_F(Finance, MarkingOrTogglingAnUnknownRecordDoesNothing)
{
    init();
    const qint64 before = version();
    std::vector<FinanceChangeOutcome::Kind> outcomes;
    auto reply = [&](const FinanceChangeOutcome& o) { outcomes.push_back(o.kind); };
    EXPECT_TRUE(deliver(*bloc, FinanceMarkIncomePaidEvent {QStringLiteral("x"), reply}).isEmpty());
    EXPECT_TRUE(deliver(*bloc, FinanceMarkIncomeInvoicedEvent {QStringLiteral("x"), reply}).isEmpty());
    EXPECT_TRUE(deliver(*bloc, FinanceToggleExpensePaidEvent {QStringLiteral("x"), reply}).isEmpty());
    EXPECT_EQ(version(), before);
    EXPECT_EQ(outcomes, std::vector<FinanceChangeOutcome::Kind>(3, FinanceChangeOutcome::Kind::NothingToChange));
}

// With a sum of 0, comparing paid with due cannot tell a paid income from an open one. The status
// therefore has to come from the mark itself and survive the recalculation, and the paid date is
// set as usual.
TEST_F(Finance, MarkingPaidAnIncomeOfNothingMakesItPaid)
{
    init();
    ASSERT_EQ(deliver(*bloc, FinanceAddIncomeEvent {newIncome(0, 0, IncomeStatus::expected)}), QStringList {"Loaded"});
    const QString uuid = *loaded().incomes.front().uuid;
    ASSERT_EQ(deliver(*bloc, FinanceMarkIncomePaidEvent {uuid}), QStringList {"Loaded"});
    const IncomeEntity stored = storedIncomes().front();
    EXPECT_EQ(stored.status, IncomeStatus::paid);
    EXPECT_EQ(stored.paidSum, 0);
    EXPECT_EQ(stored.paidDate, clock.now());
}

TEST_F(Finance, AnEmittedStateKeepsItsListsAfterLaterReloads)
{
    init();
    ASSERT_EQ(
        deliver(*bloc, FinanceAddIncomeEvent {newIncome(100, 0, IncomeStatus::expected)}), QStringList {"Loaded"});
    // A copy, not a reference: it stands for a listener that holds on to an emitted state. The
    // later update and add must build new lists and leave this one with its single, unchanged
    // income.
    const FinanceLoadedState first = loaded();
    const IncomeEntity kept = first.incomes.front();
    IncomeEntity changed = kept;
    changed.sum = 900;
    ASSERT_EQ(deliver(*bloc, FinanceUpdateIncomeEvent {changed}), QStringList {"Loaded"});
    ASSERT_EQ(deliver(*bloc, FinanceAddIncomeEvent {newIncome(5, 0, IncomeStatus::expected)}), QStringList {"Loaded"});
    EXPECT_EQ(first.incomes.size(), 1);
    EXPECT_EQ(first.incomes.front(), kept);
    EXPECT_EQ(loaded().incomes.size(), 2);
}

// A change that fails in the database must leave everything as it was: no new state, the same
// rows, the same version. The error's text reaches the sender through the reply and everyone else
// through the signal.
TEST_F(Finance, AFailedWriteKeepsTheStateAndIsAnnounced)
{
    init();
    ASSERT_EQ(
        deliver(*bloc, FinanceAddIncomeEvent {newIncome(100, 0, IncomeStatus::expected)}), QStringList {"Loaded"});
    const FinanceLoadedState before = loaded();
    const QList<IncomeEntity> storedBefore = storedIncomes();
    // Set up only once the income is stored. From here on every UPDATE of Income aborts with this
    // text, so the failure comes from the database itself and not from a check made beforehand.
    TestDatabase::exec(*provider,
        QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE ON Income BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QSignalSpy announced(bloc.get(), &FinanceBloc::changeFailed);
    std::optional<FinanceChangeOutcome> outcome;
    IncomeEntity typed = before.incomes.front();
    typed.sum = 12345;
    EXPECT_TRUE(deliver(*bloc, FinanceUpdateIncomeEvent {typed, [&](const FinanceChangeOutcome& o) { outcome = o; }})
                    .isEmpty());
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.front().front().toString().contains(QStringLiteral("disk full")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, FinanceChangeOutcome::Kind::Failed);
    EXPECT_TRUE(outcome->message.contains(QStringLiteral("disk full")));
    // The loaded state and the stored rows are as they were; the project is not marked.
    EXPECT_EQ(loaded().incomes, before.incomes);
    EXPECT_EQ(storedIncomes(), storedBefore);
    // The version mark must not outlive the failed write, or the project would count as changed
    // with nothing changed in it.
    EXPECT_EQ(version(), before.project.version);
}

// Events sent without waiting are handled one after another, in the order sent. If a slow reload
// of the first update could land last, the state would end on 200 while 300 is stored.
TEST_F(Finance, TwoQuickChangesEndOnTheNewerData)
{
    init();
    ASSERT_EQ(
        deliver(*bloc, FinanceAddIncomeEvent {newIncome(100, 0, IncomeStatus::expected)}), QStringList {"Loaded"});
    IncomeEntity income = loaded().incomes.front();
    int loadedStates = 0;
    // Connected after the add, so only the three events below are counted, one Loaded state for
    // each.
    QObject::connect(bloc.get(), &StateHolder::changed, [&] { ++loadedStates; });
    income.sum = 200;
    bloc->add(FinanceUpdateIncomeEvent {income});
    income.sum = 300;
    bloc->add(FinanceUpdateIncomeEvent {income});
    bloc->add(FinanceRefreshEvent {});
    ASSERT_TRUE(TestAwait::idleWithin(10000, *bloc));
    EXPECT_EQ(loadedStates, 3);
    EXPECT_EQ(loaded().incomes.front().sum, 300);
    EXPECT_EQ(storedIncomes().front().sum, 300);
    EXPECT_EQ(version(), 4); // one add, two updates
}

// No init is sent here, so no project is held. The change is refused with the fixed message,
// through both reply and signal, and no row appears. A refresh in the same position is silently
// ignored.
TEST_F(Finance, AChangeWithoutAProjectWritesNothing)
{
    QSignalSpy announced(bloc.get(), &FinanceBloc::changeFailed);
    std::optional<FinanceChangeOutcome> outcome;
    EXPECT_TRUE(deliver(*bloc,
        FinanceAddIncomeEvent {
            newIncome(100, 0, IncomeStatus::expected), [&](const FinanceChangeOutcome& o) {
                outcome = o;
            }}).isEmpty());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, FinanceChangeOutcome::Kind::Failed);
    EXPECT_EQ(outcome->message, FinanceBloc::kNoProjectHeld);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_TRUE(TestDatabase::query(*provider, QStringLiteral("SELECT id FROM Income")).empty());
    EXPECT_TRUE(deliver(*bloc, FinanceRefreshEvent {}).isEmpty()); // refresh before init: nothing
}

// Init lets go of the old project before the new one is found. Otherwise a change made on the
// error screen would still be written to the project opened earlier.
TEST_F(Finance, AFailedInitDropsTheEarlierProject)
{
    init();
    EXPECT_EQ(deliver(*bloc, FinanceInitEvent {project.id + 100}), (QStringList {"Initial", "Error"}));
    EXPECT_EQ(std::get<FinanceErrorState>(bloc->state()).message, QStringLiteral("project_not_found"));
    // The expense names the real, stored project, yet nothing is written: what counts is the held
    // project, not the uuid in the event.
    EXPECT_TRUE(deliver(*bloc, FinanceAddExpenseEvent {ExpenseEntity::empty(project.uuid)}).isEmpty());
    EXPECT_TRUE(TestDatabase::query(*provider, QStringLiteral("SELECT id FROM Expense")).empty());
    EXPECT_EQ(version(), 1);

    // A storage failure on init ends on the error state too, with its message.
    TestDatabase::exec(*provider, QStringLiteral("DROP TABLE Account"));
    EXPECT_EQ(deliver(*bloc, FinanceInitEvent {project.id}), (QStringList {"Initial", "Error"}));
    EXPECT_TRUE(std::get<FinanceErrorState>(bloc->state()).message.contains(QStringLiteral("Account")));
}

} // namespace
