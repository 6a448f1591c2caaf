/*
 * Shows the sections of the works catalogue as a searchable, reorderable list and starts the
 * actions on the whole catalogue: import, export, upload, download and clearing. Requests go out
 * as events to the works and sections holders; their states come back to onWorksState() and
 * onSectionsState(), which update m_applicabilities and the flags m_loaded and m_busy. showList()
 * turns these into either the loader or fresh rows, so it has to follow a change to them that
 * should be seen. Upload and download are not run here but passed as a request to the sync data
 * page.
 */
#include "ui/screens/settings_works/settings_works_applicabilities_screen.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/sync_state.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/screens/settings_works/settings_works_list_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/reorderable_list_simple.h"
#include "ui/widgets/share_origin.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/speed_dial.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One section row: title, count badge, menu and chevron; a click opens the section.
class SectionRow : public QFrame {
public:
    SectionRow(const SettingApplicabilityEntity& section, std::function<void()> open, const Theme& theme,
        QWidget* parent = nullptr)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        // The style below selects by this name, which keeps the background and rounded corners off
        // the row's child widgets.
        setObjectName(QStringLiteral("sectionRow"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#sectionRow { background: %1; border-radius: 4px; }").arg(theme.card.name()));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 4, 10);
        title = new QLabel(section.title.value_or(QString()), this);
        title->setWordWrap(true);
        title->setObjectName(QStringLiteral("sectionTitle"));
        badge = new QLabel(QString::number(section.count.value_or(0)), this);
        badge->setObjectName(QStringLiteral("countBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(24);
        badge->setStyleSheet(
            QStringLiteral("#countBadge { background: %1; color: %2; border-radius: 5px; padding: 2px 6px; }")
                .arg(currentTheme(this).danger.name(), currentTheme(this).onPrimary.name()));
        menu = new QToolButton(this);
        menu->setText(QStringLiteral("⋮"));
        // The menu opens on press without a delay. The row only provides the button; showList()
        // attaches the menu.
        menu->setPopupMode(QToolButton::InstantPopup);
        menu->setAutoRaise(true);
        // Hides the small arrow that a tool button draws once it has a menu, leaving just the
        // dots.
        menu->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 0 6px; } "
                                           "QToolButton::menu-indicator { image: none; width: 0; }")
                                .arg(theme.bodyText.name()));
        auto* chevron = new QLabel(QStringLiteral("›"), this);
        chevron->setStyleSheet(QStringLiteral("font-size: 22px;"));
        layout->addWidget(title, 1);
        layout->addSpacing(10);
        layout->addWidget(badge, 0, Qt::AlignVCenter);
        layout->addWidget(menu);
        layout->addWidget(chevron);
    }

    QLabel* title = nullptr;
    QLabel* badge = nullptr;
    QToolButton* menu = nullptr;

protected:
    // Opens on release, and only inside the row, so pressing and then sliding off cancels. The
    // menu button handles its own clicks, while clicks on the plain labels pass through to the
    // row.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace

// Builds the page and subscribes last, since an answer to the first load reaches showList(), which
// needs the loader, the list and the stack. If the holders cannot be resolved here, showEvent()
// tries again.
SettingsWorksApplicabilitiesScreen::SettingsWorksApplicabilitiesScreen(WorksCatalogueHolders holders, QWidget* parent)
    : Page(parent)
    , m_holders(std::move(holders))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    layout->addWidget(m_bar);
    DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::settingsWorksApplicabilities));
    m_menu = m_bar->addMenuButton();

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("searchStrip"));
    strip->setFixedHeight(60);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(12, 6, 12, 6);
    m_search = new QLineEdit(strip);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("font-size: 18px;"));
    stripLayout->addWidget(m_search);
    layout->addWidget(strip);

    // The stack holds the loader and the list; showList() alone decides which of them is visible.
    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_body);
    m_list = new ReorderableListSimple(
        [this](int from, int to) { reorder(from, to); }, 90, ReorderableListSimpleSide::Right, m_body);
    m_body->addWidget(m_loader);
    m_body->addWidget(m_list);
    layout->addWidget(m_body, 1);

    m_add = new SpeedDial(this, 0.5);
    m_add->addAction(QStringLiteral("list-add"), [this] {
        // Without an argument the edit route opens for a new section; editApplicability() pushes
        // the same route with the section attached.
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::settingsApplicabilitiesEdit));
    });
    QWidget* floating = m_add->endAligned();
    setFloatingButton(floating);
    // The assistant's callback may run after this page is gone. The guarded pointer is then null
    // and the call is skipped.
    QPointer<SettingsWorksApplicabilitiesScreen> self(this);
    AiMicButton::offerOn(this, static_cast<QBoxLayout*>(floating->layout()), 1, AiMode::works, std::nullopt, [self] {
        if (self)
            self->refreshFromAssistant();
    });

    // textChanged also fires for the clear button and for text set in code, so each change of the
    // search reloads the list.
    connect(m_search, &QLineEdit::textChanged, this, [this] { load(); });
    connectHolders();
}

