#pragma once

#include "domain/entities/expense_entity.h"
#include "domain/entities/income_entity.h"

#include <QList>

#include <optional>

// The payment filter of the income list.
enum class IncomeFilter {
    all,
    expected, // not paid: expected, invoiced and partly paid
    paid,
    overdue, // not paid, dated before the start of today
};

// The payment filter of the expense list.
enum class ExpenseFilter { all, paid, unpaid };

// One category of a group of the expense list: its expenses in list order and the
// sum of their amounts.
struct ExpenseCategoryBlock {
    ExpenseCategory category;
    double sum = 0.0;
    QList<ExpenseEntity> expenses;
};

// One finance group of the expense list: its categories in order of first
// appearance and the sum of their amounts.
struct ExpenseGroupSection {
    FinanceGroup group;
    double sum = 0.0;
    QList<ExpenseCategoryBlock> categories;
};

// How the income and expense lists narrow and arrange a project's entries. The
// lists come newest first; every function keeps that order.
namespace FinanceLists {

// The incomes of the group (any group when none) that pass the payment filter.
// `startOfToday` is today's 00:00 local time: an overdue income is unpaid and dated
// before it (an undated one never is).
QList<IncomeEntity> filterIncomes(const QList<IncomeEntity>& incomes, IncomeFilter filter,
    std::optional<FinanceGroup> group, const DateTimeValue& startOfToday);

// The expenses of the group (any group when none) that pass the payment filter.
QList<ExpenseEntity> filterExpenses(
    const QList<ExpenseEntity>& expenses, ExpenseFilter filter, std::optional<FinanceGroup> group);

// The expenses by group (works, materials, other; only those present), each group
// by category in the order each category is first met.
QList<ExpenseGroupSection> groupExpenses(const QList<ExpenseEntity>& expenses);

} // namespace FinanceLists
