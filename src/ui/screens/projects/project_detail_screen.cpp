/*
 * Builds the project page once and then fills it from two holders that other pages share.
 * ProjectBloc reports to onProject(), which keeps m_project, and ProjectRoomsBloc to onRooms(),
 * which keeps m_rooms; both then call render(), which writes the data into the widgets. Loading
 * begins with the first showEvent() that finds an AppScope, where the signals are connected before
 * the first events are sent. As the holders may be on another project, the handlers compare ids
 * with m_projectId. Changes from a sync arrive through SyncEngine, which makes the page load again
 * or close.
 */
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_detail_parts.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/project_address_helper.h"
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
#include "ui/screens/projects/project_removal.h"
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
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ProjectDetailParts;

// Taken from the light theme whatever theme is active, so a status has the same colour in both.
QColor ProjectDetailScreen::statusColour(int status)
{
    return Theme::makeLight().projectStatus(status);
}

QString ProjectDetailScreen::addressLine(const ProjectEntity& p, const AppLocalizations& loc)
{
    return ProjectAddressHelper::formatForScreen(p, loc);
}

// Creates the widgets without data: texts come from retranslate() and render(), and loading waits
// for showEvent(). The builders must run before the end of this constructor, which uses
// m_finances.
ProjectDetailScreen::ProjectDetailScreen(qint64 projectId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
    , m_bar(new AppBar(this))
{
    const PageFrame frame = makePageFrame(this, m_bar, QMargins(0, 0, 0, 30), 0);
    m_stack = frame.stack;
    m_loader = frame.loader;
    // The photo goes straight into the page's column, so it spans the full width, while the rest
    // sits in a body with side margins of 10.
    frame.body.column->addWidget(buildPhoto(frame.body.content));

    auto* body = new QWidget(frame.body.content);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(10, 5, 10, 10);
    col->setSpacing(6);
    buildHeadAndActions(body, col);
    buildFigures(body, col);
    col->addWidget(buildSummary(body));
    m_roomsHeading = label(body, 18, true);
    col->addWidget(m_roomsHeading);
    // An empty first list. renderRooms() replaces an existing list, so there must be one in the
    // layout from the start.
    m_roomList = new QWidget(body);
    m_roomLayout = new QVBoxLayout(m_roomList);
    m_roomLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_roomList);
    frame.body.column->addWidget(body);
    frame.body.column->addStretch();

    m_add = new MyFloatButton(QString(), [this] { addRoom(); });
    m_add->setObjectName(QStringLiteral("floatingRoomAdd"));
    setFloatingButton(m_add);
    // Hidden until updateFloatingAdd() finds rooms and free space.
    m_add->hide();
    // The finance button is the lowest of the actions, so when one above it appears, goes or
    // changes height, this one moves. eventFilter() then checks the floating button again.
    m_finances->installEventFilter(this);
    m_scroll = frame.body.area->verticalScrollBar();
    // Scrolling moves the actions under the floating button, and a new range means the content's
    // height or the view's has changed.
    connect(m_scroll, &QScrollBar::valueChanged, this, &ProjectDetailScreen::updateFloatingAdd);
    connect(m_scroll, &QScrollBar::rangeChanged, this, &ProjectDetailScreen::updateFloatingAdd);
}

// A new page size shifts both the floating button and the actions, so their overlap is tested
// again.
void ProjectDetailScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    updateFloatingAdd();
}

// Keeps the floating button from covering the project's actions: it shows while there are rooms
// and none of the visible actions lies under it. Without rooms the page's own add button does its
// work.
void ProjectDetailScreen::updateFloatingAdd()
{
    if (!m_project || !m_hasRooms) {
        m_add->hide();
        return;
    }
    // Starts as a null rectangle, which adds nothing when united with the first button and
    // intersects nothing if no button is visible.
    QRect actions;
    // isVisibleTo() asks whether a button would show together with the page, so it also works
    // while the page itself is hidden. The positions are mapped to the page because the buttons
    // live inside the scrolled content.
    for (QWidget* button : std::initializer_list<QWidget*> {m_edit, m_estimate, m_contract, m_export, m_finances})
        if (button->isVisibleTo(this))
            actions |= QRect(button->mapTo(this, QPoint(0, 0)), button->size());
    // Tested against the box around the actions as a whole: actions from y 100 to 400 hide a
    // button at y 380, and after scrolling up by 100 it shows.
    m_add->setVisible(!actions.intersects(m_add->geometry()));
}