SettingsWorksApplicabilitiesScreen::~SettingsWorksApplicabilitiesScreen() = default;

// Runs until the holders resolve, then once only. All three subscriptions are made before load(),
// so the first answer finds its handler in place.
void SettingsWorksApplicabilitiesScreen::connectHolders()
{
    if (m_connected || !m_holders.resolve(this))
        return;
    m_connected = true;
    connect(m_holders.works.get(), &StateHolder::changed, this, &SettingsWorksApplicabilitiesScreen::onWorksState);
    connect(
        m_holders.sections.get(), &StateHolder::changed, this, &SettingsWorksApplicabilitiesScreen::onSectionsState);
    connect(m_holders.sync.get(), &SyncEngine::stateChanged, this, &SettingsWorksApplicabilitiesScreen::onSyncState);
    load();
}

// Three cases: an unconnected page tries to connect, which also loads; a connected page shown for
// the first time does nothing more, because connecting has already loaded it; a later show
// reloads.
void SettingsWorksApplicabilitiesScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_shownOnce) {
        QPointer<SettingsWorksApplicabilitiesScreen> self(this);
        CatalogueTour::offer(
            this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialApplicabilitiesShown, [self] {
                // The targets are collected when the tour asks for them, not when it is offered,
                // so the page may be gone by then; the list is empty in that case.
                QList<TourTarget> targets;
                if (self) {
                    const auto loc = self->l10n();
                    // Points at the strip around the search field, not at the field alone.
                    targets << TourTarget {QStringLiteral("SearchBar"), self->m_search->parentWidget(),
                        loc->tutorial_search_works_all_sections()}
                            << TourTarget {
                                   QStringLiteral("AddButton"), self->m_add, loc->tutorial_create_work_sections()};
                }
                return targets;
            });
    }
    if (!m_connected) {
        connectHolders();
    } else if (m_shownOnce) {
        // Visible again (a form or the works list closed): recount.
        load();
    }
    // Set at the very end because both tests above need to know whether this is the first show.
    m_shownOnce = true;
}

void SettingsWorksApplicabilitiesScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->setting_works());
    m_search->setPlaceholderText(loc->search_works());
    m_add->setToolTip(loc->add());
    m_add->setActionText(0, loc->add_applicability());
    QMenu* menu = m_menu->menu();
    // The actions carry fixed texts, so the menu is emptied and filled again; without clear() each
    // language change would append a second set.
    menu->clear();
    menu->addAction(loc->export_works(), this, &SettingsWorksApplicabilitiesScreen::exportWorks);
    menu->addAction(loc->import_works(), this, &SettingsWorksApplicabilitiesScreen::importWorks);
    menu->addAction(loc->export_works_excel(), this, &SettingsWorksApplicabilitiesScreen::exportWorksExcel);
    menu->addAction(loc->import_works_excel(), this, &SettingsWorksApplicabilitiesScreen::importWorksExcel);
    menu->addSeparator();
    menu->addSeparator();
    menu->addAction(loc->export_works_server(), this, &SettingsWorksApplicabilitiesScreen::uploadToServer);
    menu->addAction(loc->import_works_server(), this, &SettingsWorksApplicabilitiesScreen::downloadFromServer);
    menu->addAction(loc->delete_all_works(), this, &SettingsWorksApplicabilitiesScreen::deleteAllWorks);
    // The row menus are translated too, so the rows are rebuilt. Before the first load this just
    // shows the loader.
    showList();
}

