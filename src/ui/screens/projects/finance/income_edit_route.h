#pragma once

#include <QVariantMap>

class AccountEntity;
class ReportEntity;

// The argument maps of the income edit route: the one place that writes them, for
// the finances overview, the finance documents screen and the income list.
namespace IncomeEditRoute {

// A new income of the project.
QVariantMap newIncome(qint64 projectId);
// The stored income with this local id.
QVariantMap editIncome(qint64 projectId, qint64 incomeId);
// A new income that settles the invoice: materials, a sale of materials, invoiced,
// its material sum and "Счёт №<number>".
QVariantMap forInvoice(qint64 projectId, const AccountEntity& invoice);
// A new income that settles the client act: works, an estimate payment, invoiced,
// its work sum and "Акт №<number>".
QVariantMap forAct(qint64 projectId, const ReportEntity& act);

} // namespace IncomeEditRoute
