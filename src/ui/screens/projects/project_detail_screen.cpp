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
#include "ui/screens/settings/settings_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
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
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("ProjectDetailScreen");
const QString kProjectPicture = QStringLiteral("assets/images/icons/grey/project.svg");

QLabel* label(QWidget* parent, int pixelSize, bool bold = false)
{
    auto* l = new QLabel(parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    l->setWordWrap(true);
    return l;
}

QPushButton* outlined(QWidget* parent, const QString& name, int height = 50)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedHeight(height);
    const Theme theme = currentTheme(parent);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 4px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(theme.outlinedButton.name(QColor::HexArgb), theme.splash.name(QColor::HexArgb)));
    return b;
}

QFrame* divider(QWidget* parent, int height)
{
    auto* d = new QFrame(parent);
    d->setFrameShape(QFrame::HLine);
    d->setFixedHeight(height);
    return d;
}

// A row of two halves: the label left, the value bold and right-aligned.
QHBoxLayout* row(QLabel* left, QLabel* right)
{
    auto* r = new QHBoxLayout;
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r->addWidget(left, 1);
    r->addWidget(right, 1);
    return r;
}

struct SummaryRow {
    const char* field;
    QString (*label)(const AppLocalizations&);
    enum Kind { Area, Length, Count } kind;
    double (*value)(const RoomEntity&);
};

double v(const std::optional<double>& d)
{
    return d.value_or(0.0);
}
double c(const std::optional<qint64>& n)
{
    return double(n.value_or(0));
}

// Four groups of the summed room measures.
const QList<std::pair<QString (*)(const AppLocalizations&), QList<SummaryRow>>>& summaryGroups()
{
    static const QList<std::pair<QString (*)(const AppLocalizations&), QList<SummaryRow>>> groups {
        {[](const AppLocalizations& l) { return l.ceiling(); },
            {{"squareCeiling", [](const AppLocalizations& l) { return l.ceilingArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareCeiling); }},
                {"perimeterCeiling", [](const AppLocalizations& l) { return l.ceilingPerimeter(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.perimeterCeiling); }}}},
        {[](const AppLocalizations& l) { return l.walls(); },
            {{"squareWall", [](const AppLocalizations& l) { return l.wallArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareWall); }},
                {"perimeterWall", [](const AppLocalizations& l) { return l.measurement_wall_perimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.perimeterWall); }}}},
        {[](const AppLocalizations& l) { return l.applicability_floor(); },
            {{"squareFloor", [](const AppLocalizations& l) { return l.floorArea(); }, SummaryRow::Area,
                 [](const RoomEntity& r) { return v(r.squareFloor); }},
                {"perimeterFloor", [](const AppLocalizations& l) { return l.floorPerimeter(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.perimeterFloor); }}}},
        {[](const AppLocalizations& l) { return l.windowsAndDoors(); },
            {{"doorCount", [](const AppLocalizations& l) { return l.hole_door_count(); }, SummaryRow::Count,
                 [](const RoomEntity& r) { return c(r.doorCount); }},
                {"holeDoorJambs", [](const AppLocalizations& l) { return l.doorJambsArea(); }, SummaryRow::Area,
                    [](const RoomEntity& r) { return v(r.holeDoorJambs); }},
                {"holeDoorJambsPerimeter", [](const AppLocalizations& l) { return l.doorJambsPerimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.holeDoorJambsPerimeter); }},
                {"windowCount", [](const AppLocalizations& l) { return l.measurement_window_count(); },
                    SummaryRow::Count, [](const RoomEntity& r) { return c(r.windowCount); }},
                {"holeWindowJambs", [](const AppLocalizations& l) { return l.windowJambsArea(); }, SummaryRow::Area,
                    [](const RoomEntity& r) { return v(r.holeWindowJambs); }},
                {"holeWindowJambsPerimeter", [](const AppLocalizations& l) { return l.windowJambsPerimeter(); },
                    SummaryRow::Length, [](const RoomEntity& r) { return v(r.holeWindowJambsPerimeter); }},
                {"holeSill", [](const AppLocalizations& l) { return l.sillLength(); }, SummaryRow::Length,
                    [](const RoomEntity& r) { return v(r.holeSill); }}}},
    };
    return groups;
}

} // namespace