// Only asks for the list; it arrives later in onWorksState(). The search text goes along each
// time, so a refresh keeps the filter. Before the holders are connected the call does nothing.
void SettingsWorksApplicabilitiesScreen::load()
{
    if (m_connected)
        m_holders.works->add(SettingWorkApplicabilitiesInitEvent {m_search->text()});
}

// The works list page gets the same holders, so states caused there arrive here as well. The error
// branches therefore look at the operation before they react.
void SettingsWorksApplicabilitiesScreen::onWorksState()
{
    const SettingWorkState& state = m_holders.works->state();
    if (const auto* list = std::get_if<SettingWorkApplicabilitiesInitState>(&state)) {
        m_applicabilities = list->applicabilities;
        // From here on an empty list is a real result and no longer means that nothing has
        // arrived.
        m_loaded = true;
        showList();
    } else if (const auto* busy = std::get_if<SettingWorkBusyAlert>(&state)) {
        // While the flag is set showList() keeps the loader with this text in front, even if a new
        // list comes in meanwhile.
        m_busy = true;
        m_busyText = busy->text;
        showList();
    } else if (std::holds_alternative<SettingWorkBusyAlertClose>(state)) {
        // Only lowers the flag; the page changes with the next showList(), for instance when a
        // list state arrives.
        m_busy = false;
    } else if (const auto* done = std::get_if<SettingWorkImportDoneState>(&state)) {
        // Sections an import deleted leave the server like a hand delete.
        for (const QString& uuid : done->deletedApplicabilities)
            m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingApplicabilityDelete),
                {{QString::fromLatin1(SyncEvents::uuidKey), uuid}}});
        SnackBar::show(this, l10n()->works_exchange_imported(done->addedWorks, done->sections), 4000);
    } else if (const auto* error = std::get_if<SettingWorkErrorState>(&state);
               error && (error->operation == QLatin1String("import") || error->operation == QLatin1String("export"))) {
        // Both flags are set so that showList() leaves the loader, even if no list has ever
        // arrived. The holder's own message is preferred, with the general one for an empty text.
        m_busy = false;
        m_loaded = true;
        showList();
        SnackBar::show(this, error->message.isEmpty() ? l10n()->calc_error() : error->message, 4000);
    } else if (const auto* error = std::get_if<SettingWorkErrorState>(&state)) {
        // Loads and writes of the works list are shown there.
        if (error->operation != QStringLiteral("order") && error->operation != QStringLiteral("clear")
            && !(error->operation == QStringLiteral("load") && !m_loaded))
            return;
        // Reached by a failed "order" or "clear", and by a failed "load" before the first list. A
        // load that fails later returns above and leaves the list as it was. Setting m_loaded here
        // ends the loader although no list came.
        m_busy = false;
        m_loaded = true;
        showList();
        SnackBar::showError(this, l10n()->calc_error(), 3000);
    }
}

