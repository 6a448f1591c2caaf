/*
 * Converts the finance enums between stored index, value and text, and picks a default group for a
 * category or income source. The name tables serve both directions: their length bounds the
 * indexes accepted from storage, and their entries supply the text. Each table must therefore
 * match its enum in length and order. Reading an index is checked and may give nothing, while the
 * text functions expect a valid value.
 */
#include "domain/entities/finance_types.h"

#include <array>

namespace {

// N is the length of the enum's name table, so a value added to the enum but not to the table
// would be refused when read back.
template <typename E, size_t N>
std::optional<E> valueAt(std::optional<qint64> index)
{
    // The bounds are compared as qint64, before any narrowing. For payment methods, 4 gives
    // unspecified, while 5 and -1 give nothing.
    if (!index || *index < 0 || *index >= static_cast<qint64>(N))
        return std::nullopt;
    return static_cast<E>(*index);
}

// The index is not checked here, so it must come from a real enum value. IncomeStatus::partial has
// index 2 and becomes "IncomeStatus.partial".
template <size_t N>
QString textOf(const char* enumName, const std::array<const char*, N>& names, qint64 index)
{
    return QLatin1String(enumName) + QLatin1Char('.') + QLatin1String(names[static_cast<size_t>(index)]);
}

// The entries follow the order of the enum values; swapping two would give wrong texts without any
// compile error.
constexpr std::array<const char*, 9> kExpenseCategories
    = {"materials", "masters", "delivery", "toolRent", "garbage", "transport", "purchases", "other", "executorAct"};
constexpr std::array<const char*, 3> kFinanceGroups = {"works", "materials", "other"};
constexpr std::array<const char*, 7> kIncomeSourceTypes
    = {"estimate", "prepayment", "interim", "finalPayment", "extraWork", "materialsSale", "other"};
constexpr std::array<const char*, 4> kIncomeStatuses = {"expected", "invoiced", "partial", "paid"};
constexpr std::array<const char*, 5> kPaymentMethods = {"cash", "transfer", "card", "bankAccount", "unspecified"};

} // namespace

namespace FinanceTypes {

std::optional<ExpenseCategory> expenseCategoryAt(std::optional<qint64> index)
{
    return valueAt<ExpenseCategory, kExpenseCategories.size()>(index);
}

std::optional<FinanceGroup> financeGroupAt(std::optional<qint64> index)
{
    return valueAt<FinanceGroup, kFinanceGroups.size()>(index);
}

std::optional<IncomeSourceType> incomeSourceTypeAt(std::optional<qint64> index)
{
    return valueAt<IncomeSourceType, kIncomeSourceTypes.size()>(index);
}

std::optional<IncomeStatus> incomeStatusAt(std::optional<qint64> index)
{
    return valueAt<IncomeStatus, kIncomeStatuses.size()>(index);
}

std::optional<PaymentMethod> paymentMethodAt(std::optional<qint64> index)
{
    return valueAt<PaymentMethod, kPaymentMethods.size()>(index);
}

FinanceGroup defaultGroup(ExpenseCategory category)
{
    // Every category is listed and there is no default, so compilers can warn about a new one.
    // Garbage and other leave the switch and land in the group other.
    switch (category) {
    case ExpenseCategory::materials:
    case ExpenseCategory::delivery:
    case ExpenseCategory::purchases:
        return FinanceGroup::materials;
    case ExpenseCategory::masters:
    case ExpenseCategory::toolRent:
    case ExpenseCategory::transport:
    case ExpenseCategory::executorAct:
        return FinanceGroup::works;
    case ExpenseCategory::garbage:
    case ExpenseCategory::other:
        break;
    }
    return FinanceGroup::other;
}

FinanceGroup defaultGroup(IncomeSourceType sourceType)
{
    // Payments for the estimate at any stage count as works, even though an estimate can also
    // include materials; only a sale of materials goes to the materials group.
    switch (sourceType) {
    case IncomeSourceType::estimate:
    case IncomeSourceType::prepayment:
    case IncomeSourceType::interim:
    case IncomeSourceType::finalPayment:
    case IncomeSourceType::extraWork:
        return FinanceGroup::works;
    case IncomeSourceType::materialsSale:
        return FinanceGroup::materials;
    case IncomeSourceType::other:
        break;
    }
    return FinanceGroup::other;
}

QString toText(ExpenseCategory value)
{
    return textOf("ExpenseCategory", kExpenseCategories, indexOf(value));
}
QString toText(FinanceGroup value)
{
    return textOf("FinanceGroup", kFinanceGroups, indexOf(value));
}
QString toText(IncomeSourceType value)
{
    return textOf("IncomeSourceType", kIncomeSourceTypes, indexOf(value));
}
// The prefix is part of the result, so equal value names such as "paid" or "other" stay distinct
// between enums.
QString toText(IncomeStatus value)
{
    return textOf("IncomeStatus", kIncomeStatuses, indexOf(value));
}
QString toText(PaymentMethod value)
{
    return textOf("PaymentMethod", kPaymentMethods, indexOf(value));
}

} // namespace FinanceTypes
