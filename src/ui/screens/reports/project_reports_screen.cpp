/*
 * Shows a project's acts as cards and turns taps into navigation, dialogs or ReportBloc events.
 * The constructor subscribes to the bloc and asks for the list; onState then copies what a state
 * carries into the screen before the base page is told to redraw, and card reads m_reports by
 * index. Deleting an act or changing its status just sends an event, so the cards change when a
 * later state brings a new list. The executor variant reuses the whole class with a different
 * flag.
 */
#include "ui/screens/reports/project_reports_screen.h"

#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"

#include <QLabel>
#include <QVBoxLayout>

ProjectReportsScreen::ProjectReportsScreen(const Arguments& arguments, QWidget* parent)
    : DocumentListPage(arguments.projectId,
        arguments.isExec == 1 ? QStringLiteral("projectReportsExecScreen") : QStringLiteral("projectReportsScreen"),
        QMargins(12, 12, 12, 12), parent)
    , m_arguments(arguments)
{
    // The watch comes before the event, so onState is already attached when the bloc answers.
    startWith([this](AppScope& scope) {
        m_bloc = watch<ReportBloc>(scope, &ProjectReportsScreen::onState);
        m_bloc->add(ReportInitEvent {m_arguments.projectId, isExec()});
    });
}

void ProjectReportsScreen::retranslate()
{
    bar()->setTitle(isExec() ? l10n()->reports_exec() : l10n()->reports());
    // Card texts are translated while a card is built, so a language change needs the cards built
    // again.
    refreshDocuments();
}

void ProjectReportsScreen::onState()
{
    const ReportState& state = m_bloc->state();
    if (const auto* list = std::get_if<ReportListState>(&state)) {
        m_reports = list->reports;
        // The count goes out after m_reports is replaced, because card uses at(), which requires
        // an index inside the list.
        showDocuments(static_cast<int>(m_reports.size()));
    } else if (const auto* project = std::get_if<report::GetProjectState>(&state)) {
        // The project comes after its list: the totals take its colour at once.
        m_project = project->project;
        refreshDocuments();
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        showFailure(error->message, l10n()->reports(), l10n()->cancel());
    }
}

QFrame* ProjectReportsScreen::card(int index)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const ReportEntity& act = m_reports.at(index);
    const qint64 id = act.id.value_or(0);
    CardHead head {QStringLiteral("reportCard"), loc->open(), getReportStatusColor(5),
        loc->report_completed_works_number(static_cast<int>(act.number)),
        [this, id] {
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::reportsDetail),
                    QVariantMap {{QStringLiteral("reportId"), id}, {QStringLiteral("type"), m_arguments.type},
                        {QStringLiteral("isExec"), m_arguments.isExec}});
        },
        {}};
    // The capture copies the act, although it is a reference here, so the action stays valid after
    // m_reports is replaced.
    if (!isExec())
        head.menu.append({loc->act_change_status(), QStringLiteral("change_status"),
            [this, act] { ReportStatusDialog::openFor(this, m_bloc, act); }});
    head.menu.append({loc->delete_(), QStringLiteral("delete"), [this, id] { remove(id); }});
    QVBoxLayout* inner = nullptr;
    QFrame* c = documentCard(head, &inner);
    if (!isExec())
        inner->addWidget(ReportParts::statusBadge(c, act.status, 12));
    // Until the project state arrives m_project is empty and the total keeps the plain text
    // colour. With a percent of 10 a client act then turns to the primary colour; an executor act
    // does not.
    const bool discounted = ReportParts::discounted(m_project, isExec());
    addSummary(c, inner, loc->works_count_label(static_cast<int>(act.workCount.value_or(0))),
        loc->total_upper() + QStringLiteral(": ") + NumberHelper::formatterCurrency().format(act.workSum.value_or(0.0)),
        documentDate(act.dateCreate), discounted ? theme.primary : theme.bodyText);
    return c;
}

void ProjectReportsScreen::remove(qint64 id)
{
    const auto loc = l10n();
    if (MessageBox::question(this, loc->report_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    // Client and executor acts are removed by different events, so the flag has to match the list
    // the id came from.
    if (isExec())
        m_bloc->add(ReportExecRemoveEvent {id});
    else
        m_bloc->add(ReportRemoveEvent {id});
}

ProjectReportsExecScreen::ProjectReportsExecScreen(const Arguments& arguments, QWidget* parent)
    : ProjectReportsScreen(Arguments {arguments.projectId, arguments.type, 1}, parent)
{
}
