/*
 * Shows one room with its photo, sums and measures, and leads to the room editor. The widgets are
 * built empty: retranslate writes the labels, and the first show asks the room bloc for the room.
 * Its states come back through onState, which stores the room, renders the values and loads the
 * photo. Labels and values are found again by object names made from the field names, so building,
 * translating and rendering must agree on them. The coroutines hold a QPointer to the screen and
 * test it after each wait, because the page may be closed meanwhile.
 */
#include "ui/screens/projects/room/project_room_detail_screen.h"

#include "core/helpers/room_geometry.h"

#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/services/image_picker.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/project_detail_parts.h"
#include "ui/screens/projects/room/room_editor_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QString kProjectRoomDetailScreenTag = QStringLiteral("ProjectRoomDetailScreen");
const QString kRoomPicture = QStringLiteral("assets/images/room.svg");
constexpr int kPhotoHeight = 240;

enum class Kind { Heading, Area, Length, Divider };
// One line of the measures card. The kind decides which pointers are set: a Divider has neither, a
// Heading has a label only, and Area and Length have both. Code that walks the rows must check the
// kind or the pointer before calling.
struct MeasureRow {
    // Forms the object names "label_..." and "value_...", for example "value_squareFloor", so it
    // must be unique among the rows and must not repeat a name of the sums card.
    const char* field;
    Kind kind;
    QString (*label)(const AppLocalizations&);
    double (*value)(const RoomEntity&);
};

double v(const std::optional<double>& d)
{
    return d.value_or(0.0);
}

// The order here is the order on screen. Labels are functions rather than texts because the table
// is built once, while the language can change later.
const QList<MeasureRow>& measureRows()
{
    static const QList<MeasureRow> rows {
        {"ceiling", Kind::Heading, [](const AppLocalizations& l) { return l.ceiling(); }, nullptr},
        {"squareCeiling", Kind::Area, [](const AppLocalizations& l) { return l.ceilingArea(); },
            [](const RoomEntity& r) { return v(r.squareCeiling); }},
        {"perimeterCeiling", Kind::Length, [](const AppLocalizations& l) { return l.ceilingPerimeter(); },
            [](const RoomEntity& r) { return v(r.perimeterCeiling); }},
        {"d1", Kind::Divider, nullptr, nullptr},
        {"walls", Kind::Heading, [](const AppLocalizations& l) { return l.walls(); }, nullptr},
        // Both wall areas, each saying which it is: the works on walls take the net one.
        {"squareWall", Kind::Area, [](const AppLocalizations& l) { return l.wall_area_gross(); },
            [](const RoomEntity& r) { return v(r.squareWall); }},
        {"squareWallNet", Kind::Area, [](const AppLocalizations& l) { return l.wall_area_net(); },
            [](const RoomEntity& r) {
                // The net area is computed from the room instead of being read from a field of it;
                // no result shows as zero, like an unset measure.
                return RoomGeometry::autoCount(QString::fromLatin1(QuantityKind::wallArea), r, std::nullopt)
                    .value_or(0.0);
            }},
        {"d2", Kind::Divider, nullptr, nullptr},
        {"floor", Kind::Heading, [](const AppLocalizations& l) { return l.applicability_floor(); }, nullptr},
        {"squareFloor", Kind::Area, [](const AppLocalizations& l) { return l.floorArea(); },
            [](const RoomEntity& r) { return v(r.squareFloor); }},
        {"perimeterFloor", Kind::Length, [](const AppLocalizations& l) { return l.floorPerimeter(); },
            [](const RoomEntity& r) { return v(r.perimeterFloor); }},
        {"d3", Kind::Divider, nullptr, nullptr},
        {"windowsAndDoors", Kind::Heading, [](const AppLocalizations& l) { return l.windowsAndDoors(); }, nullptr},
        {"holeDoorJambs", Kind::Area, [](const AppLocalizations& l) { return l.doorJambsArea(); },
            [](const RoomEntity& r) { return v(r.holeDoorJambs); }},
        {"holeWindowJambs", Kind::Area, [](const AppLocalizations& l) { return l.windowJambsArea(); },
            [](const RoomEntity& r) { return v(r.holeWindowJambs); }},
        {"holeDoorJambsPerimeter", Kind::Length, [](const AppLocalizations& l) { return l.doorJambsPerimeter(); },
            [](const RoomEntity& r) { return v(r.holeDoorJambsPerimeter); }},
        {"holeWindowJambsPerimeter", Kind::Length, [](const AppLocalizations& l) { return l.windowJambsPerimeter(); },
            [](const RoomEntity& r) { return v(r.holeWindowJambsPerimeter); }},
        {"holeSill", Kind::Length, [](const AppLocalizations& l) { return l.sillLength(); },
            [](const RoomEntity& r) { return v(r.holeSill); }},
    };
    return rows;
}

