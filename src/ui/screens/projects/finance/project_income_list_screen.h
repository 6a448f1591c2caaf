#pragma once

#include "domain/entities/finance_lists.h"
#include "ui/screens/projects/finance/finance_page.h"

#include <QList>

#include <optional>

class IncomeEntity;
class MyFloatButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// A project's incomes, narrowed by payment and by group, with a menu per income
// that marks it invoiced or paid, edits or deletes it, and a button that adds one.
// It renders the shared finance holder; its texts are fixed Russian.
class ProjectIncomeListScreen : public FinancePage {
    Q_OBJECT
public:
    explicit ProjectIncomeListScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectIncomeListScreen() override;

    void retranslate() override;

    IncomeFilter filter() const { return m_filter; }
    std::optional<FinanceGroup> group() const { return m_group; }
    // What a tap on a payment chip, a group chip or "Все группы" (none) does.
    void tapFilter(IncomeFilter filter);
    void tapGroup(std::optional<FinanceGroup> group);

protected:
    // Opened from the overview the project is loaded already.
    bool initsOnOpen() const override;
    void showLoaded(const FinanceLoadedState& state) override;

private:
    QWidget* item(const IncomeEntity& income, QWidget* parent);
    void openEdit(std::optional<qint64> incomeId);
    void confirmDelete(const QString& uuid);
    void updateChips();
    DateTimeValue startOfToday() const;

    IncomeFilter m_filter = IncomeFilter::all;
    std::optional<FinanceGroup> m_group;
    QList<QPushButton*> m_filterChips; // by IncomeFilter
    QList<QPushButton*> m_groupChips; // "Все группы", then by FinanceGroup
    QStackedWidget* m_list = nullptr; // the rows, or the empty text
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_empty = nullptr;
    MyFloatButton* m_add = nullptr;
};
