/*
 * Maps the finance enums to localized names and to theme colours, and lists their values in a
 * fixed order. Each switch has no default, and its last case leaves the switch for the return
 * below it. The value lists drive chips and drop-downs, where a position stands for a value, so
 * the order of a list is part of how the screens work. The labels() template in the header joins
 * the two halves by naming a list's values in order.
 */
#include "ui/screens/projects/finance/finance_labels.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"

namespace FinanceLabels {

// A value without a case of its own would also get the "other" text. With no default, compilers
// can warn when a new group is not handled here.
QString label(FinanceGroup group, const AppLocalizations& loc)
{
    switch (group) {
    case FinanceGroup::works:
        return loc.finance_works();
    case FinanceGroup::materials:
        return loc.finance_materials();
    case FinanceGroup::other:
        break;
    }
    return loc.finance_other();
}

// The final return uses the same "other" text as the groups do, so changing that catalogue entry
// changes both.
QString label(IncomeSourceType source, const AppLocalizations& loc)
{
    switch (source) {
    case IncomeSourceType::estimate:
        return loc.finance_source_estimate();
    case IncomeSourceType::prepayment:
        return loc.finance_source_prepayment();
    case IncomeSourceType::interim:
        return loc.finance_source_interim();
    case IncomeSourceType::finalPayment:
        return loc.finance_source_final();
    case IncomeSourceType::extraWork:
        return loc.finance_source_extra_work();
    case IncomeSourceType::materialsSale:
        return loc.finance_source_materials_sale();
    case IncomeSourceType::other:
        break;
    }
    return loc.finance_other();
}

// The return after the switch belongs to paid, so a new status needs its own case or it would be
// shown as paid.
QString label(IncomeStatus status, const AppLocalizations& loc)
{
    switch (status) {
    case IncomeStatus::expected:
        return loc.finance_status_expected();
    case IncomeStatus::invoiced:
        return loc.finance_status_invoiced();
    case IncomeStatus::partial:
        return loc.finance_status_partial();
    case IncomeStatus::paid:
        break;
    }
    return loc.finance_paid();
}

// Unspecified is a real choice with its own text, and it also serves as the fallback.
QString label(PaymentMethod method, const AppLocalizations& loc)
{
    switch (method) {
    case PaymentMethod::cash:
        return loc.finance_method_cash();
    case PaymentMethod::transfer:
        return loc.finance_method_transfer();
    case PaymentMethod::card:
        return loc.finance_method_card();
    case PaymentMethod::bankAccount:
        return loc.finance_method_bank_account();
    case PaymentMethod::unspecified:
        break;
    }
    return loc.finance_method_unspecified();
}

// Materials and other reuse the group texts. Here other has its own case, and the fallback is the
// executor act, so a new category must be added above it.
QString label(ExpenseCategory category, const AppLocalizations& loc)
{
    switch (category) {
    case ExpenseCategory::materials:
        return loc.finance_materials();
    case ExpenseCategory::masters:
        return loc.finance_category_masters();
    case ExpenseCategory::delivery:
        return loc.finance_category_delivery();
    case ExpenseCategory::toolRent:
        return loc.finance_category_tool_rent();
    case ExpenseCategory::garbage:
        return loc.finance_category_garbage();
    case ExpenseCategory::transport:
        return loc.finance_category_transport();
    case ExpenseCategory::purchases:
        return loc.finance_category_purchases();
    case ExpenseCategory::other:
        return loc.finance_other();
    case ExpenseCategory::executorAct:
        break;
    }
    return loc.finance_category_executor_act();
}

// Expected and paid take the same texts as the statuses of those names, so a chip and an entry's
// status read alike. Overdue is a filter only and has its own text.
QString label(IncomeFilter filter, const AppLocalizations& loc)
{
    switch (filter) {
    case IncomeFilter::all:
        return loc.finance_filter_all();
    case IncomeFilter::expected:
        return loc.finance_status_expected();
    case IncomeFilter::paid:
        return loc.finance_paid();
    case IncomeFilter::overdue:
        break;
    }
    return loc.finance_filter_overdue();
}

// All and paid share their texts with the income filter; unpaid has its own.
QString label(ExpenseFilter filter, const AppLocalizations& loc)
{
    switch (filter) {
    case ExpenseFilter::all:
        return loc.finance_filter_all();
    case ExpenseFilter::paid:
        return loc.finance_paid();
    case ExpenseFilter::unpaid:
        break;
    }
    return loc.finance_filter_unpaid();
}

QString failureText(const QString& message, const AppLocalizations& loc)
{
    // Only an exact match with the holder's constant is translated. A message that merely contains
    // that text is returned unchanged.
    return message == FinanceBloc::kNoProjectHeld ? loc.finance_not_loaded() : message;
}

// The shades come from the caller's hues, so this function fixes only which hue a group gets.
QColor colour(FinanceGroup group, const Hues& hues)
{
    switch (group) {
    case FinanceGroup::works:
        return hues.blue;
    case FinanceGroup::materials:
        return hues.brown;
    case FinanceGroup::other:
        break;
    }
    return hues.blueGrey;
}

// Follows the same pattern as label() for statuses: green is the fallback as well as the colour of
// paid.
QColor colour(IncomeStatus status, const Hues& hues)
{
    switch (status) {
    case IncomeStatus::expected:
        return hues.blueGrey;
    case IncomeStatus::invoiced:
        return hues.indigo;
    case IncomeStatus::partial:
        return hues.orange;
    case IncomeStatus::paid:
        break;
    }
    return hues.green;
}

// The forms' group chips use these positions directly, while the list pages shift them by one for
// their "all groups" chip. The list is built on the first call and lives until the program ends,
// so the reference can be kept.
const QList<FinanceGroup>& groups()
{
    static const QList<FinanceGroup> all {FinanceGroup::works, FinanceGroup::materials, FinanceGroup::other};
    return all;
}

const QList<IncomeSourceType>& sourceTypes()
{
    static const QList<IncomeSourceType> all {IncomeSourceType::estimate, IncomeSourceType::prepayment,
        IncomeSourceType::interim, IncomeSourceType::finalPayment, IncomeSourceType::extraWork,
        IncomeSourceType::materialsSale, IncomeSourceType::other};
    return all;
}

// Must be extended together with the enum and both switches over IncomeStatus, since nothing here
// derives one from another.
const QList<IncomeStatus>& statuses()
{
    static const QList<IncomeStatus> all {
        IncomeStatus::expected, IncomeStatus::invoiced, IncomeStatus::partial, IncomeStatus::paid};
    return all;
}

// The form's drop-down turns a row back into a method through this list: row 1 gives transfer. Its
// labels must therefore be built from the same list.
const QList<PaymentMethod>& paymentMethods()
{
    static const QList<PaymentMethod> all {PaymentMethod::cash, PaymentMethod::transfer, PaymentMethod::card,
        PaymentMethod::bankAccount, PaymentMethod::unspecified};
    return all;
}

// A new category must be added here as well as in label(); the compiler does not notice when it is
// absent from this list.
const QList<ExpenseCategory>& categories()
{
    static const QList<ExpenseCategory> all {ExpenseCategory::materials, ExpenseCategory::masters,
        ExpenseCategory::delivery, ExpenseCategory::toolRent, ExpenseCategory::garbage, ExpenseCategory::transport,
        ExpenseCategory::purchases, ExpenseCategory::other, ExpenseCategory::executorAct};
    return all;
}

} // namespace FinanceLabels
