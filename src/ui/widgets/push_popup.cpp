/*
 * Shows a push message in a plain modal dialog with a bold title, a wrapped text and an OK button
 * that closes it.
 */
#include "ui/widgets/push_popup.h"

#include "l10n/app_localizations.h"
#include "ui/widgets/page.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void PushNotificationPopup::show(QWidget* over, const PushEntity& message)
{
    auto* dialog = new QDialog(over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modal: a click outside it does not close it.
    dialog->setModal(true);
    // A missing title leaves both the window title and the heading empty; a missing display text
    // does the same for the body.
    dialog->setWindowTitle(message.title.value_or(QString()));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(message.title.value_or(QString()), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    auto* body = new QLabel(message.displayData().value_or(QString()), dialog);
    body->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(currentAppLocalizations(over)->ok(), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addWidget(buttons);
    // Returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->open();
}
