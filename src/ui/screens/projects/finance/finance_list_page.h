#pragma once

#include "domain/entities/finance_types.h"
#include "ui/screens/projects/finance/finance_page.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class MyFloatButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The frame of the income and expense lists: under the app bar a bar of payment
// chips and a bar of group chips ("Все группы" and one per group), then the rows or,
// when no entry passes the filters, the empty text; the add button below. The
// filters live as long as the page; each change and each state of the holder
// rebuilds the rows.
class FinanceListPage : public FinancePage {
    Q_OBJECT
public:
    ~FinanceListPage() override;

    std::optional<FinanceGroup> group() const { return m_group; }
    // A tap on a group chip, or on "Все группы" (none): the chosen group's chip
    // clears the choice.
    void tapGroup(std::optional<FinanceGroup> group);

protected:
    // `filterCount` payment chips, the first chosen at start.
    FinanceListPage(qint64 projectId, int filterCount, const QString& addName, QWidget* parent);

    int filterIndex() const { return m_filterIndex; }
    // A tap on a payment chip (the chosen one changes nothing).
    void tapFilterAt(int index);
    // Sets the title, the empty text, the payment chips' texts (in their order), the
    // group chips' and the add button's text, and renders.
    void setTexts(const QString& title, const QString& empty, const QStringList& filterLabels);
    // Asks the question (confirm "Удалить", dismiss "Отмена"); only a confirmation
    // runs `action`.
    void confirmDelete(const QString& question, const std::function<void()>& action);

    // Lays the rows of the state under the filters into `rows`; false when none.
    virtual bool fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows) = 0;
    // What the add button opens.
    virtual void add() = 0;

    // Opened from the overview the project is loaded already; opened alone, the
    // page loads it rather than wait on its loader.
    bool initsOnOpen() const override;
    void showLoaded(const FinanceLoadedState& state) override;

private:
    void updateChips();

    int m_filterIndex = 0;
    std::optional<FinanceGroup> m_group;
    QList<QPushButton*> m_filterChips;
    QList<QPushButton*> m_groupChips; // "Все группы", then one per group
    QStackedWidget* m_list = nullptr; // the rows, or the empty text
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_empty = nullptr;
    MyFloatButton* m_add = nullptr;
};
