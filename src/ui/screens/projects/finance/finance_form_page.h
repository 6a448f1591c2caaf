#pragma once

#include "bloc/finance/finance_bloc.h"
#include "bloc/finance/finance_event.h"
#include "domain/entities/finance_types.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class MyFloatButton;
class QComboBox;
class QLabel;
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
    QLineEdit* sumField() const { return m_sum; }
    QLabel* sumError() const { return m_sumError; }
    QComboBox* methodBox() const { return m_method; }
    QPlainTextEdit* commentField() const { return m_comment; }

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
    virtual void choosePaymentMethod(PaymentMethod method) = 0;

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
    // The sum ("sumField"), an amount field.
    QLineEdit* addSumField(QLabel** hint = nullptr);
    // The payment method's drop-down ("methodBox").
    QComboBox* addMethodChoice();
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
    QPlainTextEdit* m_comment = nullptr;
    QLineEdit* m_sum = nullptr;
    QLabel* m_sumCaption = nullptr;
    QLabel* m_sumError = nullptr;
    QComboBox* m_method = nullptr;
    QLabel* m_methodCaption = nullptr;
    bool m_started = false;
    bool m_loaded = false;
    bool m_saving = false;
};

// A finance form over one entry of `Entity` (an income, an expense): the form holds
// the entry and reads a stored one through the finance holder.
template <typename Entity, typename AddEvent, typename UpdateEvent>
class FinanceEntryFormPage : public FinanceFormPage {
protected:
    using FinanceFormPage::FinanceFormPage;

    std::optional<DateTimeValue> date() const override { return m_entry ? m_entry->date : std::nullopt; }
    void setDate(const DateTimeValue& date) override
    {
        if (m_entry)
            m_entry->date = date;
    }
    void choosePaymentMethod(PaymentMethod method) override
    {
        if (m_entry)
            m_entry->paymentMethod = method;
    }

    // Reads the stored entry and fills the form with it (a blank one when it was
    // deleted meanwhile); a failed read leaves the page, saying why.
    QCoro::Task<> loadStored(qint64 id)
    {
        QPointer<FinanceFormPage> self(this);
        std::shared_ptr<FinanceBloc> holder = financeBloc();
        FinanceStoredEntry<Entity> read;
        if (holder)
            read = co_await readStored(*holder, id);
        if (!self)
            co_return;
        if (read.failure) {
            leaveAfterFailedRead(openFailedText(*read.failure));
            co_return;
        }
        fillStored(read.entry ? *read.entry : Entity::empty(QString()));
    }
    // Sends the entry with what the fields hold: a stored one as a change, a new one
    // to be added.
    void send(FinanceChangeReply reply) override
    {
        Entity& entry = *m_entry;
        entry.sum = FinanceForm::amount(sumField()->text());
        entry.comment = commentField()->toPlainText().trimmed();
        readFields(entry);
        std::shared_ptr<FinanceBloc> holder = financeBloc();
        if (entry.id)
            holder->add(UpdateEvent {entry, std::move(reply)});
        else
            holder->add(AddEvent {entry, std::move(reply)});
    }

    virtual QCoro::Task<FinanceStoredEntry<Entity>> readStored(FinanceBloc& holder, qint64 id) = 0;
    virtual QString openFailedText(const QString& failure) const = 0;
    virtual void fillStored(Entity entry) = 0;
    // Reads the form's own fields into the entry.
    virtual void readFields(Entity& entry) const = 0;

    // The entry as the form holds it; the text fields are read into it on save.
    std::optional<Entity> m_entry;
};