// Handles the sections holder: a list replaces the one shown, and a delete ends in success, in an
// error with a code, or in a list of projects that block it.
void SettingsWorksApplicabilitiesScreen::onSectionsState()
{
    const auto loc = l10n();
    const SettingApplicabilityState& state = m_holders.sections->state();
    if (const auto* list = std::get_if<SettingApplicabilityListInitState>(&state)) {
        m_applicabilities = list->applicabilities;
        m_loaded = true;
        showList();
    } else if (const auto* deleted = std::get_if<SettingApplicabilityDeleteSuccessState>(&state)) {
        // The server learns of the delete through this sync request, which names the section by
        // the uuid in the state.
        m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingApplicabilityDelete),
            {{QString::fromLatin1(SyncEvents::uuidKey), deleted->uuid}}});
        // Reloads through the works holder, so the current search still applies after the delete.
        load();
        SnackBar::show(this, loc->delete_success(), 2000);
    } else if (const auto* error = std::get_if<SettingApplicabilityDeleteErrorState>(&state)) {
        // The general text stands for any code not known here; the two known codes tell the user
        // what still uses the section.
        QString message = loc->calc_error();
        if (error->code == QLatin1String(ApplicabilityDeleteCodes::hasSettingWorks))
            message = loc->cannot_delete_applicability_has_setting_works();
        else if (error->code == QLatin1String(ApplicabilityDeleteCodes::hasProjectWorks))
            message = loc->cannot_delete_applicability_has_project_works();
        MessageBox::information(this, loc->calc_error(), message, loc->ok());
    } else if (const auto* blocked = std::get_if<SettingApplicabilityDeleteBlockedProjectsState>(&state)) {
        showBlockedProjects(blocked->projects);
    } else if (std::holds_alternative<SettingApplicabilitySaveErrorState>(state)) {
        SnackBar::showError(this, loc->calc_error(), 3000);
    }
}

// The sync engine reports by state name. Two names, for works and for sections, lead to a reload;
// the others are ignored.
void SettingsWorksApplicabilitiesScreen::onSyncState()
{
    const QString name = m_holders.sync->stateName();
    if (name == QLatin1String(SyncSettingWorkState::name)
        || name == QLatin1String(SyncSettingApplicabilityCompleteState::name))
        load();
}

// Rebuilds the rows from m_applicabilities, or shows the loader while nothing has loaded or a long
// operation runs. In the loader case the old rows stay behind it untouched.
void SettingsWorksApplicabilitiesScreen::showList()
{
    if (!m_loaded || m_busy) {
        m_loader->setText(m_busyText);
        m_body->setCurrentWidget(m_loader);
        return;
    }
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QList<QWidget*> rows;
    for (int i = 0; i < m_applicabilities.size(); ++i) {
        // The callbacks hold a position, not a section. This works because the places that change
        // m_applicabilities call showList() right after, and the new rows get new positions.
        auto* row = new SectionRow(
            m_applicabilities[i], [this, i] { openApplicability(i); }, theme);
        // Setting a menu on a tool button does not hand over ownership, so the button is made its
        // parent and the menu is deleted along with the row.
        auto* menu = new QMenu(row->menu);
        menu->addAction(loc->edit(), this, [this, i] { editApplicability(i); });
        QAction* remove = menu->addAction(loc->delete_(), this, [this, i] { deleteApplicability(i); });
        remove->setObjectName(QStringLiteral("deleteAction"));
        row->menu->setMenu(menu);
        rows << row;
    }
    m_rows = rows;
    m_list->setChildren(rows);
    m_body->setCurrentWidget(m_list);
}

void SettingsWorksApplicabilitiesScreen::reorder(int oldIndex, int newIndex)
{
    // A drag in a filtered list would hand out sort values the hidden sections hold.
    if (!m_search->text().isEmpty()) {
        // Setting the rows again in their unchanged order undoes the drag on screen.
        showList();
        return;
    }
    if (oldIndex < 0 || oldIndex >= m_applicabilities.size() || newIndex < 0 || newIndex >= m_applicabilities.size())
        return;
    // newIndex is the final position: with A, B, C, D, moving 0 to 2 gives B, C, A, D. Both
    // indexes are checked above because move() needs them inside the list.
    m_applicabilities.move(oldIndex, newIndex);
    // The new order shows at once, before it is stored; the holder then receives the complete
    // list, not just the moved section.
    showList();
    m_holders.works->add(SaveApplicabilitiesOrderEvent {m_applicabilities});
}

