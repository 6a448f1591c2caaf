// The finance holder over a database file holding one project with 1,000 incomes,
// 1,000 expenses, 100 acts and 100 invoices: one change (the paid flag of an
// expense), timed from the event to the loaded state that answers it. The change
// writes the expense, marks the project and reloads the four lists.
#include "bench_compare.h"
#include "bloc/finance/finance_bloc.h"
#include "data/dao/record_statements.h"
#include "data/repository/project_repository.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include "await_task.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Seeds a database file with one project and measures the finance holder from an event to its next
// state other than the initial one. Finances writes the rows through a connection of its own and
// only then builds the provider the holder works on. The benchmark loads the project once, checks
// it, picks one expense and then sends the paid toggle for that expense on every pass, waiting
// through the same helper as the load. The project's UUID ties the seeded rows to it and finds its
// numeric id again.
const QString kProjectUUID = QStringLiteral("00000000-0000-4000-8000-000000000001");

// The folder is declared before the provider, so it is removed after the provider is destroyed;
// the database file lives inside it.
struct Finances {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;
    qint64 projectId = 0;

    Finances()
    {
        auto connection = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        // One transaction covers all 2,201 rows. Without it SQLite would commit every insert to
        // the file separately, which makes the seeding far slower.
        connection->transaction([&](Connection& c) {
            ProjectEntity project;
            project.title = QStringLiteral("Квартира");
            project.uuid = kProjectUUID;
            project.workSum = 450000;
            project.materialSum = 180000;
            c.insert(ProjectFields::definition().table(),
                RecordStatements::toRow(ProjectFields::definition(), project.deMap(project)));
            for (int i = 0; i < 1000; ++i) {
                IncomeEntity income = IncomeEntity::empty(kProjectUUID);
                income.groupType = static_cast<FinanceGroup>(i % 3);
                income.sum = 1000 + i;
                // Even rows are paid in full and odd ones not at all: i = 4 gives a sum of 1004
                // with 1004 paid, i = 5 a sum of 1005 with 0 paid.
                income.paidSum = i % 2 == 0 ? income.sum : 0;
                // The dates lie one hour apart. The LL suffix keeps the product in 64 bits; in 32
                // bits it would overflow from i = 597 on.
                income.date = DateTimeValue::fromMillis(1700000000000LL + i * 3600000LL);
                income.save();
                c.insert(IncomeFields::definition().table(),
                    RecordStatements::toRow(IncomeFields::definition(), income.deMap(income)));
                ExpenseEntity expense = ExpenseEntity::empty(kProjectUUID);
                expense.groupType = static_cast<FinanceGroup>(i % 3);
                expense.sum = 500 + i;
                // Every third expense is unpaid (i = 0, 3, 6), and these are exactly the rows
                // whose group value is 0.
                expense.paid = i % 3 != 0;
                expense.date = income.date;
                expense.save();
                c.insert(ExpenseFields::definition().table(),
                    RecordStatements::toRow(ExpenseFields::definition(), expense.deMap(expense)));
            }
            for (int i = 0; i < 100; ++i) {
                ReportFields act;
                act.projectUUID = kProjectUUID;
                act.number = i + 1;
                act.workSum = 4000 + i;
                act.isExec = i % 4 == 0 ? 1 : 0;
                act.uuid = QStringLiteral("act-%1").arg(i);
                act.dateCreate = DateTimeValue::fromMillis(1700000000000LL + i * 86400000LL);
                c.insert(ReportFields::definition().table(), RecordStatements::toRow(ReportFields::definition(), act));
                AccountFields invoice;
                invoice.projectUUID = kProjectUUID;
                invoice.number = i + 1;
                invoice.materialSum = 1800 + i;
                invoice.uuid = QStringLiteral("invoice-%1").arg(i);
                invoice.dateCreate = act.dateCreate;
                c.insert(
                    AccountFields::definition().table(), RecordStatements::toRow(AccountFields::definition(), invoice));
            }
        });
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
        // The database assigns the project's id, so it is read back by UUID. The result is
        // dereferenced at once, which relies on the row inserted above.
        projectId = *TestAwait::await(ProjectRepository(*provider).getByUUID(kProjectUUID))->id;
    }
};

// Sends the event and runs the loop until the holder answers with a loaded state.
void untilLoaded(FinanceBloc& bloc, FinanceEvent event)
{
    QEventLoop loop;
    // The connection is made before the event is sent, so no change is missed. Changes that leave
    // the holder in its initial state keep the loop running.
    const auto connection = QObject::connect(&bloc, &StateHolder::changed, &loop, [&] {
        if (!std::holds_alternative<FinanceInitial>(bloc.state()))
            loop.quit();
    });
    bloc.add(std::move(event));
    loop.exec();
    QObject::disconnect(connection);
}

void BM_FinanceChangeToLoadedState(benchmark::State& state)
{
    Finances finances;
    auto bloc = makeStateHolder<FinanceBloc>(*finances.provider);
    untilLoaded(*bloc, FinanceInitEvent {finances.projectId});
    const auto* loaded = std::get_if<FinanceLoadedState>(&bloc->state());
    if (!loaded || loaded->incomes.size() != 1000 || loaded->acts.size() != 100) {
        state.SkipWithError("the project did not load");
        return;
    }
    // The UUID is copied out because the loaded pointer refers to the holder's current state,
    // which the events below replace.
    const QString uuid = *loaded->expenses.front().uuid;
    for (auto _ : state)
        untilLoaded(*bloc, FinanceToggleExpensePaidEvent {uuid});
}
BENCHMARK(BM_FinanceChangeToLoadedState)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before the benchmarks run, since they wait in Qt event
    // loops.
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
