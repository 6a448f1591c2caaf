#pragma once

#include "domain/entities/finance_lists.h"
#include "ui/screens/projects/finance/finance_page.h"

#include <QList>

#include <optional>

class ExpenseEntity;
class MyFloatButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// A project's expenses by finance group and category, with their sums, narrowed by
// payment and by group; a menu per expense marks it paid or unpaid, edits or
// deletes it, and a button adds one. It renders the shared finance holder, which
// the overview beneath has loaded; its texts are fixed Russian.
class ProjectExpenseListScreen : public FinancePage {
    Q_OBJECT
public:
    explicit ProjectExpenseListScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectExpenseListScreen() override;

    void retranslate() override;

    ExpenseFilter filter() const { return m_filter; }
    std::optional<FinanceGroup> group() const { return m_group; }
    // What a tap on a payment chip, a group chip or "Все группы" (none) does.
    void tapFilter(ExpenseFilter filter);
    void tapGroup(std::optional<FinanceGroup> group);

protected:
    // Opened from the overview the project is loaded already.
    bool initsOnOpen() const override;
    void showLoaded(const FinanceLoadedState& state) override;

private:
    QWidget* groupSection(const ExpenseGroupSection& section, QWidget* parent);
    QWidget* item(const ExpenseEntity& expense, QWidget* parent);
    void openEdit(std::optional<qint64> expenseId);
    void confirmDelete(const QString& uuid);
    void updateChips();

    ExpenseFilter m_filter = ExpenseFilter::all;
    std::optional<FinanceGroup> m_group;
    QList<QPushButton*> m_filterChips; // by ExpenseFilter
    QList<QPushButton*> m_groupChips; // "Все группы", then by FinanceGroup
    QStackedWidget* m_list = nullptr; // the sections, or the empty text
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_empty = nullptr;
    MyFloatButton* m_add = nullptr;
};