// The photo with the camera button over its bottom-right corner.
QWidget* ProjectDetailScreen::buildPhoto(QWidget* content)
{
    m_photo = new QLabel(content);
    // loadPhoto() scales the picture for this same height of 400, so the two numbers have to
    // change together.
    m_photo->setFixedHeight(400);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setAutoFillBackground(true);
    // The picture arrives already scaled; letting the label stretch it would distort its
    // proportions.
    m_photo->setScaledContents(false);
    // A child of the photo without a layout. The event filter installed below places it on each
    // resize.
    auto* camera = new QToolButton(m_photo);
    camera->setObjectName(QStringLiteral("camera"));
    camera->setText(QStringLiteral("📷"));
    camera->setFixedSize(48, 48);
    camera->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: %1; color: %2; }")
                              .arg(currentTheme(this).primary.name(), currentTheme(this).onPrimary.name()));
    connect(camera, &QToolButton::clicked, this, &ProjectDetailScreen::showPhotoChoice);
    m_photo->installEventFilter(this);
    return m_photo;
}

// The title, address and contacts, and the buttons of what can be done with the project.
void ProjectDetailScreen::buildHeadAndActions(QWidget* body, QVBoxLayout* col)
{
    m_title = label(body, 18);
    m_address = label(body, 14);
    m_address->setProperty("textRole", QStringLiteral("secondary"));
    m_contacts = label(body, 14);
    m_contacts->setProperty("textRole", QStringLiteral("secondary"));
    col->addWidget(m_title);
    col->addWidget(m_address);
    col->addWidget(m_contacts);
    // The object names given here are the ones actionButton() takes.
    m_edit = outlined(body, QStringLiteral("editData"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pushNamed(
                QString::fromLatin1(Routes::projectsEdit), QVariantMap {{QStringLiteral("id"), m_projectId}});
    });
    col->addWidget(m_edit);
    m_roomAdd = outlined(body, QStringLiteral("roomAdd"), 56);
    // Replaces the outlined style set by outlined(), which makes this the one filled button among
    // the actions.
    m_roomAdd->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; }")
            .arg(currentTheme(this).raisedButton.name(QColor::HexArgb),
                currentTheme(this).raisedButtonText.name(QColor::HexArgb)));
    connect(m_roomAdd, &QPushButton::clicked, this, &ProjectDetailScreen::addRoom);
    col->addWidget(m_roomAdd);
    // Takes the place of the add button when the rooms could not be read; render() never shows
    // both.
    m_roomsErrorText = label(body, 14);
    m_roomsErrorText->setObjectName(QStringLiteral("roomsErrorText"));
    m_roomsErrorText->setWordWrap(true);
    m_roomsErrorText->setAlignment(Qt::AlignCenter);
    m_roomsErrorText->hide();
    col->addWidget(m_roomsErrorText);
    m_estimate = outlined(body, QStringLiteral("estimate"));
    connect(m_estimate, &QPushButton::clicked, this, &ProjectDetailScreen::openEstimateChoice);
    col->addWidget(m_estimate);
    m_contract = outlined(body, QStringLiteral("contract"));
    // This route takes the whole project rather than its id. The QVariant holds a copy, so later
    // changes to m_project do not reach the contract page through it.
    connect(m_contract, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator(); nav && m_project)
            nav->pushNamed(QString::fromLatin1(Routes::contract), QVariant::fromValue(*m_project));
    });
    col->addWidget(m_contract);
    // In surveyor mode, where a partner exporter is built in.
    m_export = outlined(body, QStringLiteral("lumoraExport"));
    // Lies inside the button. While an export runs the button's text is emptied and the ring shows
    // in its place.
    m_exportProgress = new CircularProgress(22, 2, m_export);
    m_exportProgress->hide();
    auto* exportLayout = new QHBoxLayout(m_export);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    exportLayout->addWidget(m_exportProgress, 0, Qt::AlignCenter);
    // The returned task is dropped and the coroutine runs on by itself; it checks on its own
    // whether the page still exists.
    connect(m_export, &QPushButton::clicked, this, [this] { exportToPartner(); });
    col->addWidget(m_export);
    m_finances = outlined(body, QStringLiteral("finances"));
    connect(m_finances, &QPushButton::clicked, this, &ProjectDetailScreen::openFinances);
    col->addWidget(m_finances);
    col->addWidget(divider(body, 15));
}