QColor ProjectDetailScreen::statusColour(int status)
{
    static const QList<QRgb> colours {
        0xFF808080, 0xFF87CEEB, 0xFF66CDAA, 0xFF32CD32, 0xFFFFEBCD, 0xFFDB4432, 0xFF4169E1, 0xFF808080};
    return QColor::fromRgba(status >= 0 && status < colours.size() ? colours.at(status) : colours.first());
}

QString ProjectDetailScreen::addressLine(const ProjectEntity& p, const AppLocalizations& loc)
{
    QStringList parts;
    auto present = [](const std::optional<QString>& s) { return s && !s->isEmpty(); };
    if (present(p.street))
        parts << *p.street;
    if (present(p.house))
        parts << loc.project_house() + QStringLiteral(": ") + *p.house;
    if (present(p.housing))
        parts << loc.corpus() + QStringLiteral(": ") + *p.housing;
    if (present(p.flat))
        parts << loc.flat() + QStringLiteral(": ") + *p.flat;
    return parts.join(QStringLiteral(", "));
}

ProjectDetailScreen::ProjectDetailScreen(qint64 projectId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_stack);
    m_stack->addWidget(m_loader);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 30);
    column->setSpacing(0);
    scroll->setWidget(content);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    // Photo with the camera button over its bottom-right corner.
    m_photo = new QLabel(content);
    m_photo->setFixedHeight(400);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setAutoFillBackground(true);
    m_photo->setScaledContents(false);
    column->addWidget(m_photo);
    auto* camera = new QToolButton(m_photo);
    camera->setObjectName(QStringLiteral("camera"));
    camera->setText(QStringLiteral("📷"));
    camera->setFixedSize(48, 48);
    camera->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: #FFDB4432; color: white; }"));
    connect(camera, &QToolButton::clicked, this, &ProjectDetailScreen::showPhotoChoice);
    m_photo->installEventFilter(this);

    auto* body = new QWidget(content);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(10, 5, 10, 10);
    col->setSpacing(6);
    m_title = label(body, 18);
    m_address = label(body, 14);
    m_address->setProperty("textRole", QStringLiteral("secondary"));
    m_contacts = label(body, 14);
    m_contacts->setProperty("textRole", QStringLiteral("secondary"));
    col->addWidget(m_title);
    col->addWidget(m_address);
    col->addWidget(m_contacts);
    m_edit = outlined(body, QStringLiteral("editData"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pushNamed(
                QString::fromLatin1(Routes::projectsEdit), QVariantMap {{QStringLiteral("id"), m_projectId}});
    });
    col->addWidget(m_edit);
    m_roomAdd = outlined(body, QStringLiteral("roomAdd"), 56);
    m_roomAdd->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; }")
            .arg(currentTheme(this).raisedButton.name(QColor::HexArgb),
                currentTheme(this).raisedButtonText.name(QColor::HexArgb)));
    connect(m_roomAdd, &QPushButton::clicked, this, &ProjectDetailScreen::addRoom);
    col->addWidget(m_roomAdd);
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
    m_contract->setText(QStringLiteral("Сформировать договор"));
    connect(m_contract, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator(); nav && m_project)
            nav->pushNamed(QString::fromLatin1(Routes::contract), QVariant::fromValue(*m_project));
    });
    col->addWidget(m_contract);
    // In surveyor mode, where a partner exporter is built in.
    m_export = outlined(body, QStringLiteral("lumoraExport"));
    m_exportProgress = new CircularProgress(22, 2, m_export);
    m_exportProgress->hide();
    auto* exportLayout = new QHBoxLayout(m_export);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    exportLayout->addWidget(m_exportProgress, 0, Qt::AlignCenter);
    connect(m_export, &QPushButton::clicked, this, [this] { exportToPartner(); });
    col->addWidget(m_export);
    m_finances = outlined(body, QStringLiteral("finances"));
    m_finances->setText(QStringLiteral("Финансы"));
    connect(m_finances, &QPushButton::clicked, this, &ProjectDetailScreen::openFinances);
    col->addWidget(m_finances);
    col->addWidget(divider(body, 15));

    auto* statusRow = new QPushButton(body);
    statusRow->setObjectName(QStringLiteral("statusRow"));
    statusRow->setFlat(true);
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

    // Areas summary: a collapsible card, collapsed at first.
    QVBoxLayout* summaryLayout = nullptr;
    m_summary = SettingsWidgets::card(body, &summaryLayout);
    m_summary->setObjectName(QStringLiteral("areasSummary"));
    m_summaryToggle = new QToolButton(m_summary);
    m_summaryToggle->setCheckable(true);
    m_summaryToggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_summaryToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_summaryToggle->setAutoRaise(true);
    m_summaryToggle->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; text-align: left; }"));
    summaryLayout->addWidget(m_summaryToggle);
    m_summaryBody = new QWidget(m_summary);
    auto* sb = new QVBoxLayout(m_summaryBody);
    sb->setContentsMargins(0, 0, 0, 0);
    int groupIndex = 0;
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
        if (++groupIndex < 4)
            sb->addWidget(divider(m_summaryBody, 20));
    }
    summaryLayout->addWidget(m_summaryBody);
    m_summaryBody->hide();
    connect(m_summaryToggle, &QToolButton::toggled, m_summaryBody, &QWidget::setVisible);
    col->addWidget(m_summary);

    m_roomsHeading = label(body, 18, true);
    col->addWidget(m_roomsHeading);
    m_roomList = new QWidget(body);
    m_roomLayout = new QVBoxLayout(m_roomList);
    m_roomLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_roomList);
    column->addWidget(body);
    column->addStretch();

    m_add = new MyFloatButton(QString(), [this] { addRoom(); });
    m_add->setObjectName(QStringLiteral("floatingRoomAdd"));
    setFloatingButton(m_add);
    m_add->hide();
}