// The project page's label and two-column row.
using ProjectDetailParts::label;
using ProjectDetailParts::row;

} // namespace

ProjectRoomDetailScreen::ProjectRoomDetailScreen(std::optional<qint64> projectId, qint64 roomId, QWidget* parent)
    : Page(parent)
    , m_projectId(projectId)
    , m_roomId(roomId)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* scroll = makeScrollArea(this);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    column->addWidget(buildPhoto(content));

    m_loader = new LoaderWidget({}, content);
    column->addWidget(m_loader);
    m_body = new QWidget(content);
    // Hidden until render has a room; isLoading reads this same state.
    m_body->hide();
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    column->addWidget(m_body);
    column->addStretch();
    // The cards take m_body as their parent, so they can be built only after it exists.
    body->addWidget(buildSumsCard());
    auto* sizes = FormKit::heading(m_body);
    sizes->setObjectName(QStringLiteral("sizes"));
    body->addWidget(sizes);
    body->addWidget(buildMeasuresCard());
}

// The room's photo with the camera button over it.
QWidget* ProjectRoomDetailScreen::buildPhoto(QWidget* content)
{
    m_photo = new QLabel(content);
    m_photo->setObjectName(QStringLiteral("roomPhoto"));
    m_photo->setFixedHeight(kPhotoHeight);
    m_photo->setAlignment(Qt::AlignCenter);
    // The filter places the camera button and refits the picture whenever the label changes size,
    // which also covers the first layout.
    m_photo->installEventFilter(this);
    m_camera = new QToolButton(m_photo);
    m_camera->setObjectName(QStringLiteral("camera"));
    m_camera->setText(QStringLiteral("📷"));
    m_camera->setFixedSize(48, 48);
    m_camera->setPopupMode(QToolButton::InstantPopup);
    m_camera->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: %1; color: %2; } "
                                           "QToolButton::menu-indicator { image: none; }")
                                .arg(currentTheme(this).primary.name(), currentTheme(this).onPrimary.name()));
    // The photo choice: the gallery; a camera is offered only where the picker has one.
    auto* choice = new QMenu(m_camera);
    // The gallery must stay first and the camera second, because retranslate finds the two actions
    // by position.
    QAction* gallery = choice->addAction(QString());
    gallery->setObjectName(QStringLiteral("chooseFromGallery"));
    connect(gallery, &QAction::triggered, this, [this] { onPhotoSelect(true); });
    QAction* camera = choice->addAction(QString());
    camera->setObjectName(QStringLiteral("room_photo_camera"));
    connect(camera, &QAction::triggered, this, [this] { onPhotoSelect(false); });
    // The picker is asked at each opening of the menu. Without a scope the camera entry stays
    // hidden.
    connect(choice, &QMenu::aboutToShow, this, [this, camera] {
        AppScope* scope = AppScope::of(this);
        camera->setVisible(scope && scope->container().get<ImagePicker>()->hasCamera());
    });
    m_camera->setMenu(choice);
    return m_photo;
}

