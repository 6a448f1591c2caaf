// The project page's questions: the empty project, the estimate choice, finances and the status.
#include "ui/screens/projects/project_detail_parts.h"
#include "ui/screens/projects/project_detail_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/analytics_service.h"
#include "core/services/image_picker.h"
#include "core/services/lumora_pro_exporter.h"
#include "core/services/sync_engine.h"
#include "core/services/url_launcher.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ProjectDetailParts;

// Stands in for the estimate and finance pages when isProjectEmpty() finds no rooms. A Confirm
// answer goes on to addRoom(); any other answer leaves the page as it was.
void ProjectDetailScreen::showEmptyProjectDialog()
{
    const auto loc = l10n();
    if (MessageBox::question(this, loc->warning(), loc->room_add(), loc->cancel(), loc->project_detail_empty_hint())
        == MessageBox::Answer::Confirm)
        addRoom();
}

void ProjectDetailScreen::openEstimateChoice()
{
    // Tested before the analytics call, so an attempt on a project without rooms is not logged as
    // a created estimate.
    if (isProjectEmpty()) {
        showEmptyProjectDialog();
        return;
    }
    AppScope* scope = AppScope::of(this);
    if (scope)
        scope->container().analytics().logEstimateCreate(m_projectId);
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("estimateChoice"));
    // open() below returns at once and the dialog outlives this method, so it has to delete itself
    // when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->lumora_form());
    // Wide enough for the window manager to show the whole title beside its buttons.
    dialog->setMinimumWidth(std::max(360, dialog->fontMetrics().horizontalAdvance(loc->lumora_form()) + 160));
    auto* column = new QVBoxLayout(dialog);
    // The number is more than a loop index: it travels to the estimate route as "type", 0 for by
    // rooms and 1 for by steps, and is part of the button's object name.
    for (int type : {0, 1}) {
        auto* choice = outlined(dialog, QStringLiteral("estimateType%1").arg(type));
        choice->setText(
            (type == 0 ? loc->project_lumora_by_rooms() : loc->project_lumora_by_steps()) + QStringLiteral("  ›"));
        // With the dialog as context the connection ends with it. close() deletes the dialog
        // later, not at once, so the captured values can still be used for the push that follows.
        connect(choice, &QPushButton::clicked, dialog, [this, dialog, type] {
            dialog->close();
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::estimate),
                    QVariantMap {{QStringLiteral("projectId"), m_projectId}, {QStringLiteral("type"), type}});
        });
        column->addWidget(choice);
    }
    dialog->open();
}

void ProjectDetailScreen::openFinances()
{
    // The same gate as for the estimate: a project without rooms gets the question instead of the
    // finance page.
    if (isProjectEmpty()) {
        showEmptyProjectDialog();
        return;
    }
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::finances), QVariantMap {{QStringLiteral("projectId"), m_projectId}});
}

void ProjectDetailScreen::openStatusDialog()
{
    // Without a loaded project there is no current status to mark.
    if (!m_project)
        return;
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("statusDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->project_status());
    // The title's width plus 160 pixels, but at least 360: a title of 150 pixels gives 360, one of
    // 250 gives 410.
    dialog->setMinimumWidth(std::max(360, dialog->fontMetrics().horizontalAdvance(loc->project_status()) + 160));
    auto* column = new QVBoxLayout(dialog);
    const QStringList statuses = getProjectStatusList(*loc);
    // An unset status counts as 0, so the first entry gets the tick.
    const int current = int(m_project->status.value_or(0));
    // The position in the list is the status number itself: the third button is named "status2",
    // takes the colour of status 2 and sends 2. Reordering the list would change what stored
    // numbers mean.
    for (int i = 0; i < statuses.size(); ++i) {
        auto* item = new QPushButton(statuses.at(i) + (i == current ? QStringLiteral("  ✓") : QString()), dialog);
        item->setObjectName(QStringLiteral("status%1").arg(i));
        item->setStyleSheet(
            QStringLiteral("color: %1; text-align: left; padding: 10px;").arg(statusColour(i).name(QColor::HexArgb)));
        // The choice goes to ProjectBloc as an event and m_project is not touched here; the page
        // redraws when the bloc reports a change to onProject().
        connect(item, &QPushButton::clicked, dialog, [this, dialog, i] {
            if (AppScope* scope = AppScope::of(this))
                scope->holder<ProjectBloc>()->add(ProjectStatusChangedEvent {i});
            dialog->close();
        });
        column->addWidget(item);
    }
    dialog->open();
}
