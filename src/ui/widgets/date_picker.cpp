/*
 * Shows a calendar dialog over a page and hands the accepted day to a callback. open() is a
 * coroutine that first reads the stored night setting, then builds the dialog. It ends as soon as
 * the dialog is open; the choice arrives later through the dialog's signals.
 */
#include "ui/widgets/date_picker.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DatePicker {

// Clamps the day to the range: for 10 to 20 May, 5 May gives 10 May, 25 May gives 20 May and 15
// May stays. An invalid bound does not limit its side.
QDate openingDay(const QDate& initial, const QDate& first, const QDate& last)
{
    // With no day to start from, the range's first day is used, which is itself invalid when the
    // range has no start.
    if (!initial.isValid())
        return first;
    if (first.isValid() && initial < first)
        return first;
    if (last.isValid() && initial > last)
        return last;
    return initial;
}

QCoro::Task<> open(QWidget* owner, QDate initial, QDate first, QDate last, std::function<void(QDate)> picked)
{
    QPointer<QWidget> self(owner);
    bool night = false;
    if (AppScope* scope = AppScope::of(owner)) {
        std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
        const NightThemeEntity stored = co_await storage->getNightTheme();
        // A flag that was never stored counts as off.
        night = stored.isNight.value_or(false) || stored.isAutoNight.value_or(false);
    }
    // The page may have been closed during the wait, and everything below needs it as parent.
    if (!self)
        co_return;
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    // The dialog frees itself once closed, so each call builds a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Theme theme = night ? currentTheme(owner) : Theme::makeLight();
    dialog->setPalette(theme.palette());
    dialog->setStyleSheet(theme.styleSheet());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePicker"));
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(openingDay(initial, first, last));
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    const auto loc = currentAppLocalizations(owner);
    buttons->button(QDialogButtonBox::Ok)->setText(loc->ok());
    buttons->button(QDialogButtonBox::Cancel)->setText(loc->cancel());
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The dialog and its calendar still exist while accepted() is emitted, so the day can be read
    // here. With the owner as context, the callback cannot run after the owner is gone.
    QObject::connect(dialog, &QDialog::accepted, owner, [calendar, picked = std::move(picked)] {
        if (picked && calendar->selectedDate().isValid())
            picked(calendar->selectedDate());
    });
    dialog->open();
}

} // namespace DatePicker