// The status row and the sums.
void ProjectDetailScreen::buildFigures(QWidget* body, QVBoxLayout* col)
{
    // A button with labels inside, so that the whole row can be clicked.
    auto* statusRow = new QPushButton(body);
    statusRow->setObjectName(QStringLiteral("statusRow"));
    statusRow->setFlat(true);
    // A push button takes its size from its own text, which is empty here, and not from the labels
    // in its layout. Without a minimum the row could be too low for them.
    statusRow->setMinimumHeight(36);
    statusRow->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    m_statusTitle = label(statusRow, 16);
    m_status = label(statusRow, 15);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLayout->addWidget(m_statusTitle, 1);
    statusLayout->addWidget(m_status, 1);
    statusLayout->addWidget(label(statusRow, 16));
    // Fetches the label just added, with the title at index 0 and the status at 1. Another widget
    // put before it would shift the index.
    qobject_cast<QLabel*>(statusLayout->itemAt(2)->widget())->setText(QStringLiteral("›"));
    connect(statusRow, &QPushButton::clicked, this, &ProjectDetailScreen::openStatusDialog);
    col->addWidget(statusRow);
    col->addWidget(divider(body, 15));
    m_works = label(body, 15);
    m_worksValue = label(body, 15, true);
    col->addLayout(row(m_works, m_worksValue));
    m_materials = label(body, 15);
    m_materialsValue = label(body, 15, true);
    col->addLayout(row(m_materials, m_materialsValue));
    col->addWidget(divider(body, 15));
    m_total = label(body, 16);
    m_totalValue = label(body, 16, true);
    col->addLayout(row(m_total, m_totalValue));
    m_square = label(body, 16);
    m_squareValue = label(body, 16, true);
    col->addLayout(row(m_square, m_squareValue));
}

// The areas summary: a collapsible card, collapsed at first.
QWidget* ProjectDetailScreen::buildSummary(QWidget* body)
{
    QVBoxLayout* summaryLayout = nullptr;
    m_summary = FormKit::card(body, &summaryLayout);
    m_summary->setObjectName(QStringLiteral("areasSummary"));
    m_summaryToggle = new QToolButton(m_summary);
    m_summaryToggle->setCheckable(true);
    // The style's own arrow tells open from closed; the text takes the card's colour
    // (the button's default text colour is the raised buttons' white).
    m_summaryToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Matches the unchecked, collapsed start; the handler below turns the arrow when the card is
    // opened.
    m_summaryToggle->setArrowType(Qt::RightArrow);
    m_summaryToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_summaryToggle->setAutoRaise(true);
    m_summaryToggle->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; text-align: left; color: %1; }")
            .arg(currentTheme(this).bodyText.name()));
    connect(m_summaryToggle, &QToolButton::toggled, m_summaryToggle,
        [this](bool open) { m_summaryToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow); });
    summaryLayout->addWidget(m_summaryToggle);
    m_summaryBody = new QWidget(m_summary);
    auto* sb = new QVBoxLayout(m_summaryBody);
    sb->setContentsMargins(0, 0, 0, 0);
    int groupIndex = 0;
    // Builds the rows from the shared table. The object names set here are looked up again by
    // retranslate() and summaryValue(): the field "squareWall" gives "label_squareWall" and
    // "value_squareWall".
    for (const auto& group : summaryGroups()) {
        auto* header = label(m_summaryBody, 16);
        header->setObjectName(QStringLiteral("group%1").arg(groupIndex));
        sb->addWidget(header);
        for (const SummaryRow& r : group.second) {
            auto* left = label(m_summaryBody, 14);
            left->setObjectName(QStringLiteral("label_") + QString::fromLatin1(r.field));
            auto* right = label(m_summaryBody, 14, true);
            right->setObjectName(QStringLiteral("value_") + QString::fromLatin1(r.field));
            sb->addLayout(row(left, right));
        }
        // Puts a divider after the first three groups and none after the last. The 4 is the number
        // of groups in summaryGroups() and has to follow it.
        if (++groupIndex < 4)
            sb->addWidget(divider(m_summaryBody, 20));
    }
    summaryLayout->addWidget(m_summaryBody);
    // Hidden by hand, because toggled is not emitted for the initial state. From then on the
    // signal keeps the body in step with the arrow.
    m_summaryBody->hide();
    connect(m_summaryToggle, &QToolButton::toggled, m_summaryBody, &QWidget::setVisible);
    return m_summary;
}