// Passes the search text on, so the works list opens with the same search, and shares the holders,
// so states caused there reach this page too.
void SettingsWorksApplicabilitiesScreen::openApplicability(int index)
{
    if (index < 0 || index >= m_applicabilities.size())
        return;
    if (Navigator* nav = navigator())
        nav->push(nav->makePage<SettingsWorksListScreen>(m_applicabilities[index], m_search->text(), m_holders));
}

void SettingsWorksApplicabilitiesScreen::editApplicability(int index)
{
    if (index < 0 || index >= m_applicabilities.size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(
            QString::fromLatin1(Routes::settingsApplicabilitiesEdit), QVariant::fromValue(m_applicabilities[index]));
}

void SettingsWorksApplicabilitiesScreen::deleteApplicability(int index)
{
    if (index < 0 || index >= m_applicabilities.size())
        return;
    const auto loc = l10n();
    // A copy, so the delete concerns the section the user was asked about even if a new list
    // replaces m_applicabilities while the question is open. The outcome arrives in
    // onSectionsState().
    const SettingApplicabilityEntity section = m_applicabilities[index];
    if (MessageBox::question(this, loc->delete_(), loc->delete_(), loc->cancel(), loc->confirm_delete_applicability())
        == MessageBox::Answer::Confirm)
        m_holders.sections->add(SettingApplicabilityDeleteEvent {section});
}

// Lists the projects that keep a section from being deleted, each as a button that leads to the
// project.
void SettingsWorksApplicabilitiesScreen::showBlockedProjects(const QList<ApplicabilityBlockingProject>& projects)
{
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("blockedProjectsDialog"));
    // The dialog is opened with show() and nothing here keeps it, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->applicability_delete_blocked_projects_title());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(loc->applicability_delete_blocked_projects_title(), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto* message = new QLabel(loc->applicability_delete_blocked_projects_message(), dialog);
    message->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(12);
    for (const ApplicabilityBlockingProject& project : projects) {
        // A project without a title, or with an empty one, shows as a dash, so its row can still
        // be seen and clicked.
        const QString text = project.ptitle && !project.ptitle->isEmpty() ? *project.ptitle : QStringLiteral("—");
        auto* row = new QPushButton(text + QStringLiteral("  ›"), dialog);
        row->setObjectName(QStringLiteral("blockedProject"));
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left;"));
        // The click comes after this method has returned, when the loop's reference is no longer
        // valid, so just the id is copied.
        const qint64 pid = project.pid;
        connect(row, &QPushButton::clicked, this, [this, dialog, pid] {
            // Closed before navigating, since the modal dialog would otherwise block the project
            // page that opens.
            dialog->close();
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::projectsEdit), QVariantMap {{QStringLiteral("id"), pid}});
        });
        layout->addWidget(row);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(loc->ok(), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::close);
    layout->addWidget(buttons);
    // Must be set before show(), because a change of modality has no effect on a visible window.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

QRect SettingsWorksApplicabilitiesScreen::shareOrigin() const
{
    // The leading colons select the free function; the bare name would find this method instead.
    return ::shareOrigin(this);
}

std::optional<QString> SettingsWorksApplicabilitiesScreen::chooseImportMode()
{
    // The order must match the three labels below, as the choice comes back as an index: 0 is
    // "replace", 1 is "insert" for adding new works only, and 2 is "merge". A new mode needs an
    // entry at the same place in both lists.
    static const QStringList modes {QStringLiteral("replace"), QStringLiteral("insert"), QStringLiteral("merge")};
    const auto loc = l10n();
    const std::optional<int> choice = MessageBox::choose(this, loc->import_works_title(), loc->how_to_import(),
        {loc->fully_replace(), loc->add_new_only(), loc->merge_with_update()}, 0, loc->choose_file(), loc->cancel());
    // A cancelled choice gives no mode, and so does an index outside the list; the callers then
    // send nothing.
    if (!choice || *choice < 0 || *choice >= modes.size())
        return std::nullopt;
    return modes[*choice];
}

