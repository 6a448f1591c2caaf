/*
 * Narrows the income and expense lists by group and payment state and arranges expenses into
 * groups and categories. Each function walks its input once from front to back and appends copies,
 * which is how the incoming order survives. The functions share no state, and groupExpenses sums
 * exactly the expenses it is given, so filtering beforehand also changes its sums.
 */
#include "domain/entities/finance_lists.h"

#include <array>

namespace FinanceLists {

QList<IncomeEntity> filterIncomes(const QList<IncomeEntity>& incomes, IncomeFilter filter,
    std::optional<FinanceGroup> group, const DateTimeValue& startOfToday)
{
    QList<IncomeEntity> kept;
    kept.reserve(incomes.size());
    for (const IncomeEntity& income : incomes) {
        if (group && income.groupType != *group)
            continue;
        const bool paid = income.status == IncomeStatus::paid;
        bool passes = true;
        switch (filter) {
        case IncomeFilter::all:
            break;
        case IncomeFilter::expected:
            passes = !paid;
            break;
        case IncomeFilter::paid:
            passes = paid;
            break;
        case IncomeFilter::overdue:
            // The date is tested before it is read, and the comparison is strict: an entry dated
            // exactly at the start of today is not overdue yet.
            passes = !paid && income.date && income.date->microsSinceEpoch < startOfToday.microsSinceEpoch;
            break;
        }
        if (passes)
            kept << income;
    }
    return kept;
}

QList<ExpenseEntity> filterExpenses(
    const QList<ExpenseEntity>& expenses, ExpenseFilter filter, std::optional<FinanceGroup> group)
{
    QList<ExpenseEntity> kept;
    kept.reserve(expenses.size());
    for (const ExpenseEntity& expense : expenses) {
        if (group && expense.groupType != *group)
            continue;
        if ((filter == ExpenseFilter::paid && !expense.paid) || (filter == ExpenseFilter::unpaid && expense.paid))
            continue;
        kept << expense;
    }
    return kept;
}

QList<ExpenseGroupSection> groupExpenses(const QList<ExpenseEntity>& expenses)
{
    constexpr std::array kGroups {FinanceGroup::works, FinanceGroup::materials, FinanceGroup::other};
    // The sections stand in the order of the enum values because the loop below uses groupType as
    // the index; a new or reordered group must be changed in both places.
    std::array<ExpenseGroupSection, kGroups.size()> sections {ExpenseGroupSection {kGroups[0], 0.0, {}},
        ExpenseGroupSection {kGroups[1], 0.0, {}}, ExpenseGroupSection {kGroups[2], 0.0, {}}};
    for (const ExpenseEntity& expense : expenses) {
        ExpenseGroupSection& section = sections[static_cast<std::size_t>(expense.groupType)];
        section.sum += expense.sum;
        // Categories are searched one by one, which keeps them in order of first appearance.
        ExpenseCategoryBlock* block = nullptr;
        for (ExpenseCategoryBlock& existing : section.categories) {
            if (existing.category == expense.category) {
                block = &existing;
                break;
            }
        }
        if (!block) {
            section.categories << ExpenseCategoryBlock {expense.category, 0.0, {}};
            // The pointer serves this expense only; a later append may move the list's storage, so
            // it is looked up anew each time.
            block = &section.categories.last();
        }
        block->sum += expense.sum;
        block->expenses << expense;
    }
    QList<ExpenseGroupSection> present;
    // A section gains a category with its first expense, so an empty category list means the group
    // had none, while a sum of 0 could also come from real entries.
    for (ExpenseGroupSection& section : sections)
        if (!section.categories.isEmpty())
            present << std::move(section);
    return present;
}

} // namespace FinanceLists
