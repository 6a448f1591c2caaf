#include "ui/widgets/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <deque>

namespace {

struct TestHooks {
    bool testMode = false;
    std::deque<MessageBox::Answer> answers;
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
    hooks().asked.append({question, text, {confirmText, dismissText}});
    if (inTestMode() || !hooks().answers.empty())
        return preAnswered();

    QMessageBox box(parent);
    box.setWindowTitle(question);
    box.setText(text.isEmpty() ? question : text);
    auto* confirm = box.addButton(confirmText, QMessageBox::AcceptRole);
    box.addButton(dismissText, QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == confirm ? Answer::Confirm : Answer::Dismiss;
}

void MessageBox::information(QWidget* parent, const QString& title, const QString& text, const QString& closeText)
{
    hooks().asked.append({title, text, {closeText}});
    if (inTestMode() || !hooks().answers.empty()) {
        preAnswered();
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.addButton(closeText, QMessageBox::AcceptRole);
    box.exec();
}

void MessageBox::setTestMode(bool on)
{
    hooks().testMode = on;
    if (!on)
        hooks().answers.clear();
}

void MessageBox::setNextAnswer(Answer answer)
{
    hooks().answers.push_back(answer);
}

QList<MessageBox::Asked> MessageBox::takeAsked()
{
    QList<Asked> asked;
    asked.swap(hooks().asked);
    return asked;
}

QStringList MessageBox::takeAskedTitles()
{
    QStringList titles;
    for (const Asked& asked : takeAsked())
        titles << asked.title;
    return titles;
}