// Sets the texts that do not depend on the project, then calls render() for those that do. The
// widgets are kept, so this can run again for another language.
void ProjectDetailScreen::retranslate()
{
    const auto loc = l10n();
    m_edit->setText(loc->editData());
    m_roomAdd->setText(loc->room_add());
    m_add->setText(loc->room_add());
    m_estimate->setText(loc->lumora_form());
    m_contract->setText(loc->project_detail_contract());
    m_finances->setText(loc->project_detail_finances());
    // Empty during an export, as in render(), so that a change of language does not write text
    // over the progress ring.
    m_export->setText(m_exporting ? QString() : loc->lumora_pro_send_measurement());
    m_statusTitle->setText(loc->project_status());
    m_works->setText(loc->project_works_types());
    m_materials->setText(loc->text_materials());
    m_total->setText(loc->total().toUpper());
    m_square->setText(loc->project_total_square());
    m_summaryToggle->setText(loc->project_areas_summary());
    m_roomsHeading->setText(loc->project_rooms());
    int groupIndex = 0;
    for (const auto& group : summaryGroups()) {
        // The counter follows the order of the table, just as in buildSummary(), so a header gets
        // the text of its own group.
        m_summaryBody->findChild<QLabel*>(QStringLiteral("group%1").arg(groupIndex++))->setText(group.first(*loc));
        for (const SummaryRow& r : group.second)
            m_summaryBody->findChild<QLabel*>(QStringLiteral("label_") + QString::fromLatin1(r.field))
                ->setText(r.label(*loc));
    }
    render();
}

// True while the loader is the stack's current page, which render() arranges as long as there is
// no project.
bool ProjectDetailScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

// Takes a field of the summary table, without the prefix; an unknown field gives null.
QLabel* ProjectDetailScreen::summaryValue(const QString& field) const
{
    return m_summaryBody->findChild<QLabel*>(QStringLiteral("value_") + field);
}

