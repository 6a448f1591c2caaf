/*
 * Turns amount texts into numbers, messages and starting texts, and supplies the dates finance
 * forms use. Both checks and amount() go through read(), so they agree on what counts as a number.
 * Run a check before amount(), which gives 0 for unreadable text too.
 */
#include "ui/screens/projects/finance/finance_form.h"

#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// A parse failure becomes an empty result, so the callers need no exception handling.
std::optional<double> read(const QString& text)
{
    try {
        return NumberHelper::stringToDouble(text);
    } catch (const NumberFormatError&) {
        return std::nullopt;
    }
}

} // namespace

namespace FinanceForm {

std::optional<QString> sumError(const QString& text, const AppLocalizations& loc)
{
    if (text.trimmed().isEmpty())
        return loc.finance_sum_required();
    const std::optional<double> value = read(text);
    if (!value)
        return loc.finance_sum_not_number();
    if (*value <= 0)
        return loc.finance_sum_positive();
    return std::nullopt;
}

std::optional<QString> optionalAmountError(const QString& text, const AppLocalizations& loc)
{
    if (read(text))
        return std::nullopt;
    return loc.finance_sum_not_number();
}

double amount(const QString& text)
{
    return read(text).value_or(0.0);
}

QString fieldText(double amount)
{
    return amount == 0 ? QString() : NumberHelper::amountFieldText(amount);
}

void acceptAmountsOnly(QLineEdit* field)
{
    // The field owns the validator. The pattern limits the characters, not their order, so "1.,2"
    // can be typed and is left to the checks.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QDate firstDay(const QDate& today)
{
    return QDate(today.year() - 5, 1, 1);
}

QDate lastDay(const QDate& today)
{
    // With today in 2024 the last day offered is 1 January 2029, not the end of that year.
    return QDate(today.year() + 5, 1, 1);
}

DateTimeValue dayStart(const QDate& day)
{
    return DateTimeValue::fromQDateTime(QDateTime(day, QTime(0, 0)));
}

QString dateText(const std::optional<DateTimeValue>& date, bool dash)
{
    if (!date)
        return dash ? QStringLiteral("—") : QString();
    return date->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace FinanceForm
