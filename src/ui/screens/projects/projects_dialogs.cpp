// The projects list's filter and the sync sheet.
#include "ui/screens/projects/projects_parts.h"
#include "ui/screens/projects/projects_screen.h"

#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/ai_log.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProjectsParts;

// Takes an index into the status list, not its text. The index is stored before search() is
// called, and the title is looked up only for the analytics entry, which is skipped when the
// screen has no AppScope. The search runs either way.
void ProjectsScreen::chooseStatus(int position)
{
    m_position = position;
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logFilter(statusTitle(*l10n(), position));
    search();
}

// Builds a fresh dialog on each call, with one radio button per status title. There is no confirm
// button: a click on a status applies it through chooseStatus() and closes the dialog, while
// Cancel closes it and leaves m_position as it was.
void ProjectsScreen::openFilter()
{
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("projectFilter"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->project_filter());
    auto* column = new QVBoxLayout(dialog);
    auto* title = makeLabel(dialog, 18, true);
    title->setText(loc->project_filter());
    column->addWidget(title);
    auto* scroll = makeScrollArea(dialog);
    auto* items = new QWidget(scroll);
    auto* itemColumn = new QVBoxLayout(items);
    const QStringList titles = getProjectSearchStatusList(*loc);
    for (int i = 0; i < titles.size(); ++i) {
        auto* radio = new QRadioButton(titles.at(i), items);
        // indexOf() finds the first equal title, so the check mark and the value below both go by
        // a title's first position in the list.
        radio->setChecked(titles.indexOf(titles.at(i)) == m_position);
        const int value = int(titles.indexOf(titles.at(i)));
        // clicked is emitted for the user's own click and not for setChecked() above, so filling
        // the dialog starts no search. It also fires for the status already chosen, which then
        // searches again and closes the dialog.
        connect(radio, &QRadioButton::clicked, dialog, [this, dialog, value] {
            chooseStatus(value);
            dialog->close();
        });
        itemColumn->addWidget(radio);
    }
    scroll->setWidget(items);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(loc->cancel(), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    dialog->resize(320, 460);
    // open() returns at once and the dialog lives on, which is why it is on the heap and its
    // handlers capture values, not references to the locals here.
    dialog->open();
}

void ProjectsScreen::openSyncSheet()
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("syncSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(loc->project_sync());
    auto* column = new QVBoxLayout(sheet);
    // The helper captures by reference because it is called only while this function runs. The
    // click handler inside outlives the function, so it holds its own copies of the sheet pointer
    // and of the action.
    auto addItem = [&](const QString& icon, const QString& title, const QString& subtitle, std::function<void()> tap) {
        auto* item = new QPushButton(sheet);
        item->setFlat(true);
        item->setIcon(lineIcon(icon, theme.bodyText));
        item->setIconSize(QSize(24, 24));
        item->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
        item->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
        connect(item, &QPushButton::clicked, sheet, [sheet, tap] {
            // The sheet closes before the action runs, so a page opened by the action does not
            // appear beneath it. WA_DeleteOnClose defers the deletion to the event loop, so the
            // clicked button still exists while tap() runs.
            sheet->close();
            tap();
        });
        column->addWidget(item);
    };
    // The actions run some time after this function has returned, so they reach the screen through
    // a guarded pointer that turns null once the screen is destroyed.
    QPointer<ProjectsScreen> self(this);
    addItem(QStringLiteral("sync"), loc->projects_upload_replace(), loc->projects_upload_replace_hint(), [self] {
        if (self)
            self->uploadProjects(true);
    });
    addItem(QStringLiteral("copy"), loc->projects_upload_merge(), loc->projects_upload_merge_hint(), [self] {
        if (self)
            self->uploadProjects(false);
    });
    auto* divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The empty action is enough here: the handler in addItem already closes the sheet. With no
    // subtitle the button shows one line.
    addItem(QStringLiteral("clear"), loc->cancel(), {}, [] {});
    sheet->open();
}

// Uploads nothing itself: it opens the syncData route with a request naming the syncProjects event
// and carrying `replace` under replaceKey. True asks for a full replacement on the server, false
// for a merge. The title goes only to the log, and without a navigator that log entry is the sole
// effect.
void ProjectsScreen::uploadProjects(bool replace)
{
    const QString title = replace ? QStringLiteral("Выгрузить проекты с полной заменой")
                                  : QStringLiteral("Выгрузить проекты и объединить с проектами на сервере");
    devLog(QStringLiteral("ProjectsScreen"), QStringLiteral("Нажата кнопка \"%1\"").arg(title), QStringLiteral("SYNC"));
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::syncData),
            QVariant::fromValue(SyncRequest {QString::fromLatin1(SyncEvents::syncProjects),
                {{QString::fromLatin1(SyncEvents::replaceKey), replace}}}));
}
