// The finance summary and the income status rule, as tables.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "bloc/finance/finance_bloc.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/finance_documents.h"
#include "domain/entities/finance_summary.h"
#include "domain/entities/income_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leaves the status at the constructor's default. The summary cases work from the sums alone;
// tests that depend on a status set it themselves.
IncomeEntity summaryIncome(FinanceGroup group, double sum, double paidSum)
{
    IncomeEntity entry(std::nullopt, std::nullopt, QStringLiteral("p"), IncomeSourceType::estimate, group);
    entry.sum = sum;
    entry.paidSum = paidSum;
    return entry;
}

ExpenseEntity summaryExpense(FinanceGroup group, double sum, bool paid)
{
    ExpenseEntity entry(std::nullopt, std::nullopt, QStringLiteral("p"), ExpenseCategory::other, group);
    entry.sum = sum;
    entry.paid = paid;
    return entry;
}

// Compares every figure of one group, with a small tolerance because sums and margins are floating
// point. The label is traced, so a failure names both the case and the group.
void expectGroup(const FinanceGroupSummary& actual, const FinanceGroupSummary& expected, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.plan, expected.plan, 1e-9);
    EXPECT_NEAR(actual.invoiced, expected.invoiced, 1e-9);
    EXPECT_NEAR(actual.received, expected.received, 1e-9);
    EXPECT_NEAR(actual.incomeTotal, expected.incomeTotal, 1e-9);
    EXPECT_NEAR(actual.expenses, expected.expenses, 1e-9);
    EXPECT_NEAR(actual.profit, expected.profit, 1e-9);
    EXPECT_NEAR(actual.debt, expected.debt, 1e-9);
    EXPECT_NEAR(actual.payable, expected.payable, 1e-9);
    EXPECT_NEAR(actual.execActs, expected.execActs, 1e-9);
    EXPECT_NEAR(actual.reworks, expected.reworks, 1e-9);
    // Whether there is a margin is checked first, as the next step dereferences both. A mismatch
    // leaves only this helper, so the caller still compares the remaining groups.
    ASSERT_EQ(actual.margin.has_value(), expected.margin.has_value());
    if (expected.margin) {
        EXPECT_NEAR(*actual.margin, *expected.margin, 1e-9);
    }
}

// The cases fill these fields by position, so their order must not change: five plain numbers
// stand in a row, and materialSum comes before workSum. Reworks is last with a default, so that
// only the case about reworks has to give it.
struct SummaryCase {
    std::string name;
    QList<IncomeEntity> incomes;
    QList<ExpenseEntity> expenses;
    double execActs = 0;
    double invoices = 0;
    double clientActs = 0;
    double materialSum = 0;
    double workSum = 0;
    // Filled in the order works, materials, other, total. An empty pair of braces means all zero
    // and no margin.
    FinanceSummary expected;
    double reworks = 0;
};

