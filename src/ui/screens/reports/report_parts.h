#pragma once

#include "bloc/report/report_state.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "ui/widgets/document_outcome.h"

#include <QDialog>
#include <QLabel>

#include <functional>
#include <memory>

class AppLocalizations;
class ReportBloc;
class QWidget;

// What the act screens share: the status names and badge, the status dialog, labels.
namespace ReportParts {

// The name of one of the six statuses; a status outside 0..5 is shown as status 0.
QString statusName(qint64 status, const AppLocalizations& texts);
// The status name in white on the status colour.
QLabel* statusBadge(QWidget* parent, qint64 status, int pixelSize);
// Whether act totals are drawn in the accent colour: a client act of a project with
// a discount.
bool discounted(const std::optional<ProjectEntity>& project, bool isExec);
// What the act holder's state says about an export in `format` ("pdf" or "excel").
DocumentExportOutcome exportOutcome(const ReportState& state, const QString& format);

} // namespace ReportParts

// The act status choice: one line per status with its colour; a tap on a line
// closes the dialog and hands the status on; the cancel button changes nothing.
class ReportStatusDialog : public QDialog {
    Q_OBJECT
public:
    ReportStatusDialog(qint64 current, std::function<void(int)> chosen, QWidget* parent = nullptr);
    // Opens the choice on the act's status; the chosen status goes to `bloc`.
    static void openFor(QWidget* parent, std::shared_ptr<ReportBloc> bloc, const ReportEntity& act);
    // Taps the line of a status (tests).
    void choose(int status);
    QWidget* line(int status) const { return m_lines.value(status); }

private:
    std::function<void(int)> m_chosen;
    QList<QWidget*> m_lines;
};
