// The estimate screen's selection of lines and its menu.
#include "ui/screens/estimate/estimate_parts.h"
#include "ui/screens/estimate/project_estimate_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/services/analytics_service.h"
#include "core/services/project_totals.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/svg_picture.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace EstimateParts;

// A group counts as one line: two selected groups of five works each give 2, not 10.
int ProjectEstimateScreen::selectedCount() const
{
    return int(m_selectedWorks.size() + m_selectedGroups.size() + m_selectedMaterials.size());
}

// Outside the exec side, works cannot join a selection of materials, and a work already in an act
// of this side cannot be selected.
void ProjectEstimateScreen::tapWork(const WorkEntity& work)
{
    if ((!m_isExec && !m_selectedMaterials.isEmpty()) || hasActOfSide(work.reportUUID, work.reportUUIDExec))
        return;
    // Toggles by id, so an older copy of the same work is still found. With 3 and 7 selected,
    // tapping 7 shrinks the list to one and adds nothing; tapping 9 leaves the size at two, so 9
    // is appended.
    const qsizetype before = m_selectedWorks.size();
    m_selectedWorks.removeIf([&work](const WorkEntity& s) { return s.id == work.id; });
    if (m_selectedWorks.size() == before)
        m_selectedWorks << work;
    refreshSelection();
}

void ProjectEstimateScreen::tapGroup(int index)
{
    if (index < 0 || index >= m_workGroups.size())
        return;
    const WorkGroupEntity& group = m_workGroups.at(index);
    if ((!m_isExec && !m_selectedMaterials.isEmpty()) || hasActOfSide(group.reportUUID, group.reportUUIDExec))
        return;
    // removeOne returns false when the index was not selected, and only then is it added. The
    // indexes are positions in m_workGroups and hold only while that list keeps its order.
    if (!m_selectedGroups.removeOne(index))
        m_selectedGroups << index;
    refreshSelection();
}

void ProjectEstimateScreen::tapMaterial(int index)
{
    if (m_isExec || index < 0 || index >= m_materialGroups.size())
        return;
    // The counterpart of the checks in tapWork and tapGroup, which together keep materials apart
    // from works and groups. A material group that already has an account cannot be selected.
    if (!m_selectedWorks.isEmpty() || !m_selectedGroups.isEmpty() || !m_materialGroups.at(index).accountUUID.isEmpty())
        return;
    if (!m_selectedMaterials.removeOne(index))
        m_selectedMaterials << index;
    refreshSelection();
}

void ProjectEstimateScreen::clearSelection()
{
    m_selectedWorks.clear();
    m_selectedGroups.clear();
    m_selectedMaterials.clear();
    refreshSelection();
}

// Each line is matched to the selection through a property stored on it: the work's id, or the
// index of its group.
void ProjectEstimateScreen::refreshSelection()
{
    // Only the highlight and the header change; the lines stay.
    for (EstimateLine* line : workLines()) {
        const qint64 id = line->property("workId").toLongLong();
        bool selected = false;
        // A work without an id is compared as 0, which is also what a line without the property
        // gives.
        for (const WorkEntity& s : m_selectedWorks)
            selected = selected || s.id.value_or(0) == id;
        line->setSelected(selected);
    }
    for (EstimateLine* line : groupLines())
        line->setSelected(m_selectedGroups.contains(line->property("groupIndex").toInt()));
    for (EstimateLine* line : materialLines())
        line->setSelected(m_selectedMaterials.contains(line->property("materialIndex").toInt()));
    // Comes last, once the lines match the selection; every change of the selection in this file
    // ends by passing through here.
    updateHeader();
}

// Turns either form of selection into a plain list of works. Groups are joined in the order they
// were tapped: indexes 2 and 0 give the works of group 2 first.
QList<WorkEntity> ProjectEstimateScreen::selectionWorks() const
{
    if (!byStage())
        return m_selectedWorks;
    QList<WorkEntity> works;
    for (int index : m_selectedGroups)
        works << m_workGroups.at(index).works;
    return works;
}

// The second value of each pair says whether the entry is enabled. chooseSelectionAction checks
// against this same list, so the menu and the action follow one rule.
QList<std::pair<QString, bool>> ProjectEstimateScreen::selectionMenuEntries() const
{
    const bool works = !m_selectedWorks.isEmpty() || !m_selectedGroups.isEmpty();
    QList<std::pair<QString, bool>> entries {{QStringLiteral("report"), works}, {QStringLiteral("report_edit"), works},
        {QStringLiteral("rework"), works}, {QStringLiteral("rework_edit"), works}};
    if (!m_isExec)
        entries << std::pair {QStringLiteral("account"), !m_selectedMaterials.isEmpty()};
    entries << std::pair {QStringLiteral("all"), true};
    return entries;
}

// Extends the kind of line already selected and does not pick a kind itself, so with nothing
// selected it only refreshes.
void ProjectEstimateScreen::selectAll()
{
    if (!m_selectedWorks.isEmpty()) {
        // Starting from an empty list avoids duplicates. With five works, two of them in an act of
        // this side, three end up selected.
        m_selectedWorks.clear();
        for (const WorkEntity& work : m_works)
            if (!hasActOfSide(work.reportUUID, work.reportUUIDExec))
                m_selectedWorks << work;
    } else if (!m_selectedMaterials.isEmpty()) {
        m_selectedMaterials.clear();
        for (int i = 0; i < m_materialGroups.size(); ++i)
            if (m_materialGroups.at(i).accountUUID.isEmpty())
                m_selectedMaterials << i;
    } else if (!m_selectedGroups.isEmpty()) {
        m_selectedGroups.clear();
        for (int i = 0; i < m_workGroups.size(); ++i)
            if (!hasActOfSide(m_workGroups.at(i).reportUUID, m_workGroups.at(i).reportUUIDExec))
                m_selectedGroups << i;
    }
    refreshSelection();
}

void ProjectEstimateScreen::chooseSelectionAction(const QString& value)
{
    if (!m_bloc || !m_project)
        return;
    // A disabled entry is refused here too, so a direct call cannot create a document from an
    // empty selection of works.
    for (const auto& [entry, enabled] : selectionMenuEntries())
        if (entry == value && !enabled)
            return;
    const QString projectUUID = m_project->uuid;
    if (value == QLatin1String("report")) {
        // Set before the event is added, because onGenerated ignores any result whose kind is not
        // the pending one.
        m_pending = Pending::Report;
        m_bloc->add(EstimateCreateReport {selectionWorks(), projectUUID, m_isExec});
    } else if (value == QLatin1String("report_edit")) {
        // Nothing is pending yet: the list is only requested, and the pending kind is set when a
        // card is chosen on the pick page.
        m_lists->requestReports(m_projectId, m_isExec);
        openReportPick();
    } else if (value == QLatin1String("rework")) {
        m_pending = Pending::Rework;
        m_bloc->add(EstimateCreateRework {selectionWorks(), projectUUID});
    } else if (value == QLatin1String("rework_edit")) {
        m_lists->requestReworks(m_projectId);
        openReworkPick();
    } else if (value == QLatin1String("account")) {
        QList<MaterialGroupEntity> groups;
        // The event carries the material groups themselves, so the selected positions are resolved
        // now, while they still match m_materialGroups.
        for (int index : m_selectedMaterials)
            groups << m_materialGroups.at(index);
        m_pending = Pending::Account;
        m_bloc->add(EstimateCreateAccount {groups, projectUUID});
    } else if (value == QLatin1String("all")) {
        selectAll();
    }
}
