#pragma once

#include "bloc/rework/rework_state.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>
#include <optional>

class ErrorView;
class MyFloatButton;
class QAction;
class QFrame;
class QLabel;
class ReworkBloc;

// One rework ("projects/detail/estimate/reworks/detail"): its heading with the date,
// its works in expandable room cards with their amounts, and the total. A work is
// taken out after a confirmation; the menu exports the agreement and the floating
// button opens the send screen. Amounts carry " ₽" and a point whatever the number
// locale.
class ProjectReworksDetailScreen : public Page {
    Q_OBJECT
public:
    ProjectReworksDetailScreen(qint64 reworkId, qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    // The room cards and the total (tests).
    QList<QFrame*> roomCards() const { return m_rooms; }
    QLabel* totalValue() const { return m_totalValue; }
    // Asks to take the work out of the rework.
    void removeWork(qint64 workId);
    void exportPdf();
    void openSend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void rebuild();
    // The page title, with the number once the rework is loaded.
    QString pageTitle() const;
    QFrame* roomCard(const RoomEntity& room, const QList<WorkEntity>& works);
    QWidget* workTile(QWidget* parent, const WorkEntity& work);

    qint64 m_reworkId = 0;
    qint64 m_projectId = 0;
    bool m_started = false;
    std::shared_ptr<ReworkBloc> m_bloc;
    std::optional<ReworkDetailListState> m_detail;
    PageFrame m_frame;
    QList<QWidget*> m_content;
    QList<QFrame*> m_rooms;
    QLabel* m_totalValue = nullptr;
    ErrorView* m_error = nullptr;
    QAction* m_pdf = nullptr;
    MyFloatButton* m_send = nullptr;
};
