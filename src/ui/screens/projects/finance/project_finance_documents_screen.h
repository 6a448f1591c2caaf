#pragma once

#include "ui/widgets/page.h"

#include <functional>
#include <memory>
#include <optional>

class AccountEntity;
class AppBar;
class FinanceBloc;
class IncomeEntity;
class QLabel;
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
class ProjectFinanceDocumentsScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectFinanceDocumentsScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectFinanceDocumentsScreen() override;

    void retranslate() override;
    qint64 projectId() const { return m_projectId; }
    QTabBar* tabBar() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolder();
    void render();
    void showLoaded(const FinanceLoadedState& state);
    QWidget* summaryHeader(const FinanceLoadedState& state);
    QWidget* reportsPage(const FinanceLoadedState& state);
    QWidget* accountsPage(const FinanceLoadedState& state);
    QWidget* executorActsPage(const FinanceLoadedState& state);
    QWidget* documentRow(QWidget* parent, const QString& name, const QString& glyph, const QColor& colour,
        const QString& title, double amount, const std::optional<DateTimeValue>& date,
        const std::optional<IncomeEntity>& linked, std::function<void()> createIncome);
    QWidget* executorActRow(QWidget* parent, const ReportEntity& act);
    void openIncome(qint64 incomeId);
    void showFailure(const QString& message);

    qint64 m_projectId;
    std::shared_ptr<FinanceBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_body = nullptr; // the loader, the error text, the loaded view
    QLabel* m_error = nullptr;
    QWidget* m_loaded = nullptr;
    QVBoxLayout* m_loadedLayout = nullptr;
    QStackedWidget* m_pages = nullptr;
};
