#pragma once

#include "bloc/report/report_state.h"
#include "ui/widgets/document_list_page.h"

#include <memory>
#include <optional>

class ReportBloc;

// The client acts of a project ("projects/detail/estimate/reports"): one card per act
// with its number, status, work count, total and date; a card opens the act, its
// menu changes the status ("change_status") or deletes the act ("delete").
class ProjectReportsScreen : public DocumentListPage {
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

protected:
    QFrame* card(int index) override;

private:
    void onState();
    void remove(qint64 id);

    Arguments m_arguments;
    std::shared_ptr<ReportBloc> m_bloc;
    std::optional<ProjectEntity> m_project;
    QList<ReportEntity> m_reports;
};

// The executor acts of a project ("projects/detail/estimate/reports_exec"): the same
// list without statuses.
class ProjectReportsExecScreen : public ProjectReportsScreen {
    Q_OBJECT
public:
    explicit ProjectReportsExecScreen(const Arguments& arguments, QWidget* parent = nullptr);
};