QPushButton* ProjectDetailScreen::actionButton(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

// Looks at direct children alone, which is where renderRooms() puts the cards. A replaced list
// that still waits for deletion is not searched, as m_roomList already points to the new one.
QList<QWidget*> ProjectDetailScreen::roomCards() const
{
    return m_roomList->findChildren<QWidget*>(QStringLiteral("roomCard"), Qt::FindDirectChildrenOnly);
}

// Starts the page on its first show. Later shows do nothing here; coming back to the page is
// handled by visibleAgain().
void ProjectDetailScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    AppScope* scope = AppScope::of(this);
    // Without a scope m_started stays false, so a later show tries again.
    if (m_started || !scope)
        return;
    m_started = true;
    loadSurveyorMode();
    auto project = scope->holder<ProjectBloc>();
    auto rooms = scope->holder<ProjectRoomsBloc>();
    // Connected before the init events are sent, so that the states they cause are not missed.
    connect(project.get(), &StateHolder::changed, this, &ProjectDetailScreen::onProject);
    connect(rooms.get(), &StateHolder::changed, this, &ProjectDetailScreen::onRooms);
    // A download that changed this project here shows at once: the page never keeps
    // showing values the server's copy replaced. One that removed it (another device
    // deleted it) closes its pages.
    auto sync = scope->holder<SyncEngine>();
    // The engine is held by a guarded pointer, so the handler does not keep it alive. Until a
    // first fetch has set m_uuid there is nothing to match the sync's lists against.
    connect(sync.get(), &SyncEngine::stateChanged, this, [this, engine = QPointer<SyncEngine>(sync.get())] {
        AppScope* scope = AppScope::of(this);
        if (!engine || !scope || m_uuid.isEmpty())
            return;
        const SyncStatus status = engine->status();
        // Removal is tested first, because a removed project must not be loaded again. The uuids
        // are compared without regard to case.
        if (status.removedProjects.contains(m_uuid, Qt::CaseInsensitive)) {
            ProjectRemoval::closePages(navigator(), m_uuid);
            return;
        }
        if (!status.changedProjects.contains(m_uuid, Qt::CaseInsensitive))
            return;
        // Set before the event, so that a reply saying the project is gone closes the page instead
        // of showing an error.
        m_initPending = true;
        scope->holder<ProjectBloc>()->add(ProjectInitEvent {m_projectId, 0});
        scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsInitEvent {m_projectId});
    });
    m_initPending = true;
    project->add(ProjectInitEvent {m_projectId, 0});
    rooms->add(ProjectRoomsInitEvent {m_projectId});
    scope->container().analytics().logProjectView(m_projectId);
}

// The holders are shared, and a page opened over this one may have loaded another project into
// them. Returning to project 7 while ProjectBloc holds 9 loads both project and rooms again; if
// both still hold 7, nothing is fetched.
void ProjectDetailScreen::visibleAgain()
{
    AppScope* scope = AppScope::of(this);
    // Before the first showEvent() the signals are not connected yet, and that method does the
    // first load itself.
    if (!m_started || !scope)
        return;
    loadSurveyorMode();
    auto project = scope->holder<ProjectBloc>();
    auto rooms = scope->holder<ProjectRoomsBloc>();
    const auto& current = project->currentProject();
    if (current && current->id == m_projectId && rooms->projectId() == m_projectId)
        return;
    m_initPending = true;
    project->add(ProjectInitEvent {m_projectId, 0});
    rooms->add(ProjectRoomsInitEvent {m_projectId});
}

