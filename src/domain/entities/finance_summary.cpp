/*
 * Turns a project's expenses, incomes and document totals into money figures per group and for the
 * whole project. calc first gathers the running sums of each group, then passes them to
 * buildGroup, which derives profit, debt and margin. The pipeline methods work later on a finished
 * group and relate an amount to its base. All of it is plain arithmetic on the arguments, without
 * stored state.
 */
#include "domain/entities/finance_summary.h"

#include "domain/entities/expense_entity.h"
#include "domain/entities/income_entity.h"

#include <algorithm>
#include <array>

namespace {

// The running sums of one group while the lists are read.
struct GroupSums {
    double received = 0.0;
    double incomeTotal = 0.0;
    double paidExpenses = 0.0;
    double unpaidExpenses = 0.0;
};

// These positions are the ones calc reads back as sums[0], sums[1] and sums[2]; a value outside
// the enum is counted under other.
std::size_t slot(FinanceGroup group)
{
    switch (group) {
    case FinanceGroup::works:
        return 0;
    case FinanceGroup::materials:
        return 1;
    case FinanceGroup::other:
        return 2;
    }
    return 2;
}

} // namespace

double FinanceGroupSummary::pipelineBase() const
{
    // The first positive figure wins, not the largest: plan 500 with incomes of 800 gives 500.
    if (plan > 0)
        return plan;
    if (incomeTotal > 0)
        return incomeTotal;
    return invoiced;
}

double FinanceGroupSummary::pipelineFraction(double amount) const
{
    const double base = pipelineBase();
    // This keeps the division below from running on a zero or negative base.
    if (base <= 0)
        return 0.0;
    // With a base of 200, an amount of 50 gives 0.25, 300 gives 1 and a negative amount gives 0.
    return std::clamp(amount / base, 0.0, 1.0);
}

FinanceGroupSummary FinanceSummary::buildGroup(double plan, double invoiced, double received, double incomeTotal,
    double expenses, double payable, double execActs, double reworks)
{
    FinanceGroupSummary group;
    group.plan = plan;
    group.invoiced = invoiced;
    group.received = received;
    group.incomeTotal = incomeTotal;
    group.expenses = expenses;
    group.payable = payable;
    group.execActs = execActs;
    group.reworks = reworks;
    group.profit = received - expenses;
    // With plan 1000, invoiced 400, incomes 600 and received 300, the base is 1000 and the debt
    // 700.
    const double base = std::max({plan, invoiced, incomeTotal});
    group.debt = std::max(0.0, base - received);
    // Received 200 and expenses 50 give a margin of 75; expenses of 300 give -50, so a margin can
    // be negative.
    if (received > 0)
        group.margin = (received - expenses) / received * 100.0;
    return group;
}

FinanceSummary FinanceSummary::calc(const QList<ExpenseEntity>& expenses, const QList<IncomeEntity>& incomes,
    double execActTotal, double invoiceTotal, double clientActTotal, double projectMaterialSum, double projectWorkSum,
    double reworkTotal)
{
    std::array<GroupSums, 3> sums {};
    for (const IncomeEntity& income : incomes) {
        GroupSums& group = sums[slot(income.groupType)];
        group.received += income.paidSum;
        group.incomeTotal += income.sum;
    }
    for (const ExpenseEntity& expense : expenses) {
        // The paid flag selects the sum that grows, so an unpaid expense reaches payable but
        // lowers no profit.
        GroupSums& group = sums[slot(expense.groupType)];
        (expense.paid ? group.paidExpenses : group.unpaidExpenses) += expense.sum;
    }
    const GroupSums& w = sums[0];
    const GroupSums& m = sums[1];
    const GroupSums& o = sums[2];

    FinanceSummary summary;
    summary.works = buildGroup(projectWorkSum, clientActTotal, w.received, w.incomeTotal, w.paidExpenses,
        w.unpaidExpenses, execActTotal, reworkTotal);
    summary.materials
        = buildGroup(projectMaterialSum, invoiceTotal, m.received, m.incomeTotal, m.paidExpenses, m.unpaidExpenses);
    // This group has neither plan nor billed documents, so its debt rests on its recorded incomes
    // alone.
    summary.other = buildGroup(0.0, 0.0, o.received, o.incomeTotal, o.paidExpenses, o.unpaidExpenses);
    // The total is built from the summed inputs, not from the groups' results, because debts are
    // cut off at 0 per group. If works have plan 100 and 150 received, and materials plan 100 and
    // nothing received, the group debts are 0 and 100 but the total debt is 50.
    summary.total = buildGroup(projectWorkSum + projectMaterialSum, clientActTotal + invoiceTotal,
        w.received + m.received + o.received, w.incomeTotal + m.incomeTotal + o.incomeTotal,
        w.paidExpenses + m.paidExpenses + o.paidExpenses, w.unpaidExpenses + m.unpaidExpenses + o.unpaidExpenses,
        execActTotal, reworkTotal);
    return summary;
}
