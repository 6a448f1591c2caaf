#pragma once

#include "ui/widgets/page.h"

#include <QPointer>

#include <memory>

class AppBar;
class BottomSheet;
class FinanceBloc;
class MyFloatButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
struct FinanceGroupSummary;
struct FinanceLoadedState;

// The entry to a project's finances: the profit, a card per finance group with the
// way from estimate to money received, tiles to the income, expense and document
// screens, and a button that adds an income or an expense. It renders the shared
// finance holder; its texts are fixed Russian.
class ProjectFinancesScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectFinancesScreen(qint64 projectId, QWidget* parent = nullptr);
    ~ProjectFinancesScreen() override;

    void retranslate() override;
    qint64 projectId() const { return m_projectId; }

    // The add-operation sheet (tests press its entries).
    void openAddSheet();
    BottomSheet* addSheet() const;

    // The margin as the chip and the banner write it: "#,##0.0" in Russian.
    static QString percentText(double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolder();
    void render();
    void showLoaded(const FinanceLoadedState& state);
    QWidget* profitBanner(const FinanceGroupSummary& total);
    QWidget* groupCard(const QString& name, const QString& title, const QString& glyph, const QColor& colour,
        const FinanceGroupSummary& group, bool withExecutorActs);
    QWidget* sectionsGrid();
    void open(const char* route, const QVariant& arguments);
    void showFailure(const QString& message);

    qint64 m_projectId;
    std::shared_ptr<FinanceBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    MyFloatButton* m_add = nullptr;
    QPointer<BottomSheet> m_sheet;
};
