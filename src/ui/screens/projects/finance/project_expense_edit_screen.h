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
class ProjectExpenseEditScreen
    : public FinanceEntryFormPage<ExpenseEntity, FinanceAddExpenseEvent, FinanceUpdateExpenseEvent> {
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

    void retranslate() override;

    const std::optional<ExpenseEntity>& expense() const { return m_entry; }
    bool groupLocked() const { return m_groupLocked; }
    QLineEdit* supplierField() const { return m_supplier; }
    QComboBox* categoryBox() const { return m_category; }
    QCheckBox* paidSwitch() const { return m_paid; }
    // The template tiles (none for a stored expense).
    QList<QToolButton*> templateTiles() const { return m_tiles; }
    void applyTemplate(int index);

protected:
    void load() override;
    bool check() override;
    void chooseGroup(FinanceGroup group) override;
    QCoro::Task<FinanceStoredEntry<ExpenseEntity>> readStored(FinanceBloc& holder, qint64 id) override;
    QString openFailedText(const QString& failure) const override;
    void fillStored(ExpenseEntity expense) override;
    void readFields(ExpenseEntity& expense) const override;

private:
    void fill(ExpenseEntity expense, bool withTemplates);
    void chooseCategory(ExpenseCategory category);
    void showCategory();
    void showPaid();

    Arguments m_arguments;
    bool m_groupLocked = false;
    QWidget* m_templates = nullptr;
    QLabel* m_templatesHeading = nullptr;
    QList<QToolButton*> m_tiles;
    QComboBox* m_category = nullptr;
    QLabel* m_categoryCaption = nullptr;
    QLineEdit* m_supplier = nullptr;
    QLabel* m_supplierCaption = nullptr;
    QCheckBox* m_paid = nullptr;
};
