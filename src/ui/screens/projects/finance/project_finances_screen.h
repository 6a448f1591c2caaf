#pragma once

#include "ui/screens/projects/finance/finance_page.h"

#include <QPointer>

class BottomSheet;
class MyFloatButton;
class QVBoxLayout;
struct FinanceGroupSummary;
struct FinanceLoadedState;

// The entry to a project's finances: the profit, a card per finance group with the
// way from estimate to money received, tiles to the income, expense and document
// screens, and a button that adds an income or an expense. It renders the shared
// finance holder; its texts are fixed Russian.
class ProjectFinancesScreen : public FinancePage {
    Q_OBJECT
public:
    explicit ProjectFinancesScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectFinancesScreen() override;

    void retranslate() override;

    // The add-operation sheet (tests press its entries).
    void openAddSheet();
    BottomSheet* addSheet() const;

    // The margin as the chip and the banner write it: "#,##0.0" in Russian.
    static QString percentText(double value);

protected:
    // Every opening loads the project again.
    bool initsOnOpen() const override { return true; }
    void showLoaded(const FinanceLoadedState& state) override;

private:
    QWidget* profitBanner(const FinanceGroupSummary& total);
    QWidget* groupCard(const QString& name, const QString& title, const QString& glyph, const QColor& colour,
        const FinanceGroupSummary& group, bool withExecutorActs);
    QWidget* sectionsGrid();
    void open(const char* route, const QVariant& arguments);

    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    MyFloatButton* m_add = nullptr;
    QPointer<BottomSheet> m_sheet;
};