// The expected debt is the largest of plan, billed and recorded incomes, less what was received,
// and never below 0. For example, with a plan of 1000, incomes of 1700 and 200 received, 1700 -
// 200 = 1500 is owed. The total applies the rule to the summed figures instead of adding up the
// groups' debts: works overpaid by 50 and materials owing 100 give 200 - 150 = 50.
TEST(FinanceSummaryCalc, Table)
{
    using G = FinanceGroup;
    // Profit is received money less paid expenses, so unpaid ones show only as payable. Margin is
    // profit as a percentage of what was received, and is absent when nothing was: in the case by
    // groups, other gives (500 - 200) / 500 = 60, while a loss of 800 without any income has no
    // margin at all.
    const std::vector<SummaryCase> cases = {
        {"estimate only: every debt is the plan", {}, {}, 0, 0, 0, 5000, 10000,
            {{.plan = 10000, .debt = 10000}, {.plan = 5000, .debt = 5000}, {}, {.plan = 15000, .debt = 15000}}},
        {"part of the estimate billed: the debt is the whole estimate still; executor acts only in execActs", {}, {},
            3000, 4000, 8000, 5000, 10000,
            {{.plan = 10000, .invoiced = 8000, .debt = 10000, .execActs = 3000},
                {.plan = 5000, .invoiced = 4000, .debt = 5000}, {},
                {.plan = 15000, .invoiced = 12000, .debt = 15000, .execActs = 3000}}},
        {"billed above the estimate: the debt counts from what was billed", {}, {}, 0, 6000, 12000, 5000, 10000,
            {{.plan = 10000, .invoiced = 12000, .debt = 12000}, {.plan = 5000, .invoiced = 6000, .debt = 6000}, {},
                {.plan = 15000, .invoiced = 18000, .debt = 18000}}},
        {"an act of 22103 not issued, 22103 received of an estimate of 45293: 23190 to receive",
            {summaryIncome(G::works, 22103, 22103)}, {}, 0, 0, 0, 0, 45293,
            {{.plan = 45293, .received = 22103, .incomeTotal = 22103, .profit = 22103, .debt = 23190, .margin = 100},
                {}, {},
                {.plan = 45293,
                    .received = 22103,
                    .incomeTotal = 22103,
                    .profit = 22103,
                    .debt = 23190,
                    .margin = 100}}},
        {"incomes by group, paid and unpaid expenses",
            {summaryIncome(G::works, 5000, 3000), summaryIncome(G::materials, 2000, 2000),
                summaryIncome(G::other, 500, 500)},
            {summaryExpense(G::works, 1000, true), summaryExpense(G::materials, 300, false),
                summaryExpense(G::other, 200, true)},
            0, 0, 0, 5000, 10000,
            {{.plan = 10000,
                 .received = 3000,
                 .incomeTotal = 5000,
                 .expenses = 1000,
                 .profit = 2000,
                 .debt = 7000,
                 .margin = 2000.0 / 3000 * 100},
                {.plan = 5000,
                    .received = 2000,
                    .incomeTotal = 2000,
                    .profit = 2000,
                    .debt = 3000,
                    .payable = 300,
                    .margin = 100},
                {.received = 500, .incomeTotal = 500, .expenses = 200, .profit = 300, .margin = 60},
                {.plan = 15000,
                    .received = 5500,
                    .incomeTotal = 7500,
                    .expenses = 1200,
                    .profit = 4300,
                    .debt = 9500,
                    .payable = 300,
                    .margin = 4300.0 / 5500 * 100}}},
        {"incomes recorded, nothing paid: no margin, the estimate is still owed", {summaryIncome(G::works, 700, 0)}, {},
            0, 0, 0, 0, 1000,
            {{.plan = 1000, .incomeTotal = 700, .debt = 1000}, {}, {},
                {.plan = 1000, .incomeTotal = 700, .debt = 1000}}},
        {"incomes recorded above the estimate: the debt counts from the incomes", {summaryIncome(G::works, 1700, 200)},
            {}, 0, 0, 0, 0, 1000,
            {{.plan = 1000, .received = 200, .incomeTotal = 1700, .profit = 200, .debt = 1500, .margin = 100}, {}, {},
                {.plan = 1000, .received = 200, .incomeTotal = 1700, .profit = 200, .debt = 1500, .margin = 100}}},
        {"paid more than billed: the debt is 0, never below", {summaryIncome(G::works, 1500, 1500)}, {}, 0, 0, 1000, 0,
            0,
            {{.invoiced = 1000, .received = 1500, .incomeTotal = 1500, .profit = 1500, .margin = 100}, {}, {},
                {.invoiced = 1000, .received = 1500, .incomeTotal = 1500, .profit = 1500, .margin = 100}}},
        {"works billed 100 received 150, materials billed 100 received 0: total debt 50",
            {summaryIncome(G::works, 150, 150)}, {}, 0, 100, 100, 0, 0,
            {{.invoiced = 100, .received = 150, .incomeTotal = 150, .profit = 150, .margin = 100},
                {.invoiced = 100, .debt = 100}, {},
                {.invoiced = 200, .received = 150, .incomeTotal = 150, .profit = 150, .debt = 50, .margin = 100}}},
        {"paid expenses without money received: a loss and no margin", {}, {summaryExpense(G::materials, 800, true)}, 0,
            0, 0, 0, 0, {{}, {.expenses = 800, .profit = -800}, {}, {.expenses = 800, .profit = -800}}},
        {"reworks are shown beside the plan of works, never added to it", {}, {}, 0, 0, 0, 0, 45293,
            {{.plan = 45293, .debt = 45293, .reworks = 27658.2}, {}, {},
                {.plan = 45293, .debt = 45293, .reworks = 27658.2}},
            27658.2},
    };
    for (const SummaryCase& c : cases) {
        // The last six arguments are all plain numbers, so swapping two of them would still
        // compile; invoices belong to materials and client acts to works.
        const FinanceSummary s = FinanceSummary::calc(
            c.expenses, c.incomes, c.execActs, c.invoices, c.clientActs, c.materialSum, c.workSum, c.reworks);
        expectGroup(s.works, c.expected.works, c.name + " / works");
        expectGroup(s.materials, c.expected.materials, c.name + " / materials");
        expectGroup(s.other, c.expected.other, c.name + " / other");
        expectGroup(s.total, c.expected.total, c.name + " / total");
    }
}

