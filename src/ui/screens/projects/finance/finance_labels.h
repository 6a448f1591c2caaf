#pragma once

#include "domain/entities/finance_lists.h"
#include "domain/entities/finance_types.h"

#include <QColor>
#include <QList>
#include <QString>

struct Hues;

// The fixed Russian names the finance screens give the kinds of money entries, and
// the colours of groups and income statuses.
namespace FinanceLabels {

QString label(FinanceGroup group);
QString label(IncomeSourceType source);
QString label(IncomeStatus status);
QString label(PaymentMethod method);
QString label(ExpenseCategory category);
QString label(IncomeFilter filter);
QString label(ExpenseFilter filter);

// Works blue, materials brown, other blue-grey.
QColor colour(FinanceGroup group, const Hues& hues);
// Expected blue-grey, invoiced indigo, partly paid orange, paid green.
QColor colour(IncomeStatus status, const Hues& hues);

// Every value of each kind, in the stored order.
const QList<FinanceGroup>& groups();
const QList<IncomeSourceType>& sourceTypes();
const QList<IncomeStatus>& statuses();
const QList<PaymentMethod>& paymentMethods();
const QList<ExpenseCategory>& categories();

} // namespace FinanceLabels