void ProjectDetailScreen::retranslate()
{
    const auto loc = l10n();
    m_edit->setText(loc->editData());
    m_roomAdd->setText(loc->room_add());
    m_add->setText(loc->room_add());
    m_estimate->setText(loc->lumora_form());
    m_export->setText(m_exporting ? QString() : loc->lumora_pro_send_measurement());
    m_statusTitle->setText(loc->project_status());
    m_works->setText(loc->project_works_types());
    m_materials->setText(loc->text_materials());
    m_total->setText(loc->total().toUpper());
    m_square->setText(loc->project_total_square());
    m_summaryToggle->setText(QStringLiteral("⏹  ") + loc->project_areas_summary());
    m_roomsHeading->setText(loc->project_rooms());
    int groupIndex = 0;
    for (const auto& group : summaryGroups()) {
        m_summaryBody->findChild<QLabel*>(QStringLiteral("group%1").arg(groupIndex++))->setText(group.first(*loc));
        for (const SummaryRow& r : group.second)
            m_summaryBody->findChild<QLabel*>(QStringLiteral("label_") + QString::fromLatin1(r.field))
                ->setText(r.label(*loc));
    }
    render();
}

bool ProjectDetailScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

QLabel* ProjectDetailScreen::summaryValue(const QString& field) const
{
    return m_summaryBody->findChild<QLabel*>(QStringLiteral("value_") + field);
}