TEST(FinanceIncomeStatus, Table)
{
    struct Case {
        double sum;
        double paidSum;
        IncomeStatus before;
        IncomeStatus after;
        // Changes only where an income is called paid with no paid sum, 0 becoming 500. An
        // overpayment of 600 on 500 is kept, not cut down.
        double paidAfter;
    };
    const std::vector<Case> cases = {
        {1000, 999.995, IncomeStatus::expected, IncomeStatus::paid, 999.995},
        {1000, 999.99, IncomeStatus::expected, IncomeStatus::partial, 999.99},
        {1000, 999.99, IncomeStatus::paid, IncomeStatus::partial, 999.99},
        {500, 600, IncomeStatus::invoiced, IncomeStatus::paid, 600},
        {500, 0, IncomeStatus::paid, IncomeStatus::paid, 500},
        {500, 0, IncomeStatus::partial, IncomeStatus::expected, 0},
        {500, 0, IncomeStatus::invoiced, IncomeStatus::invoiced, 0},
        {500, 0, IncomeStatus::expected, IncomeStatus::expected, 0},
        {0, 0, IncomeStatus::paid, IncomeStatus::paid, 0},
    };
    for (const Case& c : cases) {
        IncomeEntity entry = summaryIncome(FinanceGroup::works, c.sum, c.paidSum);
        entry.status = c.before;
        // Works on the entry in place, so the status before the call has to be set first.
        FinanceBloc::recalculateIncomeStatus(entry);
        EXPECT_EQ(entry.status, c.after) << c.sum << " / " << c.paidSum << " from " << static_cast<int>(c.before);
        EXPECT_DOUBLE_EQ(entry.paidSum, c.paidAfter) << c.sum << " / " << c.paidSum;
    }
}

} // namespace

namespace {

// One group is filled step by step, and each check rests on the fields set before it, so the steps
// cannot be reordered. The base is what a full bar stands for.
TEST(FinancePipeline, BaseAndFractions)
{
    FinanceGroupSummary group;
    EXPECT_EQ(group.pipelineFraction(100), 0.0); // no base: empty bars
    group.invoiced = 400;
    EXPECT_EQ(group.pipelineBase(), 400);
    group.incomeTotal = 1000;
    group.received = 400;
    // Without a plan, the recorded incomes of 1000 take over from the 400 billed, and 400 received
    // fills 400 / 1000 of the bar.
    EXPECT_EQ(group.pipelineBase(), 1000);
    EXPECT_DOUBLE_EQ(group.pipelineFraction(group.received), 0.4);
    group.plan = 800;
    // Once there is a plan it is the base, even though the recorded incomes are higher. The debt
    // differs here, as it counts from the largest of the figures.
    EXPECT_EQ(group.pipelineBase(), 800);
    // 2000 / 800 would be 2.5. Fractions are held between 0 and 1, so a bar never runs over its
    // end or below its start.
    EXPECT_EQ(group.pipelineFraction(2000), 1.0); // above the base: full and no further
    EXPECT_EQ(group.pipelineFraction(-5), 0.0);
}

} // namespace

