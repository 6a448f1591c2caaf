#pragma once

#include "domain/entities/expense_entity.h"
#include "ui/screens/projects/finance/finance_form_page.h"

#include <optional>

class AppLocalizations;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// Creates an expense of the project the finance holder holds, or changes a stored
// one: date, category, group, supplier, sum, payment method, paid flag and comment.
// A new expense offers four quick templates. The category sets the group until the
// group is locked (by a chip, by a given group, or for a stored expense).
class ProjectExpenseEditScreen : public FinanceFormPage {
    Q_OBJECT
public:
    struct Arguments {
        std::optional<qint64> expenseId;
        std::optional<ExpenseCategory> initialCategory;
        std::optional<FinanceGroup> initialGroup;
    };

    // A quick template: its label (the catalogue's message), glyph, category and
    // paid flag.
    struct Template {
        QString (AppLocalizations::*label)() const;
        QString glyph;
        ExpenseCategory category;
        bool paid;
    };
    static const QList<Template>& templates();

    explicit ProjectExpenseEditScreen(Arguments arguments, QWidget* parent = nullptr);
    ~ProjectExpenseEditScreen() override;

    void retranslate() override;

    const std::optional<ExpenseEntity>& expense() const { return m_expense; }
    bool groupLocked() const { return m_groupLocked; }
    QLineEdit* sumField() const { return m_sum; }
    QLabel* sumError() const { return m_sumError; }
    QLineEdit* supplierField() const { return m_supplier; }
    QPlainTextEdit* commentField() const { return m_comment; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* methodBox() const { return m_method; }
    QCheckBox* paidSwitch() const { return m_paid; }
    // The template tiles (none for a stored expense).
    QList<QToolButton*> templateTiles() const { return m_tiles; }
    void applyTemplate(int index);

protected:
    void load() override;
    bool check() override;
    void send(FinanceChangeReply reply) override;
    std::optional<DateTimeValue> date() const override;
    void setDate(const DateTimeValue& date) override;
    void chooseGroup(FinanceGroup group) override;

private:
    QCoro::Task<> loadStored(qint64 id);
    void fill(ExpenseEntity expense, bool withTemplates);
    void chooseCategory(ExpenseCategory category);
    void showCategory();
    void showPaid();

    Arguments m_arguments;
    std::optional<ExpenseEntity> m_expense;
    bool m_groupLocked = false;
    QWidget* m_templates = nullptr;
    QLabel* m_templatesHeading = nullptr;
    QList<QToolButton*> m_tiles;
    QComboBox* m_category = nullptr;
    QLabel* m_categoryCaption = nullptr;
    QLineEdit* m_supplier = nullptr;
    QLabel* m_supplierCaption = nullptr;
    QLineEdit* m_sum = nullptr;
    QLabel* m_sumCaption = nullptr;
    QLabel* m_sumError = nullptr;
    QComboBox* m_method = nullptr;
    QLabel* m_methodCaption = nullptr;
    QCheckBox* m_paid = nullptr;
    QPlainTextEdit* m_comment = nullptr;
};
