// How the income and expense lists narrow and arrange a project's entries.

#include "domain/entities/finance_lists.h"

#include <gtest/gtest.h>

namespace {

// Today 00:00 in microseconds (any fixed day serves: the filter compares moments).
constexpr qint64 kToday = 1710028800000000; // 2024-03-10T00:00:00Z
// In microseconds, like kToday: 60 seconds of 1000000 each.
constexpr qint64 kMinute = 60000000;

// Without a moment the date is cleared explicitly, so an undated entry does not depend on what
// empty() puts there.
IncomeEntity income(
    const QString& uuid, IncomeStatus status, std::optional<qint64> micros, FinanceGroup group = FinanceGroup::works)
{
    IncomeEntity entry = IncomeEntity::empty(QStringLiteral("p"));
    entry.uuid = uuid;
    entry.status = status;
    entry.groupType = group;
    entry.date = micros ? std::optional<DateTimeValue>(DateTimeValue {*micros, false}) : std::nullopt;
    return entry;
}

// Expenses get no date here: filtering goes by payment and group, and grouping goes by the order
// of the list.
ExpenseEntity expense(const QString& uuid, ExpenseCategory category, FinanceGroup group, double sum, bool paid)
{
    ExpenseEntity entry = ExpenseEntity::empty(QStringLiteral("p"));
    entry.uuid = uuid;
    entry.category = category;
    entry.groupType = group;
    entry.sum = sum;
    entry.paid = paid;
    return entry;
}

// Reduces a result to its uuids, so that one comparison checks both which entries were kept and in
// what order. An entry without a uuid shows as an empty string rather than dropping out, which
// keeps the count right.
template <typename Entity>
QStringList uuids(const QList<Entity>& entries)
{
    QStringList found;
    for (const Entity& entry : entries)
        found << entry.uuid.value_or(QString());
    return found;
}

// The payment filter and the group narrow the list together, and an absent group lets every group
// through. The entries sit around midnight to fix the edge: overdue means dated strictly before
// the start of today and not fully paid. The kept entries stay in the order given.
TEST(IncomeListFilter, PaymentFiltersAndTheStartOfToday)
{
    const QList<IncomeEntity> incomes {
        income(QStringLiteral("yesterday-23:59"), IncomeStatus::expected, kToday - kMinute),
        income(QStringLiteral("today-00:00"), IncomeStatus::invoiced, kToday),
        income(QStringLiteral("undated"), IncomeStatus::partial, std::nullopt),
        income(QStringLiteral("paid-long-ago"), IncomeStatus::paid, kToday - 400 * kMinute, FinanceGroup::materials),
        income(QStringLiteral("partial-old"), IncomeStatus::partial, kToday - 90 * kMinute, FinanceGroup::materials),
    };
    // Passed in by the caller, so the filter does not read the clock and the cases hold on any
    // day.
    const DateTimeValue startOfToday {kToday, false};
    struct Case {
        IncomeFilter filter;
        std::optional<FinanceGroup> group;
        QStringList expected;
    };
    // The paid entry lies 400 minutes before midnight and is still never overdue, while the partly
    // paid one at 90 minutes before, 22:30 yesterday, is. The last case shows that a group with no
    // entries gives an empty list.
    const QList<Case> cases {
        {IncomeFilter::all, std::nullopt,
            {"yesterday-23:59", "today-00:00", "undated", "paid-long-ago", "partial-old"}},
        // Not paid: expected, invoiced and partly paid ones.
        {IncomeFilter::expected, std::nullopt, {"yesterday-23:59", "today-00:00", "undated", "partial-old"}},
        {IncomeFilter::paid, std::nullopt, {"paid-long-ago"}},
        // Yesterday 23:59 is overdue, today 00:00 not; no date never; paid never.
        {IncomeFilter::overdue, std::nullopt, {"yesterday-23:59", "partial-old"}},
        {IncomeFilter::overdue, FinanceGroup::materials, {"partial-old"}},
        {IncomeFilter::all, FinanceGroup::materials, {"paid-long-ago", "partial-old"}},
        {IncomeFilter::all, FinanceGroup::other, {}},
    };
    for (const Case& c : cases) {
        // In a failure message, -1 stands for no group filter.
        EXPECT_EQ(uuids(FinanceLists::filterIncomes(incomes, c.filter, c.group, startOfToday)), c.expected)
            << static_cast<int>(c.filter) << " group " << (c.group ? static_cast<int>(*c.group) : -1);
    }
}

// Both conditions must hold: b and c are paid, but only c is also in materials. The category plays
// no part in the filter.
TEST(ExpenseListFilter, PaidAndGroupFilters)
{
    const QList<ExpenseEntity> expenses {
        expense(QStringLiteral("a"), ExpenseCategory::materials, FinanceGroup::materials, 100, false),
        expense(QStringLiteral("b"), ExpenseCategory::masters, FinanceGroup::works, 200, true),
        expense(QStringLiteral("c"), ExpenseCategory::delivery, FinanceGroup::materials, 50, true),
    };
    struct Case {
        ExpenseFilter filter;
        std::optional<FinanceGroup> group;
        QStringList expected;
    };
    const QList<Case> cases {
        {ExpenseFilter::all, std::nullopt, {"a", "b", "c"}},
        {ExpenseFilter::paid, std::nullopt, {"b", "c"}},
        {ExpenseFilter::unpaid, std::nullopt, {"a"}},
        {ExpenseFilter::unpaid, FinanceGroup::materials, {"a"}},
        {ExpenseFilter::paid, FinanceGroup::materials, {"c"}},
        {ExpenseFilter::all, FinanceGroup::other, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uuids(FinanceLists::filterExpenses(expenses, c.filter, c.group)), c.expected);
}

// The order of groups is fixed as works, materials, other, whatever comes first in the list: here
// the first entry is a materials one, yet works leads. Inside a group the categories follow their
// first entry, so the result depends on the input already being sorted.
TEST(ExpenseListGrouping, GroupsInFixedOrderCategoriesByFirstAppearanceWithSums)
{
    // Newest first, as the holder gives them.
    const QList<ExpenseEntity> expenses {
        expense(QStringLiteral("1"), ExpenseCategory::delivery, FinanceGroup::materials, 10, true),
        expense(QStringLiteral("2"), ExpenseCategory::garbage, FinanceGroup::other, 5, true),
        expense(QStringLiteral("3"), ExpenseCategory::materials, FinanceGroup::materials, 100, true),
        expense(QStringLiteral("4"), ExpenseCategory::delivery, FinanceGroup::materials, 20, false),
        expense(QStringLiteral("5"), ExpenseCategory::masters, FinanceGroup::works, 300, true),
        // A category met in two groups is a block in each.
        expense(QStringLiteral("6"), ExpenseCategory::delivery, FinanceGroup::works, 7, true),
    };
    const QList<ExpenseGroupSection> sections = FinanceLists::groupExpenses(expenses);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].group, FinanceGroup::works);
    // 300 for masters + 7 for delivery. The other delivery entries belong to materials and are not
    // counted here.
    EXPECT_EQ(sections[0].sum, 307);
    ASSERT_EQ(sections[0].categories.size(), 2);
    EXPECT_EQ(sections[0].categories[0].category, ExpenseCategory::masters);
    EXPECT_EQ(sections[0].categories[1].category, ExpenseCategory::delivery);

