#pragma once

#include "domain/entities/finance_lists.h"
#include "domain/entities/finance_types.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class AppLocalizations;
struct Hues;

// The names the finance screens show for the kinds of money entries (the stored
// values are the enums' indexes), and the colours of groups and income statuses.
namespace FinanceLabels {

QString label(FinanceGroup group, const AppLocalizations& loc);
QString label(IncomeSourceType source, const AppLocalizations& loc);
QString label(IncomeStatus status, const AppLocalizations& loc);
QString label(PaymentMethod method, const AppLocalizations& loc);
QString label(ExpenseCategory category, const AppLocalizations& loc);
QString label(IncomeFilter filter, const AppLocalizations& loc);
QString label(ExpenseFilter filter, const AppLocalizations& loc);

// The names of the values, in the list's order.
template <typename E>
QStringList labels(const QList<E>& values, const AppLocalizations& loc)
{
    QStringList names;
    for (E value : values)
        names << label(value, loc);
    return names;
}

// A failure the finance holder announces, as the screens show it: its own notice
// (no project held) in the interface language, any other (a storage error's text)
// as it is.
QString failureText(const QString& message, const AppLocalizations& loc);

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
