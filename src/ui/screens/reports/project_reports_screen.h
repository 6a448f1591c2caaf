#pragma once

#include "bloc/report/report_state.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>
#include <optional>

class ErrorView;
class EstimateBloc;
class ReportBloc;
class QFrame;

// The client acts of a project ("projects/detail/estimate/reports"): one card per act
// with its number, status, work count, total and date; a card opens the act, its
// menu changes the status or deletes the act. Every list the act holder announces
// is shown, and the estimate below is asked to reload its works' act links.
class ProjectReportsScreen : public Page {
    Q_OBJECT
public:
    struct Arguments {
        qint64 projectId = 0;
        int type = 0; // 1: the act page groups by stage
        int isExec = 0;
    };
    explicit ProjectReportsScreen(const Arguments& arguments, QWidget* parent = nullptr);

    void retranslate() override;
    bool isExec() const { return m_arguments.isExec == 1; }
    QList<QFrame*> cards() const { return m_cards; }
    // The menu entries of a card (tests): "change_status" and "delete".
    void chooseMenu(int card, const QString& value);
    void openCard(int card);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void rebuild();
    QFrame* card(const ReportEntity& act);

    Arguments m_arguments;
    bool m_started = false;
    std::shared_ptr<ReportBloc> m_bloc;
    std::shared_ptr<EstimateBloc> m_estimate;
    std::optional<ProjectEntity> m_project;
    std::optional<QList<ReportEntity>> m_reports;
    PageFrame m_frame;
    ErrorView* m_error = nullptr;
    QList<QFrame*> m_cards;
};

// The executor acts of a project ("projects/detail/estimate/reports_exec"): the same
// list without statuses.
class ProjectReportsExecScreen : public ProjectReportsScreen {
    Q_OBJECT
public:
    explicit ProjectReportsExecScreen(const Arguments& arguments, QWidget* parent = nullptr);
};