// Handles three states of the shared ProjectBloc: a change in place, a fetched project and an
// error. Others are ignored.
void ProjectDetailScreen::onProject()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto bloc = scope->holder<ProjectBloc>();
    const ProjectState state = bloc->state();
    const std::shared_ptr<ProjectEntity>& current = bloc->currentProject();
    // Tells whether the holder is on this page's project; its states may belong to another one.
    const bool ours = current && current->id == m_projectId;
    if (std::holds_alternative<ProjectRefreshState>(state)) {
        if (!ours)
            return;
        // A local change is handed to the sync and the project list is told to refresh, since it
        // may show the same project.
        scope->holder<SyncEngine>()->add(SyncRequest {QString::fromLatin1(SyncEvents::syncProject),
            {{QString::fromLatin1(SyncEvents::projectIdKey), m_projectId}}});
        scope->holder<ProjectsBloc>()->add(ProjectsRefreshEvent {});
        // The fetched state before it is not delivered when the holder already was
        // in one; the shared project changed in place, so show it now.
        m_project = current;
        render();
    } else if (const auto* fetched = std::get_if<ProjectFetchedState>(&state)) {
        if (!fetched->project || fetched->project->id != m_projectId)
            return;
        // The load has been answered, so a later "gone" error no longer counts as the reply to it.
        m_initPending = false;
        m_project = fetched->project;
        // Kept apart from m_project: matching sync results and closing the project's pages need
        // just the uuid.
        m_uuid = m_project->uuid;
        // The texts appear first; the photo follows when its file has been found.
        render();
        loadPhoto();
    } else if (const auto* error = std::get_if<ProjectErrorState>(&state)) {
        if (error->gone && m_initPending) {
            // The project left the device (a list not yet refreshed opened it, or a
            // sync removed it): its pages close with the notice, never on a loader.
            m_initPending = false;
            // With a known uuid the project's pages are closed together. Without one, when the
            // very first load failed, this page alone is popped, and just if it is on top, so that
            // another page is not removed by mistake.
            if (!m_uuid.isEmpty()) {
                ProjectRemoval::closePages(navigator(), m_uuid);
            } else if (Navigator* nav = navigator(); nav && nav->currentPage() == this) {
                SnackBar::show(nav, l10n()->project_deleted_elsewhere(), SnackBar::kLongMs);
                nav->pop();
            }
            return;
        }
        // A page that is not visible, or an error while the holder is on another project, gives no
        // message here.
        if (!isVisible() || (current && !ours))
            return;
        MessageBox::information(this, error->message, QString(), l10n()->ok());
        if (!m_project) {
            // The project is gone: nothing to show.
            if (Navigator* nav = navigator())
                nav->pop();
            return;
        }
        // Index 1 is the content. The project shown before the error stays on screen.
        m_stack->setCurrentIndex(1);
    }
}

// Takes the room list, a deletion or an error from the shared ProjectRoomsBloc, each time for this
// page's project alone.
void ProjectDetailScreen::onRooms()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto rooms = scope->holder<ProjectRoomsBloc>();
    const ProjectRoomsState state = rooms->state();
    if (const auto* list = std::get_if<ProjectRoomsListState>(&state)) {
        if (list->projectId != m_projectId)
            return;
        m_rooms = list->rooms;
        m_hasRooms = !m_rooms.isEmpty();
        // Tells the next render() to rebuild the cards; redraws for other reasons leave them as
        // they are.
        m_roomsChanged = true;
        // From now on an error means that a change failed, not that the rooms could not be read.
        m_roomsRead = true;
        m_roomsError.reset();
        render();
    } else if (std::holds_alternative<ProjectRoomDeletedState>(state)) {
        // The project's stored sums still include the deleted room, so ProjectBloc is asked to
        // work them out again.
        if (rooms->projectId() == m_projectId)
            scope->holder<ProjectBloc>()->add(ProjectRecalculateEvent {m_projectId});
    } else if (const auto* error = std::get_if<ProjectRoomsErrorState>(&state)) {
        // The error state is checked through the holder's project id, as the rooms may be those of
        // another page.
        if (rooms->projectId() != m_projectId)
            return;
        if (m_roomsRead) {
            // A copy or a delete failed: the list shown is still the stored one. The
            // database's own words go to the log, not to the user.
            devLog(QStringLiteral("ProjectDetail"), QStringLiteral("rooms change failed: ") + error->message);
            SnackBar::showError(this, l10n()->project_rooms_change_failed());
            return;
        }
        // Without its rooms the page would look like an empty project and invite
        // adding rooms: say that they could not be read instead.
        m_roomsError = error->message;
        render();
    }
}

