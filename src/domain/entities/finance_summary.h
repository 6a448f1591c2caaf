#pragma once

#include <QList>

#include <optional>

class ExpenseEntity;
class IncomeEntity;

// The money of one finance group (or of the whole project): planned, billed,
// received and spent, and what follows from them.
struct FinanceGroupSummary {
    double plan = 0.0; // the estimate's amount
    double invoiced = 0.0; // billed to the client in acts and invoices
    double received = 0.0; // the incomes' paid sums
    double incomeTotal = 0.0; // the incomes' sums, whatever their status
    double expenses = 0.0; // the paid expenses
    double profit = 0.0; // received − expenses
    double debt = 0.0; // still to be received, never below 0 (see buildGroup)
    double payable = 0.0; // the unpaid expenses
    std::optional<double> margin; // profit / received × 100; absent while nothing is received
    double execActs = 0.0; // the executor acts' sums (works and total only)
    double reworks = 0.0; // the rework agreements' sums (works and total only); already part of the plan

    bool operator==(const FinanceGroupSummary&) const = default;

    // What the way from estimate to money is measured against: the plan, else the
    // incomes recorded, else what was billed. (The debt counts from the largest.)
    double pipelineBase() const;
    // amount / pipelineBase(), limited to 0..1; 0 when there is no base.
    double pipelineFraction(double amount) const;
};

// A project's finances by group and in total. A plain value computed afresh from
// what it is given; it reads nothing and is never stored.
struct FinanceSummary {
    FinanceGroupSummary works;
    FinanceGroupSummary materials;
    FinanceGroupSummary other;
    FinanceGroupSummary total;

    bool operator==(const FinanceSummary&) const = default;

    // The act and invoice totals are formed by the caller: the work sums of the client
    // acts and the material sums of the invoices that were issued to the client
    // (FinanceDocuments::issuedActTotal, issuedInvoiceTotal), the executor acts' work
    // sums and the reworks' sums. Executor acts are reported in execActs only; they
    // are neither expenses nor part of the profit. Reworks are reported in reworks
    // only: their works are lines of the estimate, so the plan holds them already.
    static FinanceSummary calc(const QList<ExpenseEntity>& expenses, const QList<IncomeEntity>& incomes,
        double execActTotal, double invoiceTotal, double clientActTotal, double projectMaterialSum,
        double projectWorkSum, double reworkTotal = 0.0);

    // One group from its sums. The debt is what is still to come of the largest of
    // the plan, what was billed and the incomes recorded: a client who was billed
    // part of the estimate still owes the rest of it.
    static FinanceGroupSummary buildGroup(double plan, double invoiced, double received, double incomeTotal,
        double expenses, double payable, double execActs = 0.0, double reworks = 0.0);
};