QPushButton* ProjectDetailScreen::actionButton(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

QList<QWidget*> ProjectDetailScreen::roomCards() const
{
    return m_roomList->findChildren<QWidget*>(QStringLiteral("roomCard"), Qt::FindDirectChildrenOnly);
}

void ProjectDetailScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    AppScope* scope = AppScope::of(this);
    if (m_started || !scope)
        return;
    m_started = true;
    loadSurveyorMode();
    auto project = scope->holder<ProjectBloc>();
    auto rooms = scope->holder<ProjectRoomsBloc>();
    connect(project.get(), &StateHolder::changed, this, &ProjectDetailScreen::onProject);
    connect(rooms.get(), &StateHolder::changed, this, &ProjectDetailScreen::onRooms);
    project->add(ProjectInitEvent {m_projectId, 0});
    rooms->add(ProjectRoomsInitEvent {m_projectId});
    scope->container().analytics().logProjectView(m_projectId);
}

void ProjectDetailScreen::visibleAgain()
{
    AppScope* scope = AppScope::of(this);
    if (!m_started || !scope)
        return;
    loadSurveyorMode();
    auto project = scope->holder<ProjectBloc>();
    auto rooms = scope->holder<ProjectRoomsBloc>();
    const auto& current = project->currentProject();
    if (current && current->id == m_projectId && rooms->projectId() == m_projectId)
        return;
    project->add(ProjectInitEvent {m_projectId, 0});
    rooms->add(ProjectRoomsInitEvent {m_projectId});
}

void ProjectDetailScreen::onProject()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    auto bloc = scope->holder<ProjectBloc>();
    const ProjectState state = bloc->state();
    const std::shared_ptr<ProjectEntity>& current = bloc->currentProject();
    const bool ours = current && current->id == m_projectId;
    if (std::holds_alternative<ProjectRefreshState>(state)) {
        if (!ours)
            return;
        scope->holder<SyncEngine>()->add(
            SyncRequest {QStringLiteral("SyncProjectEvent"), {{QStringLiteral("projectId"), m_projectId}}});
        scope->holder<ProjectsBloc>()->add(ProjectsRefreshEvent {});
        // The fetched state before it is not delivered when the holder already was
        // in one; the shared project changed in place, so show it now.
        m_project = current;
        render();
    } else if (const auto* fetched = std::get_if<ProjectFetchedState>(&state)) {
        if (!fetched->project || fetched->project->id != m_projectId)
            return;
        m_project = fetched->project;
        render();
        loadPhoto();
    } else if (const auto* error = std::get_if<ProjectErrorState>(&state)) {
        if (!isVisible() || (current && !ours))
            return;
        MessageBox::information(this, error->message, QString(), l10n()->ok());
        if (!m_project) {
            // The project is gone: nothing to show.
            if (Navigator* nav = navigator())
                nav->pop();
            return;
        }
        m_stack->setCurrentIndex(1);
    }
}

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
        m_roomsChanged = true;
        m_roomsRead = true;
        m_roomsError.reset();
        render();
    } else if (std::holds_alternative<ProjectRoomDeletedState>(state)) {
        if (rooms->projectId() == m_projectId)
            scope->holder<ProjectBloc>()->add(ProjectRecalculateEvent {m_projectId});
    } else if (const auto* error = std::get_if<ProjectRoomsErrorState>(&state)) {
        if (rooms->projectId() != m_projectId)
            return;
        if (m_roomsRead) {
            // A copy or a delete failed: the list shown is still the stored one.
            SnackBar::show(this, error->message, 4000);
            return;
        }
        // Without its rooms the page would look like an empty project and invite
        // adding rooms: say that they could not be read instead.
        m_roomsError = error->message;
        render();
    }
}

