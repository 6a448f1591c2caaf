#pragma once

#include "bloc/rework/rework_state.h"
#include "ui/widgets/document_page.h"

#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class ReworkBloc;

// One rework ("projects/detail/estimate/reworks/detail"): its heading with the date,
// its works in expandable room cards with their amounts, and the total. A work is
// taken out after a confirmation; the menu exports the agreement and the floating
// button opens the send screen. Amounts carry " ₽" and a point whatever the number
// locale.
class ProjectReworksDetailScreen : public DocumentPage {
    Q_OBJECT
public:
    ProjectReworksDetailScreen(qint64 reworkId, qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    // The room cards and the total (tests).
    QList<QFrame*> roomCards() const { return m_rooms; }
    // Asks to take the work out of the rework.
    void removeWork(qint64 workId);
    void exportPdf();
    void openSend() override;

private:
    void onState();
    void rebuild();
    // The page title, with the number once the rework is loaded.
    QString pageTitle() const;
    QFrame* roomCard(const RoomEntity& room, const QList<WorkEntity>& works);
    QWidget* workTile(QWidget* parent, const WorkEntity& work);

    qint64 m_reworkId = 0;
    qint64 m_projectId = 0;
    std::shared_ptr<ReworkBloc> m_bloc;
    std::optional<ReworkDetailListState> m_detail;
    QList<QFrame*> m_rooms;
    QAction* m_pdf = nullptr;
};
