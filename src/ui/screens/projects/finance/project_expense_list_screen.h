#pragma once

#include "domain/entities/finance_lists.h"
#include "ui/screens/projects/finance/finance_list_page.h"

class ExpenseEntity;

// A project's expenses by finance group and category, with their sums, narrowed by
// payment and by group; a menu per expense marks it paid or unpaid, edits or
// deletes it, and a button adds one. It renders the shared finance holder, which
// the overview beneath has loaded; its texts are fixed Russian.
class ProjectExpenseListScreen : public FinanceFilteredListPage<ExpenseFilter> {
    Q_OBJECT
public:
    explicit ProjectExpenseListScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;

protected:
    bool fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows) override;
    void openEdit(std::optional<qint64> expenseId) override;

private:
    QWidget* groupSection(const ExpenseGroupSection& section, QWidget* parent);
    QWidget* item(const ExpenseEntity& expense, QWidget* parent);
};