namespace {

TEST(FinanceDocumentsOrder, NewestFirstUndatedLastAndTheNewestLinkedIncomeWins)
{
    // The uuid is built from the number, and the linked incomes further down rely on that form.
    // Without millis the act stays undated.
    auto act = [](qint64 number, std::optional<qint64> isExec, std::optional<qint64> millis) {
        ReportFields fields;
        fields.number = number;
        fields.isExec = isExec;
        fields.uuid = QStringLiteral("act-%1").arg(number);
        if (millis)
            fields.dateCreate = DateTimeValue::fromMillis(*millis);
        return ReportEntity(fields);
    };
    // Act 3 is the executor's and drops out. Of the client's, act 4 dates from 3000 and act 1 from
    // 1000, and the undated act 2 goes last: 4, 1, 2.
    const QList<ReportEntity> acts
        = {act(1, 0, 1000), act(2, std::nullopt, std::nullopt), act(3, 1, 5000), act(4, std::nullopt, 3000)};
    QList<qint64> order;
    for (const ReportEntity& a : FinanceDocuments::newestFirst(FinanceDocuments::clientActs(acts)))
        order << a.number;
    EXPECT_EQ(order, (QList<qint64> {4, 1, 2}));
    ASSERT_EQ(FinanceDocuments::executorActs(acts).size(), 1);
    EXPECT_EQ(FinanceDocuments::executorActs(acts).front().number, 3);

    // Incomes come newest first: the first link found is the newest.
    auto linked = [](qint64 id, std::optional<QString> report) {
        IncomeEntity entry = summaryIncome(FinanceGroup::works, 10, 0);
        entry.id = id;
        entry.reportUUID = std::move(report);
        return entry;
    };
    // The first income names an act that is not in the list, so it must be passed over. Incomes 5
    // and 2 both name act-1, and 5 wins because it stands first, not because ids are compared.
    const QList<IncomeEntity> incomes
        = {linked(7, QStringLiteral("act-9")), linked(5, QStringLiteral("act-1")), linked(2, QStringLiteral("act-1"))};
    EXPECT_EQ(FinanceDocuments::linkedIncome(incomes, acts[0])->id, 5);
    EXPECT_FALSE(FinanceDocuments::linkedIncome(incomes, acts[1]));
    // The invoice has no uuid and these incomes set no accountUUID. Two missing values must not be
    // taken for a match, or every such invoice would appear linked.
    EXPECT_FALSE(FinanceDocuments::linkedIncome(incomes, AccountEntity(AccountFields {})));
}

// Billed is what the documents' statuses say was issued: an act without an income
// ("not issued") or with an expected one ("waiting") is not billed.
TEST(FinanceDocumentsIssued, OnlyIssuedClientDocumentsAreBilled)
{
    struct Case {
        const char* name;
        // When absent, the list of incomes stays empty and the documents have nothing that names
        // them.
        std::optional<IncomeStatus> linked; // none: no income names the document
        bool issued;
    };
    const Case cases[] = {
        {"no income", std::nullopt, false},
        {"expected", IncomeStatus::expected, false},
        {"invoiced", IncomeStatus::invoiced, true},
        {"partly paid", IncomeStatus::partial, true},
        {"paid", IncomeStatus::paid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFields actFields;
        actFields.uuid = QStringLiteral("act-1");
        actFields.workSum = 22103;
        actFields.isExec = 0;
        // A copy with the same sum, also linked to an income below: if executor acts were counted,
        // the billed total would be 44206 instead of 22103.
        ReportFields executorFields = actFields;
        executorFields.uuid = QStringLiteral("act-2");
        executorFields.isExec = 1;
        AccountFields invoiceFields;
        invoiceFields.uuid = QStringLiteral("inv-1");
        invoiceFields.materialSum = 4000;
        QList<IncomeEntity> incomes;
        if (c.linked) {
            for (const char* act : {"act-1", "act-2"}) {
                // The income's own sums are 0, so a billed total above 0 can only come from the
                // document's sum.
                IncomeEntity entry = summaryIncome(FinanceGroup::works, 0, 0);
                entry.id = incomes.size() + 1;
                entry.status = *c.linked;
                entry.reportUUID = QString::fromLatin1(act);
                incomes << entry;
            }
            IncomeEntity entry = summaryIncome(FinanceGroup::materials, 0, 0);
            entry.id = 9;
            entry.status = *c.linked;
            entry.accountUUID = QStringLiteral("inv-1");
            incomes << entry;
        }
        const QList<ReportEntity> acts {ReportEntity(actFields), ReportEntity(executorFields)};
        // The result of the lookup is passed on unchecked, so isIssued must also accept an absent
        // income and answer no.
        EXPECT_EQ(FinanceDocuments::isIssued(FinanceDocuments::linkedIncome(incomes, acts[0])), c.issued);
        EXPECT_EQ(FinanceDocuments::issuedActTotal(acts, incomes), c.issued ? 22103 : 0);
        EXPECT_EQ(FinanceDocuments::issuedInvoiceTotal({AccountEntity(invoiceFields)}, incomes), c.issued ? 4000 : 0);
    }
}

} // namespace
