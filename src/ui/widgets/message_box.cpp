/*
 * Shows modal dialogs, or answers them from queues without showing anything. Each blocking method
 * first records what it would show, then either takes a queued reply or builds its dialog with the
 * matching factory method, runs it and translates the result. The record and the queues live in
 * one shared TestHooks object, so replies are used up in the order in which dialogs are asked for,
 * whichever screen asks. A queued reply replaces the real dialog even when test mode is off.
 */
#include "ui/widgets/message_box.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <deque>
#include <memory>

namespace {

// Shared by all the static methods. Both queues are filled at the back and emptied from the front;
// choices are kept apart from answers, so a queued answer has no effect on choose().
struct TestHooks {
    bool testMode = false;
    std::deque<MessageBox::Answer> answers;
    std::deque<std::optional<int>> choices;
    QList<MessageBox::Asked> asked;
};

TestHooks& hooks()
{
    static TestHooks instance;
    return instance;
}

// Test mode is on when a test asked for it or when the process runs on the private
// test folders, so that a test that forgot to pre-answer never blocks on a dialog.
bool inTestMode()
{
    return hooks().testMode || QStandardPaths::isTestModeEnabled();
}

// In test mode: the pre-set answer, or Dismiss.
MessageBox::Answer preAnswered()
{
    auto& h = hooks();
    // Dismiss is also the fallback for an empty queue, so a forgotten answer never confirms
    // anything.
    if (h.answers.empty())
        return MessageBox::Answer::Dismiss;
    const MessageBox::Answer answer = h.answers.front();
    h.answers.pop_front();
    return answer;
}

} // namespace

MessageBox::Answer MessageBox::question(QWidget* parent, const QString& question, const QString& confirmText,
    const QString& dismissText, const QString& text)
{
    // Recorded before the test check, so real dialogs are listed as well as answered ones.
    hooks().asked.append({question, text, {confirmText, dismissText}});
    if (inTestMode() || !hooks().answers.empty())
        return preAnswered();

    // The caller owns what the factory returns. Deleting the box here, rather than leaving it to
    // its parent, keeps finished dialogs from piling up under a long-lived page.
    std::unique_ptr<QMessageBox> box(questionDialog(parent, question, confirmText, dismissText, text));
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // Only the accepting button confirms; no clicked button at all also reads as Dismiss.
    return clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole ? Answer::Confirm : Answer::Dismiss;
}

QMessageBox* MessageBox::questionDialog(QWidget* parent, const QString& question, const QString& confirmText,
    const QString& dismissText, const QString& text)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(question);
    // Without a separate text the question fills the body too, so the box is never blank.
    box->setText(text.isEmpty() ? question : text);
    box->addButton(confirmText, QMessageBox::AcceptRole);
    box->addButton(dismissText, QMessageBox::RejectRole);
    return box;
}

MessageBox::Answer MessageBox::askToSave(QWidget* parent, const QString& question, const QString& saveText,
    const QString& discardText, const QString& cancelText)
{
    hooks().asked.append({question, QString(), {saveText, discardText, cancelText}});
    if (inTestMode() || !hooks().answers.empty())
        return preAnswered();

    std::unique_ptr<QMessageBox> box(askToSaveDialog(parent, question, saveText, discardText, cancelText));
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // The save button is recognised as the default button set in askToSaveDialog(); giving another
    // button that place would change which one confirms.
    if (clicked && clicked == box->defaultButton())
        return Answer::Confirm;
    return clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole ? Answer::Decline : Answer::Dismiss;
}

QMessageBox* MessageBox::askToSaveDialog(QWidget* parent, const QString& question, const QString& saveText,
    const QString& discardText, const QString& cancelText)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(question);
    box->setText(question);
    QPushButton* save = box->addButton(saveText, QMessageBox::AcceptRole);
    box->addButton(discardText, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(cancelText, QMessageBox::RejectRole);
    box->setDefaultButton(save);
    // Esc and closing the window then count as the cancel button, which askToSave() reads as
    // Dismiss, not as leaving without saving.
    box->setEscapeButton(cancel);
    return box;
}

