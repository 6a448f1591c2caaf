#pragma once

#include "domain/entities/income_entity.h"
#include "ui/screens/projects/finance/finance_form_page.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Creates an income of the project the finance holder holds, or changes a stored
// one: date, source, group, sum, paid sum, status, payment method and comment. An
// income raised for an invoice or an act keeps its link and shows it.
class ProjectIncomeEditScreen : public FinanceFormPage {
    Q_OBJECT
public:
    // What the route hands over; the links and initial values apply to a new income.
    struct Arguments {
        std::optional<qint64> incomeId;
        std::optional<QString> reportUUID;
        std::optional<QString> accountUUID;
        std::optional<double> initialSum;
        std::optional<FinanceGroup> initialGroup;
        std::optional<IncomeSourceType> initialSourceType;
        std::optional<IncomeStatus> initialStatus;
        std::optional<QString> initialComment;
    };

    explicit ProjectIncomeEditScreen(Arguments arguments, QWidget* parent = nullptr);
    ~ProjectIncomeEditScreen() override;

    void retranslate() override;

    // The income as the form holds it (the text fields are read on save).
    const std::optional<IncomeEntity>& income() const { return m_income; }
    bool groupFixed() const { return m_groupFixed; }
    QLineEdit* sumField() const { return m_sum; }
    QLineEdit* paidField() const { return m_paid; }
    QLabel* sumError() const { return m_sumError; }
    QLabel* paidError() const { return m_paidError; }
    QPlainTextEdit* commentField() const { return m_comment; }
    QComboBox* sourceBox() const { return m_source; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* methodBox() const { return m_method; }
    QLabel* linkBadge() const { return m_badge; }

protected:
    void load() override;
    bool check() override;
    void send(FinanceChangeReply reply) override;
    std::optional<DateTimeValue> date() const override;
    void setDate(const DateTimeValue& date) override;
    void chooseGroup(FinanceGroup group) override;

private:
    QCoro::Task<> loadStored(qint64 id);
    void fill(IncomeEntity income);
    void chooseSource(int index);
    void showBadge();

    Arguments m_arguments;
    std::optional<IncomeEntity> m_income;
    bool m_groupFixed = false;
    QLabel* m_badge = nullptr;
    QComboBox* m_source = nullptr;
    QLabel* m_sourceCaption = nullptr;
    QLineEdit* m_sum = nullptr;
    QLabel* m_sumCaption = nullptr;
    QLabel* m_sumHint = nullptr;
    QLabel* m_sumError = nullptr;
    QLineEdit* m_paid = nullptr;
    QLabel* m_paidCaption = nullptr;
    QLabel* m_paidHint = nullptr;
    QLabel* m_paidError = nullptr;
    QComboBox* m_status = nullptr;
    QLabel* m_statusCaption = nullptr;
    QLabel* m_statusHint = nullptr;
    QComboBox* m_method = nullptr;
    QLabel* m_methodCaption = nullptr;
    QPlainTextEdit* m_comment = nullptr;
};
