#pragma once

#include "bloc/report/report_state.h"
#include "ui/widgets/document_page.h"

#include <memory>
#include <optional>

class ReportBloc;
class QFrame;
class QLabel;

// One act ("projects/detail/estimate/reports/detail"): its heading with the date and
// status, its works by room or by stage with prices and amounts, and the total. The
// status and single works are changed here; the floating button opens the send
// screen.
class ProjectReportsDetailScreen : public DocumentPage {
    Q_OBJECT
public:
    struct Arguments {
        qint64 reportId = 0;
        int type = 0; // 1: by stage
        int isExec = 0;
    };
    explicit ProjectReportsDetailScreen(const Arguments& arguments, QWidget* parent = nullptr);

    void retranslate() override;
    bool byStage() const { return m_arguments.type == 1; }
    bool isExec() const { return m_arguments.isExec == 1; }
    // The blocks (room or stage cards) (tests).
    QList<QFrame*> blocks() const { return m_blocks; }
    QLabel* statusBadge() const { return m_badge; }
    // The sums shown on the blocks' closing rows.
    QList<double> blockSums() const { return m_blockSums; }
    void openStatusDialog();
    // Asks to take the work out of the act.
    void removeWork(qint64 workId);
    void openSend() override;

private:
    void onState();
    void rebuild();
    QFrame* block(const QString& title, const QList<WorkEntity>& works, double* sum, bool accentTotal);
    double price(const WorkEntity& work) const;

    Arguments m_arguments;
    std::shared_ptr<ReportBloc> m_bloc;
    std::optional<ReportDetailListState> m_detail;
    QList<QFrame*> m_blocks;
    QList<double> m_blockSums;
    QLabel* m_badge = nullptr;
};
