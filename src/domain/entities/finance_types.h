#pragma once

#include <QString>

#include <optional>

// The kinds of a project's money entries. Each is stored as the index of its value,
// so the order of the values is fixed.
enum class ExpenseCategory {
    materials,
    masters,
    delivery,
    toolRent,
    garbage,
    transport,
    purchases,
    other,
    executorAct
};
enum class FinanceGroup { works, materials, other };
enum class IncomeSourceType { estimate, prepayment, interim, finalPayment, extraWork, materialsSale, other };
enum class IncomeStatus { expected, invoiced, partial, paid };
enum class PaymentMethod { cash, transfer, card, bankAccount, unspecified };

namespace FinanceTypes {

// The value of a stored index; nothing when the index is absent or out of range.
std::optional<ExpenseCategory> expenseCategoryAt(std::optional<qint64> index);
std::optional<FinanceGroup> financeGroupAt(std::optional<qint64> index);
std::optional<IncomeSourceType> incomeSourceTypeAt(std::optional<qint64> index);
std::optional<IncomeStatus> incomeStatusAt(std::optional<qint64> index);
std::optional<PaymentMethod> paymentMethodAt(std::optional<qint64> index);

template <typename E>
qint64 indexOf(E value)
{
    return static_cast<qint64>(value);
}

// The group an entry falls in when none is chosen.
FinanceGroup defaultGroup(ExpenseCategory category);
FinanceGroup defaultGroup(IncomeSourceType sourceType);

// "EnumName.value", e.g. "PaymentMethod.cash".
QString toText(ExpenseCategory value);
QString toText(FinanceGroup value);
QString toText(IncomeSourceType value);
QString toText(IncomeStatus value);
QString toText(PaymentMethod value);

} // namespace FinanceTypes