// Brings the widgets in line with the page's fields. It can be called at any time and as often as
// needed, and the handlers rely on it after each change.
void ProjectDetailScreen::render()
{
    const auto loc = l10n();
    m_bar->setTitle(m_project ? m_project->title.value_or(QString()) : loc->project());
    // Nothing below can be filled without a project, so the loader is shown and the method ends
    // here.
    if (!m_project) {
        m_stack->setCurrentWidget(m_loader);
        m_add->hide();
        return;
    }
    const ProjectEntity& p = *m_project;
    m_title->setText(p.title.value_or(QString()));
    m_address->setText(addressLine(p, *loc));
    QStringList contacts;
    // Missing and empty contacts are skipped: a name and an e-mail without a phone number give two
    // lines with no gap, and no contacts hide the label.
    for (const std::optional<QString>& s : {p.clientName, p.clientPhone, p.clientEmail})
        if (s && !s->isEmpty())
            contacts << *s;
    m_contacts->setText(contacts.join(QLatin1Char('\n')));
    m_contacts->setVisible(!contacts.isEmpty());
    // No rooms and no error shows the add button; an error shows its text instead; with rooms
    // neither this button nor the error is needed, since onRooms() clears the error with each
    // list.
    m_roomAdd->setVisible(!m_hasRooms && !m_roomsError);
    m_roomsErrorText->setVisible(m_roomsError.has_value());
    if (m_roomsError)
        m_roomsErrorText->setText(loc->list_read_failed() + QStringLiteral("\n\n") + *m_roomsError);
    m_estimate->setVisible(m_hasRooms);
    m_contract->setVisible(m_hasRooms);
    m_finances->setVisible(m_hasRooms);
    AppScope* scope = AppScope::of(this);
    // Needs rooms, surveyor mode and a registered exporter together. Should one of them be
    // missing, the button is hidden, not merely disabled.
    m_export->setVisible(
        m_hasRooms && m_surveyorMode && scope && scope->container().locator().isRegistered<LumoraProExporter>());
    m_export->setEnabled(!m_exporting);
    m_export->setText(m_exporting ? QString() : loc->lumora_pro_send_measurement());
    m_exportProgress->setVisible(m_exporting);
    // Called now with the positions from the last layout, and once more from the event loop,
    // because widgets shown or hidden above move just when the layout runs.
    updateFloatingAdd();
    // Once the page has laid out what it shows now.
    QTimer::singleShot(0, this, &ProjectDetailScreen::updateFloatingAdd);
    const int status = int(p.status.value_or(0));
    const QStringList statuses = getProjectStatusList(*loc);
    // A number outside the list shows the dot without a name: with five names, 7 and -1 both do,
    // instead of reading past the list.
    m_status->setText(
        QStringLiteral("⬤ ") + (status >= 0 && status < statuses.size() ? statuses.at(status) : QString()));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour(status).name(QColor::HexArgb)));
    const NumberFormat currency = NumberHelper::formatterCurrency();
    // The count, three spaces and the amount; an unset count is shown as 0.
    m_worksValue->setText(
        QString::number(p.workCount.value_or(0)) + QStringLiteral("   ") + currency.format(p.workSum));
    m_materialsValue->setText(
        QString::number(p.materialCount.value_or(0)) + QStringLiteral("   ") + currency.format(p.materialSum));
    m_totalValue->setText(currency.format(p.projectSum));
    m_squareValue->setText(NumberHelper::formatterSquare().format(p.projectSquare));
    // The summed room measures.
    m_summary->setVisible(m_hasRooms);
    const NumberFormat square = NumberHelper::formatterSquare();
    const NumberFormat length = NumberHelper::formatterPerimeter();
    // Adds up each measure over m_rooms through the row's own function. Without rooms the sums are
    // 0 and the card is hidden.
    for (const auto& group : summaryGroups()) {
        for (const SummaryRow& r : group.second) {
            double sum = 0;
            for (const RoomEntity& room : m_rooms)
                sum += r.value(room);
            // The kind picks the format: areas and lengths have their own, and counts go back to
            // whole numbers, so a sum of 3.0 doors reads "3".
            const QString text = r.kind == SummaryRow::Area ? square.format(sum)
                : r.kind == SummaryRow::Length              ? length.format(sum)
                                                            : QString::number(qint64(sum));
            summaryValue(QString::fromLatin1(r.field))->setText(text);
        }
    }
    // Cleared before the rebuild, so that redraws without a new list keep the present cards.
    if (m_roomsChanged) {
        m_roomsChanged = false;
        renderRooms();
    }
    // Switched last, so the content replaces the loader when it is already filled.
    m_stack->setCurrentIndex(1);
}