void ProjectDetailScreen::render()
{
    const auto loc = l10n();
    m_bar->setTitle(m_project ? m_project->title.value_or(QString()) : loc->project());
    if (!m_project) {
        m_stack->setCurrentWidget(m_loader);
        m_add->hide();
        return;
    }
    const ProjectEntity& p = *m_project;
    m_title->setText(p.title.value_or(QString()));
    m_address->setText(addressLine(p, *loc));
    QStringList contacts;
    for (const std::optional<QString>& s : {p.clientName, p.clientPhone, p.clientEmail})
        if (s && !s->isEmpty())
            contacts << *s;
    m_contacts->setText(contacts.join(QLatin1Char('\n')));
    m_contacts->setVisible(!contacts.isEmpty());
    m_roomAdd->setVisible(!m_hasRooms && !m_roomsError);
    m_roomsErrorText->setVisible(m_roomsError.has_value());
    if (m_roomsError)
        m_roomsErrorText->setText(loc->list_read_failed() + QStringLiteral("\n\n") + *m_roomsError);
    m_estimate->setVisible(m_hasRooms);
    m_contract->setVisible(m_hasRooms);
    m_finances->setVisible(m_hasRooms);
    AppScope* scope = AppScope::of(this);
    m_export->setVisible(
        m_hasRooms && m_surveyorMode && scope && scope->container().locator().isRegistered<LumoraProExporter>());
    m_export->setEnabled(!m_exporting);
    m_export->setText(m_exporting ? QString() : loc->lumora_pro_send_measurement());
    m_exportProgress->setVisible(m_exporting);
    m_add->setVisible(m_hasRooms);
    const int status = int(p.status.value_or(0));
    const QStringList statuses = getProjectStatusList(*loc);
    m_status->setText(
        QStringLiteral("⬤ ") + (status >= 0 && status < statuses.size() ? statuses.at(status) : QString()));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour(status).name(QColor::HexArgb)));
    const NumberFormat currency = NumberHelper::formatterCurrency();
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
    for (const auto& group : summaryGroups()) {
        for (const SummaryRow& r : group.second) {
            double sum = 0;
            for (const RoomEntity& room : m_rooms)
                sum += r.value(room);
            const QString text = r.kind == SummaryRow::Area ? square.format(sum)
                : r.kind == SummaryRow::Length              ? length.format(sum)
                                                            : QString::number(qint64(sum));
            summaryValue(QString::fromLatin1(r.field))->setText(text);
        }
    }
    if (m_roomsChanged) {
        m_roomsChanged = false;
        renderRooms();
    }
    m_stack->setCurrentIndex(1);
}

