#pragma once

#include "bloc/rework/rework_state.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>
#include <optional>

class EstimateBloc;
class ErrorView;
class MyFloatButton;
class QFrame;
class QLabel;
class ReworkBloc;

// The reworks of a project ("projects/detail/estimate/reworks"): one card per rework
// with its number, work count, amount and date; a card opens the rework, its menu
// deletes it after a confirmation, and the add button adds an empty one. Every list
// the rework holder announces is shown, and the estimate below is asked to reload its
// works' rework links.
class ProjectReworksScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectReworksScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    QList<QFrame*> cards() const { return m_cards; }
    QWidget* emptyHint() const { return m_empty; }
    // The menu entry of a card (tests): "delete".
    void chooseMenu(int card, const QString& value);
    void openCard(int card);
    void add();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void rebuild();
    QFrame* card(const ReworkEntity& rework, int index);

    qint64 m_projectId = 0;
    bool m_started = false;
    std::shared_ptr<ReworkBloc> m_bloc;
    std::shared_ptr<EstimateBloc> m_estimate;
    std::optional<QList<ReworkEntity>> m_reworks;
    PageFrame m_frame;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    MyFloatButton* m_add = nullptr;
    ErrorView* m_error = nullptr;
    QList<QFrame*> m_cards;
};
