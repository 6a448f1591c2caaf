#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

// Every modal question and notice of the program goes through here, so that tests
// can answer in advance instead of clicking a real dialog: in test mode (set here, or
// QStandardPaths' test mode, which every test turns on) a dialog is never shown; it
// takes the next pre-set answer, or Dismiss when none is set.
class MessageBox {
public:
    // Decline: the second way out of askToSave (leave without saving).
    enum class Answer { Confirm, Dismiss, Decline };

    // A confirmation: the question as the title, an optional text, a confirming
    // button (`yes`, `delete`, ...) and a dismissing one (`cancel`).
    static Answer question(QWidget* parent, const QString& question, const QString& confirmText,
        const QString& dismissText, const QString& text = {});
    // The question dialog itself, not shown (screenshots).
    static QMessageBox* questionDialog(QWidget* parent, const QString& question, const QString& confirmText,
        const QString& dismissText, const QString& text = {});
    // Whether to keep changes before leaving: save (Confirm), leave without saving
    // (Decline), or stay (Dismiss: the cancelling button, Esc or closing the dialog).
    static Answer askToSave(QWidget* parent, const QString& question, const QString& saveText,
        const QString& discardText, const QString& cancelText);
    // The askToSave dialog itself, not shown (screenshots).
    static QMessageBox* askToSaveDialog(QWidget* parent, const QString& question, const QString& saveText,
        const QString& discardText, const QString& cancelText);
    // A notice with one closing button.
    static void information(QWidget* parent, const QString& title, const QString& text, const QString& closeText);
    // The notice itself, not shown (screenshots).
    static QMessageBox* informationDialog(
        QWidget* parent, const QString& title, const QString& text, const QString& closeText);

    // A choice of one option among several (one per row, `defaultChoice` selected
    // at first): the index chosen with the confirming button, or nothing when
    // dismissed.
    static std::optional<int> choose(QWidget* parent, const QString& title, const QString& text,
        const QStringList& choices, int defaultChoice, const QString& confirmText, const QString& dismissText);
    // The choice dialog itself, not shown (screenshots).
    static QDialog* choiceDialog(QWidget* parent, const QString& title, const QString& text, const QStringList& choices,
        int defaultChoice, const QString& confirmText, const QString& dismissText);

    // Tests.
    static void setTestMode(bool on);
    static void setNextAnswer(Answer answer);
    // The next choice dialog answers this index (nothing: dismissed).
    static void setNextChoice(std::optional<int> choice);
    // What a dialog showed (tests).
    struct Asked {
        QString title;
        QString text;
        QStringList buttons;
    };
    // The dialogs asked for since the last call, oldest first.
    static QList<Asked> takeAsked();
    // Their titles only.
    static QStringList takeAskedTitles();
};