// The title, the sums and the ways into the editor.
QWidget* ProjectRoomDetailScreen::buildSumsCard()
{
    QVBoxLayout* sums = nullptr;
    QFrame* sumsCard = FormKit::card(m_body, &sums, 12);
    m_title = label(sumsCard, 18);
    m_title->setObjectName(QStringLiteral("title"));
    sums->addWidget(m_title);
    // "divider" is a marker, not a sum: it draws a line above the total and gets no labels.
    for (const char* field : {"workSum", "materialSum", "divider", "total"}) {
        if (QLatin1String(field) == QLatin1String("divider")) {
            auto* line = new QFrame(sumsCard);
            line->setFrameShape(QFrame::HLine);
            sums->addWidget(line);
            continue;
        }
        auto* left = label(sumsCard, 15);
        left->setObjectName(QStringLiteral("label_") + QLatin1String(field));
        auto* right = label(sumsCard, 15, true);
        right->setObjectName(QStringLiteral("value_") + QLatin1String(field));
        sums->addLayout(row(left, right));
    }
    m_edit = new QPushButton(sumsCard);
    m_edit->setObjectName(QStringLiteral("editData"));
    m_edit->setFixedHeight(50);
    connect(m_edit, &QPushButton::clicked, this, [this] { openEditor(); });
    sums->addWidget(m_edit);
    // The callback can outlive the screen, so it holds a QPointer and drops the sketch if the
    // screen is gone.
    sums->addWidget(RoomEditorParts::makePlanPhotoButton(
        sumsCard, [self = QPointer<ProjectRoomDetailScreen>(this)](QVariant sketch) {
            if (self)
                self->openEditor(sketch);
        }));
    return sumsCard;
}

// The room's measures, row by row.
QWidget* ProjectRoomDetailScreen::buildMeasuresCard()
{
    QVBoxLayout* measures = nullptr;
    QFrame* measuresCard = FormKit::card(m_body, &measures, 12);
    for (const MeasureRow& r : measureRows()) {
        if (r.kind == Kind::Divider) {
            auto* line = new QFrame(measuresCard);
            line->setFrameShape(QFrame::HLine);
            measures->addWidget(line);
        } else if (r.kind == Kind::Heading) {
            auto* heading = label(measuresCard, 16, true);
            heading->setObjectName(QStringLiteral("label_") + QLatin1String(r.field));
            measures->addWidget(heading);
        } else {
            auto* left = label(measuresCard, 14);
            left->setObjectName(QStringLiteral("label_") + QLatin1String(r.field));
            auto* right = label(measuresCard, 14, true);
            right->setObjectName(QStringLiteral("value_") + QLatin1String(r.field));
            measures->addLayout(row(left, right));
        }
    }
    return measuresCard;
}

ProjectRoomDetailScreen::~ProjectRoomDetailScreen() = default;

// Ends with render because the units in the values and the title shown before the room arrives
// depend on the language too.
void ProjectRoomDetailScreen::retranslate()
{
    const auto loc = l10n();
    m_camera->menu()->actions().first()->setText(QStringLiteral("🖼  ") + loc->chooseFromGallery());
    m_camera->menu()->actions().at(1)->setText(QStringLiteral("📷  ") + loc->room_photo_camera());
    m_body->findChild<QLabel*>(QStringLiteral("label_workSum"))->setText(loc->works_types_label());
    m_body->findChild<QLabel*>(QStringLiteral("label_materialSum"))->setText(loc->materials_label());
    m_body->findChild<QLabel*>(QStringLiteral("label_total"))->setText(loc->total());
    m_body->findChild<QLabel*>(QStringLiteral("sizes"))->setText(loc->sizes());
    m_edit->setText(loc->editData());
    // Dividers have no label function and no label widget, so they are skipped.
    for (const MeasureRow& r : measureRows())
        if (r.label)
            m_body->findChild<QLabel*>(QStringLiteral("label_") + QLatin1String(r.field))->setText(r.label(*loc));
    render();
}

// isVisibleTo asks whether the body would show if the screen did, so the answer is right even
// while the screen itself is hidden.
bool ProjectRoomDetailScreen::isLoading() const
{
    return !m_body->isVisibleTo(const_cast<ProjectRoomDetailScreen*>(this));
}

// Gives null for a field without a value label, such as a heading or a divider.
QLabel* ProjectRoomDetailScreen::value(const QString& field) const
{
    return m_body->findChild<QLabel*>(QStringLiteral("value_") + field);
}

void ProjectRoomDetailScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown many times; the flag keeps the signal from being connected, and the room
    // from being requested, more than once.
    if (m_started)
        return;
    m_started = true;
    AppScope* scope = AppScope::of(this);
    if (!m_projectId || !scope) {
        // Leaving is put off to the next event loop turn so that the page is not popped inside its
        // own show event. By then another page may be on top, hence the test of the current page
        // before the pop.
        QTimer::singleShot(0, this, [this] {
            SnackBar::show(window(), l10n()->project_add_hint(), SnackBar::kLongMs);
            if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
                nav->pop();
        });
        return;
    }
    m_bloc = scope->holder<RoomEditBloc>();
    // Connected before the events are added, so that a state announced during the load is not
    // missed.
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectRoomDetailScreen::onState);
    // A refresh state that is current already would not be announced again: the
    // init state that follows the load then brings the room.
    m_initProbe = std::holds_alternative<RoomEditRefreshState>(m_bloc->state());
    m_bloc->add(RoomEditInitEvent {*m_projectId, m_roomId});
    if (m_initProbe)
        m_bloc->add(RoomInitEvent {});
}

void ProjectRoomDetailScreen::onState()
{
    // A copy is taken because the pointers below point into it and must stay valid while the
    // handlers run.
    const RoomEditState state = m_bloc->state();
    const auto* init = std::get_if<RoomInitState>(&state);
    // A refresh state is always taken. An init state counts only while the probe from showEvent is
    // set, and the first accepted state clears it, so later init states do not replace the room
    // shown here.
    if (const auto* refresh = std::get_if<RoomEditRefreshState>(&state); refresh || (init && m_initProbe)) {
        m_initProbe = false;
        m_room = refresh ? refresh->room : init->room;
        render();
        loadPhoto();
    } else if (std::holds_alternative<RoomEditSaveState>(state)) {
        // A saved room can change what the project's room list shows, so that list is loaded
        // again.
        if (AppScope* scope = AppScope::of(this); scope && m_projectId)
            scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsInitEvent {*m_projectId});
    }
}

void ProjectRoomDetailScreen::render()
{
    const auto loc = l10n();
    m_bar->setTitle(m_room ? m_room->title.value_or(QString()) : loc->room_title());
    m_loader->setVisible(!m_room);
    m_body->setVisible(bool(m_room));
    // Without a room only the title and the loader are updated; the value labels keep their old
    // text behind the hidden body.
    if (!m_room)
        return;
    const RoomEntity& r = *m_room;
    const NumberFormat money = NumberHelper::formatterCurrency();
    const NumberFormat square = NumberHelper::formatterMeasure(loc->measurement_square_meter());
    const NumberFormat length = NumberHelper::formatterMeasure(loc->unit_meters_short());
    m_title->setText(r.title.value_or(QString()));
    value(QStringLiteral("workSum"))->setText(money.format(r.workSum.value_or(0)));
    value(QStringLiteral("materialSum"))->setText(money.format(r.materialSum));
    // An unset work sum counts as zero: with materials of 200 and no work sum, the total is 200.
    value(QStringLiteral("total"))->setText(money.format(r.workSum.value_or(0) + r.materialSum));
    for (const MeasureRow& row : measureRows()) {
        if (row.kind == Kind::Area)
            value(QLatin1String(row.field))->setText(square.format(row.value(r)));
        else if (row.kind == Kind::Length)
            value(QLatin1String(row.field))->setText(length.format(row.value(r)));
    }
}

bool ProjectRoomDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_photo && event->type() == QEvent::Resize) {
        // Keeps the button 20 pixels from the right and bottom edges. On a photo 400 wide and 240
        // high, the 48 pixel button goes to 332, 172.
        m_camera->move(m_photo->width() - 20 - m_camera->width(), m_photo->height() - 20 - m_camera->height());
        // The picture is scaled to the label's width, so a new width needs a new picture.
        loadPhoto();
    }
    return Page::eventFilter(watched, event);
}

