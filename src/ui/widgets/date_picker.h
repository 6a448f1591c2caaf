#pragma once

#include <QDate>

#include <QCoroTask>

#include <functional>

class QWidget;

// The date picker of the forms: a dialog over a page with a calendar that offers the
// days from `first` to `last`, an OK and a cancel button.
namespace DatePicker {

// The day the calendar opens on: `initial`, or the nearest day the range offers
// when it lies outside it.
QDate openingDay(const QDate& initial, const QDate& first, const QDate& last);

// Opens the dialog (the owner's child "datePickerDialog", its calendar the child
// "datePicker") on openingDay(initial, first, last). OK, or a double click or Enter
// on a day, passes the chosen day to `picked`; cancelling or closing the dialog
// changes nothing. It is drawn in the program's theme in night mode (set by hand or
// automatic) and in the light theme otherwise.
QCoro::Task<> open(QWidget* owner, QDate initial, QDate first, QDate last, std::function<void(QDate)> picked);

} // namespace DatePicker
