// The estimate screen's menus: the header menu and the menus of a work, a group and a material line.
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
#include "ui/screens/refresh_prices/refresh_prices_screen.h"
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

// Gives the values in menu order, read from each action's data and not from its translated text.
// An action without data adds an empty string.
QStringList ProjectEstimateScreen::mainMenuValues() const
{
    QStringList values;
    for (QAction* action : m_menu->actions())
        values << action->data().toString();
    return values;
}

// Without a navigator the request is dropped silently, so callers need no check of their own.
void ProjectEstimateScreen::pushRoute(const char* route, const QVariantMap& arguments)
{
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(route), arguments);
}

void ProjectEstimateScreen::chooseMainMenu(const QString& value)
{
    const QString projectId = QStringLiteral("projectId");
    const QString type = QStringLiteral("type");
    const QString isExec = QStringLiteral("isExec");
    // On the exec side "report" is the one value acted on, and every other value ends here without
    // effect.
    if (m_isExec) {
        if (value == QLatin1String("report"))
            pushRoute(Routes::reportsExec, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 1}});
        return;
    }
    // Unknown values fall through the chain and do nothing. For "refresh_prices" the update event
    // is not added to the bloc here but travels inside the route arguments, wrapped in a QVariant.
    if (value == QLatin1String("estimate_exec"))
        pushRoute(Routes::estimateExec, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 0}});
    else if (value == QLatin1String("report"))
        pushRoute(Routes::reports, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 0}});
    else if (value == QLatin1String("account"))
        pushRoute(Routes::accounts, {{projectId, m_projectId}});
    else if (value == QLatin1String("additional_work"))
        pushRoute(Routes::reworks, {{projectId, m_projectId}});
    else if (value == QLatin1String("refresh_prices"))
        pushRoute(Routes::refreshPrices,
            {{QStringLiteral("estimateRefreshEvent"),
                 QVariant::fromValue(EstimateEvent {EstimateUpdatePricesEvent {m_projectId}})},
                {projectId, m_projectId}, {type, m_viewType}});
}

// Editing and deleting both only send an event and raise a flag that says an answer is expected;
// the work itself is not changed here.
void ProjectEstimateScreen::chooseWorkAction(const WorkEntity& work, const QString& value)
{
    if (!m_bloc)
        return;
    const auto loc = l10n();
    if (value == QLatin1String("edit")) {
        // Raised before the event is added, so an answer that arrives during the add call already
        // finds it set.
        m_awaitingEdit = true;
        m_bloc->add(EstimateWorkEditInit {work});
    } else if (value == QLatin1String("delete")) {
        // The question blocks until it is answered, and any answer other than Confirm leaves both
        // the flag and the work untouched.
        if (MessageBox::question(
                this, loc->work_delete_question(), loc->yes(), loc->cancel(), loc->work_delete_warning())
            != MessageBox::Answer::Confirm)
            return;
        m_awaitingDelete = true;
        m_bloc->add(EstimateWorkDeleteEvent {work});
    }
}

// Deletes a whole group work by work, since the delete event takes a single work. An index outside
// the current groups, or any value but "delete", is ignored.
void ProjectEstimateScreen::chooseGroupAction(int index, const QString& value)
{
    // The range checks stand before any access because QList::at requires a valid index.
    if (!m_bloc || index < 0 || index >= m_workGroups.size() || value != QLatin1String("delete"))
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->work_delete_question(), loc->yes(), loc->cancel(), loc->work_delete_warning())
        != MessageBox::Answer::Confirm)
        return;
    // A copy, so the loop stays valid even if handling one of the events rebuilds m_workGroups.
    const QList<WorkEntity> works = m_workGroups.at(index).works;
    // One question and one flag cover the whole batch: a group of three works asks once, then
    // sends three events.
    m_awaitingDelete = true;
    for (const WorkEntity& work : works)
        m_bloc->add(EstimateWorkDeleteEvent {work});
}

// Unlike a group of works, a material group goes out whole in one event, and no awaiting flag is
// raised for it.
void ProjectEstimateScreen::chooseMaterialAction(int index, const QString& value)
{
    if (!m_bloc || index < 0 || index >= m_materialGroups.size() || value != QLatin1String("delete"))
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->material_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(EstimateMaterialDeleteEvent {m_materialGroups.at(index)});
}
