#pragma once

#include "ground/date_time_value.h"

#include <QDate>
#include <QString>

#include <optional>

class AppLocalizations;
class QLineEdit;

// The rules the income and expense forms share: how amounts fill and leave their
// fields, the sum's check, and the days the date picker offers.
namespace FinanceForm {

// The message under a sum field, or none when the text is a sum above 0: empty or
// blanks only "Укажите сумму"; no number "Введите сумму числом"; 0 or less "Сумма
// должна быть больше нуля" (in Russian; the catalogue's text in other languages).
std::optional<QString> sumError(const QString& text, const AppLocalizations& loc);
// The message under a field that may stay empty (the paid sum): none when it is
// empty or a number, else "Введите сумму числом".
std::optional<QString> optionalAmountError(const QString& text, const AppLocalizations& loc);
// A checked field's text as an amount (empty gives 0).
double amount(const QString& text);
// The text a field starts with: empty for 0, else the amount as the field reads it
// back in every language.
QString fieldText(double amount);
// Keeps a field's input to digits, points and commas.
void acceptAmountsOnly(QLineEdit* field);

// The picker offers 1 January five years before today's year to 1 January five
// years after it.
QDate firstDay(const QDate& today);
QDate lastDay(const QDate& today);
// A picked day at 00:00 local time.
DateTimeValue dayStart(const QDate& day);
// The date as the forms and lists show it: "dd.MM.yyyy"; "—" for none when
// `dash`, else the empty text.
QString dateText(const std::optional<DateTimeValue>& date, bool dash = false);

} // namespace FinanceForm