// Shows the room's photo, or the stock drawing when there is no room yet, no photo, a failed path
// lookup or a file that does not load as an image.
QCoro::Task<> ProjectRoomDetailScreen::loadPhoto()
{
    QPointer<ProjectRoomDetailScreen> self(this);
    QString path;
    if (m_room && !m_room->photo.isEmpty()) {
        try {
            path = co_await m_room->getPhotoPath();
        } catch (const std::exception& e) {
            devLog(kProjectRoomDetailScreenTag, QString::fromUtf8(e.what()));
        }
    }
    // Needed before any member is touched, since the screen may have been destroyed during the
    // wait for the path.
    if (!self)
        co_return;
    // At least one pixel wide, so the box is not empty before the first layout.
    const QSize box(std::max(1, m_photo->width()), kPhotoHeight);
    const QPixmap picture(path);
    if (!path.isEmpty() && !picture.isNull()) {
        m_shownPhoto = path;
        // Expanding fills the whole box and lets the rest overflow. A photo of 800 by 600 in a box
        // of 400 by 240 becomes 400 by 300, and the centred label cuts 30 pixels off the top and
        // the bottom.
        m_photo->setPixmap(picture.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        m_shownPhoto.clear();
        // scaled counts in device pixels, so the box is multiplied by the ratio: at a ratio of 2,
        // a box of 400 by 240 becomes 800 by 480.
        m_photo->setPixmap(SvgPicture::pixmap(kRoomPicture, box, devicePixelRatioF())
                               .scaled(box * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding));
    }
}

// Makes a fresh random name and keeps the lower-cased extension if it has one to eight letters or
// digits. "Kitchen.JPG" becomes a UUID with ".jpg"; a longer or unusual extension is dropped and
// the bare UUID is used.
QString ProjectRoomDetailScreen::copyName(const QString& pickedPath)
{
    QString suffix = QFileInfo(pickedPath).suffix().toLower();
    // Only a plain extension is kept.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    if (!plain.match(suffix).hasMatch())
        suffix.clear();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return suffix.isEmpty() ? uuid : uuid + QLatin1Char('.') + suffix;
}

// Gives true only once the photo has been copied and the save event queued. A cancelled choice
// gives false silently, while a failed copy also shows an error.
QCoro::Task<bool> ProjectRoomDetailScreen::onPhotoSelect(bool fromGallery)
{
    QPointer<ProjectRoomDetailScreen> self(this);
    AppScope* scope = AppScope::of(this);
    if (!scope)
        co_return false;
    // The shared pointer stays in the coroutine's frame and keeps the picker alive during the
    // wait.
    std::shared_ptr<ImagePicker> picker = scope->container().get<ImagePicker>();
    // A photo from the camera comes as a file too and is copied the same way.
    auto picking = fromGallery ? picker->pickImage() : picker->takePhoto();
    const std::optional<QString> picked = co_await std::move(picking);
    // Without a loaded room there is nothing to attach the photo to.
    if (!self || !picked || !m_room)
        co_return false;
    QString target;
    try {
        const QString folder = PhotoFile::documentsFolder();
        // QFile::copy does not create folders, so the target folder must exist first.
        QDir().mkpath(folder);
        // A name of its own: no file of the program or of another room is replaced.
        target = QDir(folder).filePath(copyName(*picked));
        // An empty target is the sign of failure for the check below, whether the name was taken,
        // the copy failed or an exception was caught.
        if (QFileInfo::exists(target) || !QFile::copy(*picked, target))
            target.clear();
    } catch (const std::exception& e) {
        devLog(kProjectRoomDetailScreenTag, QString::fromUtf8(e.what()));
        target.clear();
    }
    if (target.isEmpty()) {
        SnackBar::showError(this, l10n()->calc_error(), SnackBar::kLongMs);
        co_return false;
    }
    // The room is changed before both calls below: loadPhoto reads the new path from it, and the
    // event carries the whole room with that path.
    m_room->photo = target;
    loadPhoto();
    // m_bloc is set here, because m_room is filled in onState, which is connected after the bloc
    // is obtained.
    m_bloc->add(SaveRoomPhotoEvent {*m_room});
    co_return true;
}

// Serves both the edit button, which passes no sketch, and the plan photo button, which passes the
// recognised one.
void ProjectRoomDetailScreen::openEditor(const QVariant& sketch)
{
    if (!m_projectId)
        return;
    QVariantMap arguments {{QStringLiteral("projectId"), *m_projectId}, {QStringLiteral("roomId"), m_roomId}};
    // The argument is left out rather than sent empty, so the route can tell a plain edit from one
    // that starts with a sketch.
    if (sketch.isValid())
        arguments.insert(QStringLiteral("initialSketch"), sketch);
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::roomEdit), arguments);
}
