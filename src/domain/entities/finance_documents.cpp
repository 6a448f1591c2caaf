/*
 * Orders a project's acts and invoices by date, splits the acts by kind, finds the income linked
 * to a document and adds up what was billed. Both totals follow one path: linkedIncome looks an
 * income up by the document's uuid, isIssued judges its status, and only then does the sum count.
 * No state is kept between calls. Nothing here sorts the incomes, so the caller must pass them
 * newest first for the newest link to win.
 */
#include "domain/entities/finance_documents.h"

#include <algorithm>

namespace {

template <typename Document>
QList<Document> sortedNewestFirst(QList<Document> documents)
{
    std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
        // A missing date becomes 0 microseconds, so a document dated before 1970 sorts even after
        // the undated ones.
        const qint64 left = a.dateCreate ? a.dateCreate->microsSinceEpoch : 0;
        const qint64 right = b.dateCreate ? b.dateCreate->microsSinceEpoch : 0;
        // The strict comparison leaves equal dates unordered, which the sort requires and which
        // lets the stable sort keep their order.
        return left > right;
    });
    return documents;
}

// The member pointer selects which link is compared, so invoices and acts share one search.
std::optional<IncomeEntity> firstLinked(
    const QList<IncomeEntity>& incomes, const std::optional<QString>& uuid, std::optional<QString> IncomeEntity::*link)
{
    // A document without a uuid can have no link; the check also protects the dereference in the
    // loop.
    if (!uuid)
        return std::nullopt;
    for (const IncomeEntity& income : incomes) {
        const std::optional<QString>& linked = income.*link;
        if (linked && *linked == *uuid)
            return income.id ? std::optional<IncomeEntity>(income) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

namespace FinanceDocuments {

QList<ReportEntity> clientActs(const QList<ReportEntity>& acts)
{
    QList<ReportEntity> found;
    for (const ReportEntity& act : acts)
        if (act.isExec.value_or(0) != 1)
            found << act;
    return found;
}

QList<ReportEntity> executorActs(const QList<ReportEntity>& acts)
{
    QList<ReportEntity> found;
    for (const ReportEntity& act : acts)
        if (act.isExec.value_or(0) == 1)
            found << act;
    return found;
}

QList<ReportEntity> newestFirst(QList<ReportEntity> acts)
{
    return sortedNewestFirst(std::move(acts));
}

QList<AccountEntity> newestFirst(QList<AccountEntity> invoices)
{
    return sortedNewestFirst(std::move(invoices));
}

std::optional<IncomeEntity> linkedIncome(const QList<IncomeEntity>& incomes, const AccountEntity& invoice)
{
    return firstLinked(incomes, invoice.uuid, &IncomeEntity::accountUUID);
}

std::optional<IncomeEntity> linkedIncome(const QList<IncomeEntity>& incomes, const ReportEntity& act)
{
    return firstLinked(incomes, act.uuid, &IncomeEntity::reportUUID);
}

bool isIssued(const std::optional<IncomeEntity>& linked)
{
    if (!linked)
        return false;
    // With no default case, compilers can warn when a new status is not handled here.
    switch (linked->status) {
    case IncomeStatus::invoiced:
    case IncomeStatus::partial:
    case IncomeStatus::paid:
        return true;
    case IncomeStatus::expected:
        return false;
    }
    return false;
}

double issuedActTotal(const QList<ReportEntity>& acts, const QList<IncomeEntity>& incomes)
{
    // With client acts of 100 (income paid) and 50 (income expected) and an executor act of 70,
    // the total is 100.
    double total = 0.0;
    for (const ReportEntity& act : clientActs(acts))
        if (isIssued(linkedIncome(incomes, act)))
            total += act.workSum.value_or(0.0);
    return total;
}

double issuedInvoiceTotal(const QList<AccountEntity>& invoices, const QList<IncomeEntity>& incomes)
{
    double total = 0.0;
    for (const AccountEntity& invoice : invoices)
        if (isIssued(linkedIncome(incomes, invoice)))
            total += invoice.materialSum.value_or(0.0);
    return total;
}

} // namespace FinanceDocuments