    EXPECT_EQ(sections[1].group, FinanceGroup::materials);
    // 10 + 100 + 20: the unpaid entry 4 counts as well, so these sums are of all entries shown,
    // not of money spent.
    EXPECT_EQ(sections[1].sum, 130);
    ASSERT_EQ(sections[1].categories.size(), 2);
    EXPECT_EQ(sections[1].categories[0].category, ExpenseCategory::delivery); // its newest is the newest
    EXPECT_EQ(sections[1].categories[0].sum, 30);
    // Entry 4 joins the block opened by entry 1, although a materials expense stands between them
    // in the list, and the order within the block is kept.
    EXPECT_EQ(uuids(sections[1].categories[0].expenses), (QStringList {"1", "4"}));
    EXPECT_EQ(sections[1].categories[1].category, ExpenseCategory::materials);

    EXPECT_EQ(sections[2].group, FinanceGroup::other);
    EXPECT_EQ(sections[2].sum, 5);

    // A group without entries has no section; nothing gives nothing.
    const QList<ExpenseGroupSection> otherOnly = FinanceLists::groupExpenses({expenses[1]});
    ASSERT_EQ(otherOnly.size(), 1);
    EXPECT_EQ(otherOnly[0].group, FinanceGroup::other);
    EXPECT_TRUE(FinanceLists::groupExpenses({}).isEmpty());
}

} // namespace
