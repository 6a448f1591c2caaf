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
class ProjectIncomeEditScreen
    : public FinanceEntryFormPage<IncomeEntity, FinanceAddIncomeEvent, FinanceUpdateIncomeEvent> {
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

    void retranslate() override;

    // The income as the form holds it (the text fields are read on save).
    const std::optional<IncomeEntity>& income() const { return m_entry; }
    bool groupFixed() const { return m_groupFixed; }
    QLineEdit* paidField() const { return m_paid; }
    QLabel* paidError() const { return m_paidError; }
    QComboBox* sourceBox() const { return m_source; }
    QComboBox* statusBox() const { return m_status; }
    QLabel* linkBadge() const { return m_badge; }

protected:
    void load() override;
    bool check() override;
    void chooseGroup(FinanceGroup group) override;
    QCoro::Task<FinanceStoredEntry<IncomeEntity>> readStored(FinanceBloc& holder, qint64 id) override;
    QString openFailedText(const QString& failure) const override;
    void fillStored(IncomeEntity income) override;
    void readFields(IncomeEntity& income) const override;

private:
    void fill(IncomeEntity income);
    void chooseSource(int index);
    void showBadge();

    Arguments m_arguments;
    bool m_groupFixed = false;
    QLabel* m_badge = nullptr;
    QComboBox* m_source = nullptr;
    QLabel* m_sourceCaption = nullptr;
    QLabel* m_sumHint = nullptr;
    QLineEdit* m_paid = nullptr;
    QLabel* m_paidCaption = nullptr;
    QLabel* m_paidHint = nullptr;
    QLabel* m_paidError = nullptr;
    QComboBox* m_status = nullptr;
    QLabel* m_statusCaption = nullptr;
    QLabel* m_statusHint = nullptr;
};