void ProjectDetailScreen::renderRooms()
{
    while (QLayoutItem* item = m_roomLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const NumberFormat currency = NumberHelper::formatterCurrency();
    const QPixmap roomPicture = SvgPicture::pixmap(kProjectPicture, QSize(80, 80), devicePixelRatioF());
    m_roomList->setUpdatesEnabled(false);
    for (const RoomEntity& room : m_rooms) {
        QVBoxLayout* inner = nullptr;
        QFrame* card = SettingsWidgets::card(m_roomList, &inner, 10);
        card->setObjectName(QStringLiteral("roomCard"));
        card->setCursor(Qt::PointingHandCursor);
        auto* top = new QHBoxLayout;
        auto* picture = new QLabel(card);
        picture->setFixedSize(80, 80);
        picture->setPixmap(roomPicture);
        top->addWidget(picture, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* title = label(card, 16);
        title->setObjectName(QStringLiteral("roomTitle"));
        title->setText(room.title.value_or(QString()));
        auto* sums = label(card, 13);
        sums->setProperty("textRole", QStringLiteral("secondary"));
        sums->setText(loc->project_works() + QLatin1Char(' ') + currency.format(room.workSum.value_or(0))
            + QLatin1Char('\n') + loc->text_materials() + QLatin1Char(' ') + currency.format(room.materialSum));
        texts->addWidget(title);
        texts->addWidget(sums);
        top->addLayout(texts, 1);
        // The room menu.
        auto* menuButton = new QToolButton(card);
        menuButton->setObjectName(QStringLiteral("roomMenu"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(menuButton);
        const QList<std::pair<QString, QString>> entries {{QStringLiteral("edit"), loc->edit()},
            {QStringLiteral("copy"), loc->copy()}, {QStringLiteral("delete"), loc->delete_()}};
        for (const auto& [value, text] : entries) {
            QAction* action = menu->addAction(text);
            action->setData(value);
            connect(action, &QAction::triggered, this, [this, room, value = value] {
                QTimer::singleShot(0, this, [this, room, value] { chooseRoomAction(room, value); });
            });
        }
        menuButton->setMenu(menu);
        top->addWidget(menuButton, 0, Qt::AlignTop);
        inner->addLayout(top);
        inner->addWidget(divider(card, 25));
        auto* total = label(card, 14);
        total->setText(
            loc->total() + QStringLiteral(": ") + currency.format(room.workSum.value_or(0) + room.materialSum));
        inner->addWidget(total);
        Q_UNUSED(theme);
        // A tap on the card opens the room.
        auto* tap = new QPushButton(card);
        tap->setObjectName(QStringLiteral("openRoom"));
        tap->setFlat(true);
        tap->setFixedSize(0, 0);
        const qint64 roomId = room.id.value_or(0);
        connect(tap, &QPushButton::clicked, this, [this, roomId] {
            if (AppScope* s = AppScope::of(this))
                s->container().analytics().logRoomView(m_projectId, roomId);
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::room),
                    QVariantMap {{QStringLiteral("projectId"), m_projectId}, {QStringLiteral("roomId"), roomId}});
        });
        card->installEventFilter(this);
        m_roomLayout->addWidget(card);
    }
    m_roomList->setUpdatesEnabled(true);
}

bool ProjectDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_photo && event->type() == QEvent::Resize) {
        if (auto* camera = m_photo->findChild<QToolButton*>(QStringLiteral("camera")))
            camera->move(m_photo->width() - 20 - camera->width(), m_photo->height() - 20 - camera->height());
    } else if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("roomCard")) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            if (auto* open = watched->findChild<QPushButton*>(QStringLiteral("openRoom")))
                open->click();
    }
    return Page::eventFilter(watched, event);
}

bool ProjectDetailScreen::isProjectEmpty() const
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return true;
    const ProjectRoomsState state = scope->holder<ProjectRoomsBloc>()->state();
    const auto* list = std::get_if<ProjectRoomsListState>(&state);
    return !list || list->projectId != m_projectId || list->rooms.isEmpty();
}

void ProjectDetailScreen::addRoom()
{
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logRoomCreate(m_projectId);
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::roomEdit), QVariantMap {{QStringLiteral("projectId"), m_projectId}});
}

void ProjectDetailScreen::showEmptyProjectDialog()
{
    const auto loc = l10n();
    if (MessageBox::question(this, loc->warning(), loc->room_add(), loc->cancel(),
            QStringLiteral("Проект пуст. Сначала добавьте помещение в проект."))
        == MessageBox::Answer::Confirm)
        addRoom();
}

void ProjectDetailScreen::openEstimateChoice()
{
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->lumora_form());
    auto* column = new QVBoxLayout(dialog);
    for (int type : {0, 1}) {
        auto* choice = outlined(dialog, QStringLiteral("estimateType%1").arg(type));
        choice->setText(
            (type == 0 ? loc->project_lumora_by_rooms() : loc->project_lumora_by_steps()) + QStringLiteral("  ›"));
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
    if (isProjectEmpty()) {
        showEmptyProjectDialog();
        return;
    }
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::finances), QVariantMap {{QStringLiteral("projectId"), m_projectId}});
}

