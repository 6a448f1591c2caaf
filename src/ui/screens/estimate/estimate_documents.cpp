// The estimate screen's pick pages for acts and reworks and the results of sending documents.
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

// Opens the list of acts that the selected works can be added to. chooseSelectionAction requests
// that list just before calling this, so the page may open before the answer is there.
void ProjectEstimateScreen::openReportPick()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    // Taken when the page opens and captured by value below, so a later change of the selection
    // does not alter which works are sent.
    const QList<WorkEntity> works = selectionWorks();
    auto* page = new EstimatePickPage(EstimatePickPage::Kind::Report);
    // Reads m_reports instead of a signal argument, so that member must already hold the new list
    // when this runs. It runs once now and again on each reportList signal.
    auto fill = [this, page] {
        if (!m_reports) {
            page->setCards(std::nullopt);
            return;
        }
        const auto loc = l10n();
        const NumberFormat currency = NumberHelper::formatterCurrency();
        QList<EstimatePickPage::Card> cards;
        // Missing fields do not drop a report: an absent count or sum is shown as 0, and an absent
        // date or uuid becomes an empty string.
        for (const ReportEntity& report : *m_reports) {
            EstimatePickPage::Card card;
            card.status = loc->open();
            card.title = loc->report_completed_works_number(int(report.number));
            card.count = loc->works_count_label(int(report.workCount.value_or(0)));
            card.total = loc->total_upper() + QStringLiteral(": ") + currency.format(report.workSum.value_or(0.0));
            card.date = report.dateCreate ? report.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                          : QString();
            card.uuid = report.uuid.value_or(QString());
            cards << card;
        }
        page->setCards(cards);
    };
    fill();
    // The page is the context object, so the connection ends with it and the raw page pointer
    // inside fill is not used after deletion.
    connect(m_lists.get(), &EstimateDocumentLists::reportList, page, fill);
    connect(m_lists.get(), &EstimateDocumentLists::listFailed, page, &EstimatePickPage::setFailed);
    // The pending kind is set before the event is added, so onGenerated recognises the result even
    // if it comes back during the add call.
    connect(page, &EstimatePickPage::chosen, this, [this, works](const QString& uuid) {
        m_pending = Pending::Report;
        m_bloc->add(EstimateUpdateReport {works, uuid});
    });
    nav->push(page);
}

// Follows the same steps as openReportPick, but reads m_reworks, refills on reworkList and waits
// for Pending::Rework, so a finished act does not count as its answer.
void ProjectEstimateScreen::openReworkPick()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    const QList<WorkEntity> works = selectionWorks();
    auto* page = new EstimatePickPage(EstimatePickPage::Kind::Rework);
    auto fill = [this, page] {
        if (!m_reworks) {
            page->setCards(std::nullopt);
            return;
        }
        const NumberFormat currency = NumberHelper::formatterCurrency();
        const auto loc = l10n();
        QList<EstimatePickPage::Card> cards;
        for (const ReworkEntity& rework : *m_reworks) {
            EstimatePickPage::Card card;
            card.status = loc->rework_open();
            card.title = loc->rework_number_title(QString::number(rework.number));
            card.count = loc->works_count_label(static_cast<int>(rework.workCount.value_or(0)));
            card.total = loc->rework_total_amount(currency.format(rework.workSum.value_or(0.0)));
            card.date = rework.dateCreate ? rework.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                          : QString();
            card.uuid = rework.uuid.value_or(QString());
            cards << card;
        }
        page->setCards(cards);
    };
    // Filling before the push means the page first appears in its right state: the progress
    // indicator without a list, or the cards if one is already held.
    fill();
    connect(m_lists.get(), &EstimateDocumentLists::reworkList, page, fill);
    connect(m_lists.get(), &EstimateDocumentLists::listFailed, page, &EstimatePickPage::setFailed);
    connect(page, &EstimatePickPage::chosen, this, [this, works](const QString& uuid) {
        m_pending = Pending::Rework;
        m_bloc->add(EstimateUpdateRework {works, uuid});
    });
    nav->push(page);
}

// Finishes what chooseSelectionAction or a pick page started. With Report pending, a Rework result
// returns at once and leaves Report pending for its own answer.
void ProjectEstimateScreen::onGenerated(Pending kind)
{
    // Both estimate screens hear the one holder: only the one that asked reacts.
    if (m_pending != kind)
        return;
    // Cleared before anything else, so a second result of the same kind is ignored until a new
    // request is made.
    m_pending = Pending::None;
    Navigator* nav = navigator();
    const QString projectId = QStringLiteral("projectId");
    switch (kind) {
    case Pending::Report:
        // By stage the selection is a list of group indexes, otherwise a list of works, so only
        // the list in use is emptied.
        if (byStage())
            m_selectedGroups.clear();
        else
            m_selectedWorks.clear();
        refreshSelection();
        // Needed for the direct navigator call below, since pushRoute makes its own check. The
        // selection is already cleared by now, even when no page can be opened.
        if (!nav)
            return;
        // The exec side puts the reports in place of the current page, while the other side opens
        // them on top of the estimate.
        if (m_isExec)
            nav->pushReplacementNamed(QString::fromLatin1(Routes::reportsExec),
                QVariantMap {
                    {projectId, m_projectId}, {QStringLiteral("type"), m_viewType}, {QStringLiteral("isExec"), 1}});
        else
            pushRoute(Routes::reports,
                {{projectId, m_projectId}, {QStringLiteral("type"), m_viewType}, {QStringLiteral("isExec"), 0}});
        break;
    case Pending::Rework:
        if (byStage())
            m_selectedGroups.clear();
        else
            m_selectedWorks.clear();
        refreshSelection();
        pushRoute(Routes::reworks, {{projectId, m_projectId}});
        break;
    case Pending::Account:
        // Works and groups need no clearing here, because the tap methods do not let them be
        // selected together with materials on this side.
        m_selectedMaterials.clear();
        refreshSelection();
        pushRoute(Routes::accounts, {{projectId, m_projectId}});
        break;
    // Nothing was asked for, so there is nothing to open or clear.
    case Pending::None:
        break;
    }
}
