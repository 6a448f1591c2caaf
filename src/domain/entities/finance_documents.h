#pragma once

#include "domain/entities/account_entity.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/report_entity.h"

#include <QList>

#include <optional>

// How a project's acts and invoices meet its incomes on the finance screens.
namespace FinanceDocuments {

// The client acts (isExec not 1; absent counts as a client act) and the executor acts.
QList<ReportEntity> clientActs(const QList<ReportEntity>& acts);
QList<ReportEntity> executorActs(const QList<ReportEntity>& acts);

// Copies ordered newest dateCreate first; an undated document counts as dated at the
// epoch and so comes last. Equal dates keep their order.
QList<ReportEntity> newestFirst(QList<ReportEntity> acts);
QList<AccountEntity> newestFirst(QList<AccountEntity> invoices);

// The income that settles the document: the first of `incomes` (newest date first)
// whose link names the document's uuid and that is stored (has an id); none when no
// income does. With several, the newest wins.
std::optional<IncomeEntity> linkedIncome(const QList<IncomeEntity>& incomes, const AccountEntity& invoice);
std::optional<IncomeEntity> linkedIncome(const QList<IncomeEntity>& incomes, const ReportEntity& act);

// Whether a document was issued to the client: its linked income is invoiced, partly
// paid or paid. Without a linked income, or with one that is only expected, it was
// not (its status reads "not issued" or "waiting").
bool isIssued(const std::optional<IncomeEntity>& linked);

// What was billed to the client: the work sums of the issued client acts (executor
// acts never count) and the material sums of the issued invoices; a missing sum is 0.
double issuedActTotal(const QList<ReportEntity>& acts, const QList<IncomeEntity>& incomes);
double issuedInvoiceTotal(const QList<AccountEntity>& invoices, const QList<IncomeEntity>& incomes);

} // namespace FinanceDocuments
