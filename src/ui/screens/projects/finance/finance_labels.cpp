#include "ui/screens/projects/finance/finance_labels.h"

#include "ui/themes/theme.h"

namespace FinanceLabels {

QString label(FinanceGroup group)
{
    switch (group) {
    case FinanceGroup::works:
        return QStringLiteral("Работы");
    case FinanceGroup::materials:
        return QStringLiteral("Материалы");
    case FinanceGroup::other:
        break;
    }
    return QStringLiteral("Прочее");
}

QString label(IncomeSourceType source)
{
    switch (source) {
    case IncomeSourceType::estimate:
        return QStringLiteral("Оплата по смете");
    case IncomeSourceType::prepayment:
        return QStringLiteral("Аванс");
    case IncomeSourceType::interim:
        return QStringLiteral("Промежуточный платёж");
    case IncomeSourceType::finalPayment:
        return QStringLiteral("Финальный расчёт");
    case IncomeSourceType::extraWork:
        return QStringLiteral("Доп. работы");
    case IncomeSourceType::materialsSale:
        return QStringLiteral("Продажа материалов");
    case IncomeSourceType::other:
        break;
    }
    return QStringLiteral("Прочее");
}

QString label(IncomeStatus status)
{
    switch (status) {
    case IncomeStatus::expected:
        return QStringLiteral("Ожидается");
    case IncomeStatus::invoiced:
        return QStringLiteral("Выставлен счёт");
    case IncomeStatus::partial:
        return QStringLiteral("Частично оплачено");
    case IncomeStatus::paid:
        break;
    }
    return QStringLiteral("Оплачено");
}

QString label(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("Наличные");
    case PaymentMethod::transfer:
        return QStringLiteral("Перевод");
    case PaymentMethod::card:
        return QStringLiteral("Карта");
    case PaymentMethod::bankAccount:
        return QStringLiteral("Расчётный счёт");
    case PaymentMethod::unspecified:
        break;
    }
    return QStringLiteral("Не важно");
}

QString label(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::materials:
        return QStringLiteral("Материалы");
    case ExpenseCategory::masters:
        return QStringLiteral("Работа мастеров");
    case ExpenseCategory::delivery:
        return QStringLiteral("Доставка");
    case ExpenseCategory::toolRent:
        return QStringLiteral("Аренда инструмента");
    case ExpenseCategory::garbage:
        return QStringLiteral("Вывоз мусора");
    case ExpenseCategory::transport:
        return QStringLiteral("Транспорт");
    case ExpenseCategory::purchases:
        return QStringLiteral("Закупки");
    case ExpenseCategory::other:
        return QStringLiteral("Прочее");
    case ExpenseCategory::executorAct:
        break;
    }
    return QStringLiteral("Акт исполнителя");
}

QString label(IncomeFilter filter)
{
    switch (filter) {
    case IncomeFilter::all:
        return QStringLiteral("Все");
    case IncomeFilter::expected:
        return QStringLiteral("Ожидается");
    case IncomeFilter::paid:
        return QStringLiteral("Оплачено");
    case IncomeFilter::overdue:
        break;
    }
    return QStringLiteral("Просрочено");
}

QString label(ExpenseFilter filter)
{
    switch (filter) {
    case ExpenseFilter::all:
        return QStringLiteral("Все");
    case ExpenseFilter::paid:
        return QStringLiteral("Оплачено");
    case ExpenseFilter::unpaid:
        break;
    }
    return QStringLiteral("Не оплачено");
}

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

const QList<IncomeStatus>& statuses()
{
    static const QList<IncomeStatus> all {
        IncomeStatus::expected, IncomeStatus::invoiced, IncomeStatus::partial, IncomeStatus::paid};
    return all;
}

const QList<PaymentMethod>& paymentMethods()
{
    static const QList<PaymentMethod> all {PaymentMethod::cash, PaymentMethod::transfer, PaymentMethod::card,
        PaymentMethod::bankAccount, PaymentMethod::unspecified};
    return all;
}

const QList<ExpenseCategory>& categories()
{
    static const QList<ExpenseCategory> all {ExpenseCategory::materials, ExpenseCategory::masters,
        ExpenseCategory::delivery, ExpenseCategory::toolRent, ExpenseCategory::garbage, ExpenseCategory::transport,
        ExpenseCategory::purchases, ExpenseCategory::other, ExpenseCategory::executorAct};
    return all;
}

} // namespace FinanceLabels