void MessageBox::information(QWidget* parent, const QString& title, const QString& text, const QString& closeText)
{
    hooks().asked.append({title, text, {closeText}});
    if (inTestMode() || !hooks().answers.empty()) {
        // A notice uses up one queued answer although it returns nothing. With a single Confirm
        // queued in test mode, a notice followed by a question leaves the question with Dismiss.
        preAnswered();
        return;
    }
    std::unique_ptr<QMessageBox> box(informationDialog(parent, title, text, closeText));
    box->exec();
}

QMessageBox* MessageBox::informationDialog(
    QWidget* parent, const QString& title, const QString& text, const QString& closeText)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setText(text);
    box->addButton(closeText, QMessageBox::AcceptRole);
    return box;
}

QDialog* MessageBox::choiceDialog(QWidget* parent, const QString& title, const QString& text,
    const QStringList& choices, int defaultChoice, const QString& confirmText, const QString& dismissText)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("choiceDialog"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    if (!text.isEmpty()) {
        auto* message = new QLabel(text, dialog);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    auto* group = new QButtonGroup(dialog);
    for (int i = 0; i < choices.size(); ++i) {
        auto* option = new QRadioButton(choices[i], dialog);
        option->setChecked(i == defaultChoice);
        // The id is the index in the list, which lets choose() return checkedId() directly. A
        // defaultChoice outside the list leaves no option selected.
        group->addButton(option, i);
        layout->addWidget(option);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* confirm = buttons->addButton(confirmText, QDialogButtonBox::AcceptRole);
    confirm->setDefault(true);
    buttons->addButton(dismissText, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

std::optional<int> MessageBox::choose(QWidget* parent, const QString& title, const QString& text,
    const QStringList& choices, int defaultChoice, const QString& confirmText, const QString& dismissText)
{
    // The options come first, then the two buttons: two choices are recorded as four entries.
    hooks().asked.append({title, text, choices + QStringList {confirmText, dismissText}});
    auto& h = hooks();
    if (inTestMode() || !h.choices.empty()) {
        // An empty queue and a queued empty choice give the same result, a dismissed dialog.
        if (h.choices.empty())
            return std::nullopt;
        const std::optional<int> choice = h.choices.front();
        h.choices.pop_front();
        return choice;
    }
    QDialog* dialog = choiceDialog(parent, title, text, choices, defaultChoice, confirmText, dismissText);
    const int result = dialog->exec();
    // The selection must be read before the dialog is deleted, since the group is its child.
    const auto* group = dialog->findChild<QButtonGroup*>();
    const int chosen = group ? group->checkedId() : -1;
    delete dialog;
    // checkedId() is -1 when nothing is selected, so confirming without a selection counts as
    // dismissed.
    if (result != QDialog::Accepted || chosen < 0)
        return std::nullopt;
    return chosen;
}

void MessageBox::setNextChoice(std::optional<int> choice)
{
    hooks().choices.push_back(choice);
}

void MessageBox::setTestMode(bool on)
{
    hooks().testMode = on;
    // Left-over replies would go on suppressing real dialogs after test mode ends, so both queues
    // are emptied. The record of asked dialogs stays until it is taken.
    if (!on) {
        hooks().answers.clear();
        hooks().choices.clear();
    }
}

void MessageBox::setNextAnswer(Answer answer)
{
    hooks().answers.push_back(answer);
}

QList<MessageBox::Asked> MessageBox::takeAsked()
{
    QList<Asked> asked;
    // Swapping with an empty list hands over the record and resets it in one step.
    asked.swap(hooks().asked);
    return asked;
}

QStringList MessageBox::takeAskedTitles()
{
    QStringList titles;
    // This empties the same record, so a takeAsked() right after it returns nothing; call just one
    // of the two for a given set of dialogs.
    for (const Asked& asked : takeAsked())
        titles << asked.title;
    return titles;
}
