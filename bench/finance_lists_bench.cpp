// The expense list's own filtering and grouping over 5,000 expenses of one project
// (every category, the three groups, half of them paid), as the list runs them on
// every state and every filter change: the unpaid materials and all groups.
#include "bench_compare.h"
#include "domain/entities/finance_lists.h"

#include <benchmark/benchmark.h>

namespace {

QList<ExpenseEntity> expenses(int count)
{
    QList<ExpenseEntity> all;
    all.reserve(count);
    for (int i = 0; i < count; ++i) {
        ExpenseEntity expense = ExpenseEntity::empty(QStringLiteral("00000000-0000-4000-8000-000000000001"));
        expense.uuid = QStringLiteral("expense-%1").arg(i);
        expense.category = static_cast<ExpenseCategory>(i % 9);
        expense.groupType = FinanceTypes::defaultGroup(expense.category);
        expense.contractor = QStringLiteral("Поставщик %1").arg(i % 40);
        expense.comment = QStringLiteral("Комментарий к расходу");
        expense.sum = 100 + i;
        expense.paid = i % 2 == 0;
        all << expense;
    }
    return all;
}

void filterAndGroup(benchmark::State& state, ExpenseFilter filter, std::optional<FinanceGroup> group)
{
    const QList<ExpenseEntity> all = expenses(5000);
    for (auto _ : state) {
        QList<ExpenseGroupSection> sections
            = FinanceLists::groupExpenses(FinanceLists::filterExpenses(all, filter, group));
        benchmark::DoNotOptimize(sections);
    }
}

void BM_ExpensesAll(benchmark::State& state)
{
    filterAndGroup(state, ExpenseFilter::all, std::nullopt);
}
void BM_ExpensesUnpaidMaterials(benchmark::State& state)
{
    filterAndGroup(state, ExpenseFilter::unpaid, FinanceGroup::materials);
}

} // namespace

BENCHMARK(BM_ExpensesAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpensesUnpaidMaterials)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchCompare::run(argc, argv);
}
