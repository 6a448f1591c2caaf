#pragma once

#include "bloc/finance/finance_event.h"
#include "domain/entities/finance_types.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class FinanceBloc;
class MyFloatButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The frame of the income and expense forms: the app bar over the loader until the
// entry is ready, then one card of fields and the "Сохранить" button. It holds the
// fields both forms have (the date with its picker, the group chips, amounts with
// their error lines, drop-downs, the comment) and the save that waits for the
// finance holder: the page closes once the change is stored and stays, with what
// was typed, when it fails. The back arrow leaves without asking.
class FinanceFormPage : public Page {
    Q_OBJECT
public:
    ~FinanceFormPage() override;

    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    MyFloatButton* saveButton() const { return m_save; }
    QLineEdit* dateField() const { return m_date; }
    QList<QPushButton*> groupChips() const { return m_groupChips; }

    // Opens the date picker on the entry's date (today when it has none).
    QCoro::Task<> openDatePicker();
    // A day chosen in the picker.
    void pickDate(const QDate& day);
    // Runs the checks and, when they pass, sends the change.
    void save();

    // The texts of the shared fields and the save button; a form adds its own.
    void retranslate() override;

protected:
    explicit FinanceFormPage(QWidget* parent);

    // Prepares the entry; ends with showForm() (or leaveAfterFailedRead()).
    virtual void load() = 0;
    // Checks the fields: false when a message is shown under one of them.
    virtual bool check() = 0;
    // Sends the change with the reply the page waits for.
    virtual void send(FinanceChangeReply reply) = 0;
    virtual std::optional<DateTimeValue> date() const = 0;
    virtual void setDate(const DateTimeValue& date) = 0;
    // A tap on a group chip (also the chosen one).
    virtual void chooseGroup(FinanceGroup group) = 0;

    AppBar* bar() const { return m_bar; }
    QWidget* content() const { return m_frame.body.content; }
    // The card the fields go into, top to bottom.
    QVBoxLayout* form() const { return m_form; }
    // The shared holder (null outside a scope).
    std::shared_ptr<FinanceBloc> financeBloc() const;
    // The project's uuid when the holder holds a loaded project, else empty.
    QString heldProjectUUID() const;
    QDate today() const;

    // The fields, each with its caption above it; the form sets the captions (and
    // hints) it gets back in retranslate().
    QLineEdit* addDateField();
    void addGroupSelector();
    // An amount field: digits, points and commas only; a hint line below it when
    // `hint` asks for one, and an error line (returned in `error`) hidden until a
    // check fails.
    QLineEdit* addAmountField(QLabel** caption, QLabel** hint, QLabel** error);
    QComboBox* addChoice(const QString& name, QLabel** caption);
    QLineEdit* addTextField(const QString& name, QLabel** caption);
    QPlainTextEdit* addComment();
    QLabel* addHint();
    // Replaces the choices of a drop-down, keeping the chosen position.
    static void setChoices(QComboBox* box, const QStringList& labels);

    void showDate();
    void showGroup(FinanceGroup group);
    // Shows the form and the save button.
    void showForm();
    // The stored entry could not be read: the failure in a red snack bar, and the
    // page closes.
    void leaveAfterFailedRead(const QString& message);
    // Shows the message under the field's error line (none: hides it).
    static bool showError(QLabel* error, const std::optional<QString>& message);

    void showEvent(QShowEvent* event) override;

private:
    void finishSave(const FinanceChangeOutcome& outcome);

    AppBar* m_bar = nullptr;
    PageFrame m_frame;
    QVBoxLayout* m_form = nullptr;
    MyFloatButton* m_save = nullptr;
    QLineEdit* m_date = nullptr;
    QLabel* m_dateCaption = nullptr;
    QLabel* m_groupCaption = nullptr;
    QList<QPushButton*> m_groupChips;
    QLabel* m_commentCaption = nullptr;
    bool m_started = false;
    bool m_loaded = false;
    bool m_saving = false;
};