void ProjectDetailScreen::openStatusDialog()
{
    if (!m_project)
        return;
    const auto loc = l10n();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("statusDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(loc->project_status());
    auto* column = new QVBoxLayout(dialog);
    const QStringList statuses = getProjectStatusList(*loc);
    const int current = int(m_project->status.value_or(0));
    for (int i = 0; i < statuses.size(); ++i) {
        auto* item = new QPushButton(statuses.at(i) + (i == current ? QStringLiteral("  ✓") : QString()), dialog);
        item->setObjectName(QStringLiteral("status%1").arg(i));
        item->setStyleSheet(
            QStringLiteral("color: %1; text-align: left; padding: 10px;").arg(statusColour(i).name(QColor::HexArgb)));
        connect(item, &QPushButton::clicked, dialog, [this, dialog, i] {
            if (AppScope* scope = AppScope::of(this))
                scope->holder<ProjectBloc>()->add(ProjectStatusChangedEvent {i});
            dialog->close();
        });
        column->addWidget(item);
    }
    dialog->open();
}

void ProjectDetailScreen::chooseRoomAction(const RoomEntity& room, const QString& value)
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    AnalyticsService& analytics = scope->container().analytics();
    const qint64 roomId = room.id.value_or(0);
    if (value == QLatin1String("edit")) {
        analytics.logRoomEdit(m_projectId, roomId);
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::roomEdit),
                QVariantMap {{QStringLiteral("projectId"), m_projectId}, {QStringLiteral("roomId"), roomId}});
    } else if (value == QLatin1String("copy")) {
        analytics.logCustomEvent(QStringLiteral("room_copy"),
            AnalyticsParams {{QStringLiteral("project_id"), QString::number(m_projectId)},
                {QStringLiteral("room_id"), QString::number(roomId)}});
        scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsCopyEvent {roomId});
    } else if (value == QLatin1String("delete")) {
        const auto loc = l10n();
        if (MessageBox::question(this, loc->project_room_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
            return;
        analytics.logRoomDelete(m_projectId, roomId);
        scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsDeleteEvent {roomId});
    }
}

QCoro::Task<> ProjectDetailScreen::loadSurveyorMode()
{
    QPointer<ProjectDetailScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return;
    std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
    bool on = false;
    try {
        on = co_await storage->getSurveyorMode();
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("surveyor mode not read: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    if (on != m_surveyorMode) {
        m_surveyorMode = on;
        render();
    }
}

QCoro::Task<> ProjectDetailScreen::loadPhoto()
{
    QPointer<ProjectDetailScreen> self(this);
    const QString photo = m_project ? m_project->photo : QString();
    QString path;
    if (!photo.isEmpty())
        path = co_await PhotoFile::existingPath(photo);
    if (!self)
        co_return;
    const Theme theme = currentTheme(this);
    QPalette pal = m_photo->palette();
    pal.setColor(QPalette::Window, theme.divider);
    m_photo->setPalette(pal);
    const QPixmap picture(path);
    if (!path.isEmpty() && !picture.isNull()) {
        m_photo->setPixmap(picture.scaled(
            QSize(std::max(1, m_photo->width()), 400), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        m_photo->setPixmap(SvgPicture::pixmap(kProjectPicture, QSize(160, 160), devicePixelRatioF()));
    }
}

void ProjectDetailScreen::showPhotoChoice()
{
    AppScope* scope = AppScope::of(this);
    if (!scope || !m_project)
        return;
    std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("photoChoice"));
    bar->setFixedHeight(80);
    auto* sources = new QHBoxLayout(bar);
    sources->setContentsMargins(0, 4, 0, 4);
    auto addSource = [&](const QString& name, const QString& icon, const QString& text, bool camera) {
        auto* source = new QWidget(bar);
        auto* column = new QVBoxLayout(source);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* button = new QToolButton(source);
        button->setObjectName(name);
        button->setText(icon);
        button->setFixedSize(48, 48);
        button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: %1; color: white; }")
                                  .arg(theme.primary.name(QColor::HexArgb)));
        auto* caption = new QLabel(text, source);
        caption->setStyleSheet(QStringLiteral("color: grey;"));
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(caption);
        connect(button, &QToolButton::clicked, this, [this, bar, camera] {
            bar->hide();
            bar->deleteLater();
            selectPhoto(camera);
        });
        sources->addStretch();
        sources->addWidget(source);
    };
    addSource(QStringLiteral("gallery"), QStringLiteral("🖼"), loc->project_select_from_gallery(), false);
    // This build takes pictures from files; a camera source only where the picker has one.
    if (picker->hasCamera())
        addSource(QStringLiteral("camera"), QStringLiteral("📷"), loc->project_make_photo(), true);
    sources->addStretch();
    SnackBar::showContent(this, bar, 4000, theme.background);
}

