#pragma once

#include "domain/entities/finance_lists.h"
#include "ui/screens/projects/finance/finance_list_page.h"

class IncomeEntity;

// A project's incomes, narrowed by payment and by group, with a menu per income
// that marks it invoiced or paid, edits or deletes it, and a button that adds one.
// It renders the shared finance holder; its texts are fixed Russian.
class ProjectIncomeListScreen : public FinanceFilteredListPage<IncomeFilter> {
    Q_OBJECT
public:
    explicit ProjectIncomeListScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;

protected:
    bool fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows) override;
    void openEdit(std::optional<qint64> incomeId) override;

private:
    QWidget* item(const IncomeEntity& income, QWidget* parent);
    DateTimeValue startOfToday() const;
};