// Only starts the export. Progress and errors come back as states to onWorksState().
void SettingsWorksApplicabilitiesScreen::exportWorks()
{
    if (m_connected)
        m_holders.works->add(SettingWorkExportWorksEvent {shareOrigin()});
}

void SettingsWorksApplicabilitiesScreen::exportWorksExcel()
{
    if (m_connected)
        m_holders.works->add(SettingWorkExportExcelWorksEvent {shareOrigin()});
}

void SettingsWorksApplicabilitiesScreen::importWorks()
{
    if (!m_connected)
        return;
    // The mode is asked for first, and cancelling ends the import before an event is sent. The
    // same goes for the Excel variant.
    if (const std::optional<QString> mode = chooseImportMode())
        m_holders.works->add(SettingWorkImportWorksEvent {*mode});
}

void SettingsWorksApplicabilitiesScreen::importWorksExcel()
{
    if (!m_connected)
        return;
    if (const std::optional<QString> mode = chooseImportMode())
        m_holders.works->add(SettingWorkImportExcelWorksEvent {*mode});
}

// Offers replace, merge and cancel in a window that deletes itself when closed. The method returns
// right after showing it, so the choice is handled in the button callbacks.
void SettingsWorksApplicabilitiesScreen::uploadToServer()
{
    const auto loc = l10n();
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("uploadSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    // The helper captures the locals by reference, which is fine only because it is called within
    // this method. The click handler, which runs later, owns its copy of the action.
    const auto addRow
        = [&](const QString& name, const QString& title, const QString& subtitle, std::function<void()> action) {
              auto* button = new QPushButton(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle, sheet);
              button->setObjectName(name);
              button->setFlat(true);
              button->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
              connect(button, &QPushButton::clicked, sheet, [sheet, action = std::move(action)] {
                  sheet->close();
                  // The cancel row passes an empty function, and calling that would throw; for it,
                  // closing the sheet is all that happens.
                  if (action)
                      action();
              });
              layout->addWidget(button);
          };
    // The upload runs on the sync data page, which waits for its end.
    const auto upload = [this](bool replace) {
        openSyncData(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWorksUpload),
            {{QString::fromLatin1(SyncEvents::replaceKey), replace}}});
    };
    // The two rows differ only in the flag they send under the replace key: true here, false for
    // the merge.
    addRow(QStringLiteral("uploadReplace"), loc->works_upload_replace(), loc->works_upload_replace_hint(),
        [upload] { upload(true); });
    addRow(QStringLiteral("uploadMerge"), loc->works_upload_merge(), loc->works_upload_merge_hint(),
        [upload] { upload(false); });
    auto* line = new QFrame(sheet);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    addRow(QStringLiteral("uploadCancel"), loc->cancel(), QString(), {});
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
}

// Asks first, as the text warns that it cannot be undone, then hands the download to the sync data
// page. Unlike the upload, the request carries no parameters.
void SettingsWorksApplicabilitiesScreen::downloadFromServer()
{
    const auto loc = l10n();
    if (MessageBox::question(
            this, loc->warning_irreversible(), loc->yes(), loc->cancel(), loc->import_all_works_confirm())
        == MessageBox::Answer::Confirm)
        openSyncData(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWorksDownload), {}});
}

// Starts nothing itself: the request travels as the route's argument. Without a navigator it is
// dropped.
void SettingsWorksApplicabilitiesScreen::openSyncData(const SyncRequest& request)
{
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::syncData), QVariant::fromValue(request));
}

// Sends the event only after a confirmed question. The shown list is not emptied here; it changes
// when the holder sends a new one.
void SettingsWorksApplicabilitiesScreen::deleteAllWorks()
{
    const auto loc = l10n();
    if (MessageBox::question(
            this, loc->warning_irreversible(), loc->yes(), loc->cancel(), loc->delete_all_works_confirm())
        == MessageBox::Answer::Confirm)
        m_holders.works->add(SettingWorkDeleteAllWorksEvent {});
}