QCoro::Task<> ProjectDetailScreen::selectPhoto(bool camera)
{
    QPointer<ProjectDetailScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope || !m_project)
        co_return;
    std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
    auto picking = camera ? picker->takePhoto() : picker->pickImage();
    const std::optional<QString> picked = co_await std::move(picking);
    if (!self || !picked || !m_project)
        co_return;
    // Never under the picked file's own name: check it is an image, write a
    // temporary file beside the others and give it a name of its own.
    QImageReader reader(*picked);
    const QByteArray format = reader.format();
    QFile source(*picked);
    QByteArray bytes;
    if (!format.isEmpty() && source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    const auto loc = l10n();
    if (format.isEmpty() || bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        MessageBox::information(this, loc->warning(), QStringLiteral("The chosen file is not a picture."), loc->ok());
        co_return;
    }
    const QString folder = PhotoFile::documentsFolder();
    QDir().mkpath(folder);
    const QString extension = QString::fromLatin1(format == "jpeg" ? QByteArray("jpg") : format);
    const QString name = QStringLiteral("%1 - %2.%3")
                             .arg(m_project->uuid, QString::number(QDateTime::currentMSecsSinceEpoch()), extension);
    const QString target = QDir(folder).filePath(name);
    QSaveFile out(target);
    bool written = !QFileInfo::exists(target) && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    if (written && QFileInfo::exists(target))
        written = false; // a file of that name appeared meanwhile: never replace it
    if (written)
        written = out.commit();
    else
        out.cancelWriting();
    if (!written) {
        MessageBox::information(this, loc->warning(), QStringLiteral("The picture could not be stored."), loc->ok());
        co_return;
    }
    m_project->photo = target;
    loadPhoto();
    scope->holder<ProjectBloc>()->add(SaveProjectPhotoEvent {*m_project});
}

bool ProjectDetailScreen::openDraft(UrlLauncher& launcher, const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return launcher.launchExternally(url);
}

QCoro::Task<> ProjectDetailScreen::exportToPartner()
{
    AppScope* scope = AppScope::of(this);
    if (m_exporting || !m_project || !scope || !scope->container().locator().isRegistered<LumoraProExporter>())
        co_return;
    QPointer<ProjectDetailScreen> self(this);
    m_exporting = true;
    render();
    const std::shared_ptr<AppLocalizations> texts = l10n();
    std::shared_ptr<LumoraProExporter> exporter = scope->container().get<LumoraProExporter>();
    std::shared_ptr<UrlLauncher> launcher = scope->container().get<UrlLauncher>();
    QString message;
    try {
        auto exporting = exporter->export_(texts, *m_project, m_surveyorMode);
        const QString address = co_await std::move(exporting);
        if (!self)
            co_return;
        if (!openDraft(*launcher, address))
            message = texts->lumora_pro_open_failed();
    } catch (const LumoraProEmptyEstimateException&) {
        message = texts->lumora_pro_empty();
    } catch (const LumoraProTooLargeException&) {
        message = texts->lumora_pro_too_large();
    } catch (const LumoraProApiException& e) {
        message = e.message().trimmed().isEmpty() ? texts->lumora_pro_network_error() : e.message();
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("partner export failed: ") + QString::fromUtf8(e.what()));
        message = texts->lumora_pro_network_error();
    }
    if (!self)
        co_return;
    if (!message.isEmpty()) {
        try {
            MessageBox::information(this, texts->warning(), message, texts->ok());
        } catch (const std::exception& e) {
            devLog(kTag, QStringLiteral("export alert not shown: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!self)
        co_return;
    m_exporting = false;
    render();
}
