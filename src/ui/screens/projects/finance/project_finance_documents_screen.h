#pragma once

#include "ui/screens/projects/finance/finance_page.h"

#include <functional>
#include <optional>

class AccountEntity;
class IncomeEntity;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class ReportEntity;
struct DateTimeValue;
struct FinanceLoadedState;

// A project's client acts, invoices and executor acts, each on a tab, with their
// payment state as the incomes record it, under the billed and received totals. A
// tap on a client act or an invoice opens its income, or starts one for it. It
// renders the shared finance holder; its texts are fixed Russian.
class ProjectFinanceDocumentsScreen : public FinancePage {
    Q_OBJECT
public:
    explicit ProjectFinanceDocumentsScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectFinanceDocumentsScreen() override;

    void retranslate() override;
    QTabBar* tabBar() const { return m_tabs; }

protected:
    // Opened from the overview the project is loaded already.
    bool initsOnOpen() const override;
    void showLoaded(const FinanceLoadedState& state) override;

private:
    QWidget* summaryHeader(const FinanceLoadedState& state);
    QWidget* reportsPage(const FinanceLoadedState& state);
    QWidget* accountsPage(const FinanceLoadedState& state);
    QWidget* executorActsPage(const FinanceLoadedState& state);
    QWidget* documentRow(QWidget* parent, const QString& name, const QString& glyph, const QColor& colour,
        const QString& title, double amount, const std::optional<DateTimeValue>& date,
        const std::optional<IncomeEntity>& linked, std::function<void()> createIncome);
    QWidget* executorActRow(QWidget* parent, const ReportEntity& act);
    void openIncome(qint64 incomeId);

    QTabBar* m_tabs = nullptr;
    QWidget* m_loaded = nullptr;
    QVBoxLayout* m_loadedLayout = nullptr;
    QStackedWidget* m_pages = nullptr;
};
