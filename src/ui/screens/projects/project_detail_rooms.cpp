// The project page's rooms: their cards, the room menu and adding a room.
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

using namespace ProjectDetailParts;

// Builds a card for each entry of m_rooms. render() calls it when m_roomsChanged is set, not on
// each redraw, because rebuilding the cards is its most expensive part.
void ProjectDetailScreen::renderRooms()
{
    // The cards are built into a new list, still hidden, that takes the old list's
    // place in one step; the old list goes with all its cards in one deletion later.
    // Taking the old cards out one by one walked the page's widgets for each card.
    QWidget* old = m_roomList;
    // Shares the old list's parent, so that it can take its place in the same layout further down.
    m_roomList = new QWidget(old->parentWidget());
    m_roomList->hide();
    m_roomLayout = new QVBoxLayout(m_roomList);
    m_roomLayout->setContentsMargins(0, 0, 0, 0);
    // The cards' menu buttons look like the kit's (FormKit::menuButton), styled once here.
    m_roomList->setStyleSheet(QStringLiteral("QToolButton#roomMenu { border: none; font-size: 20px; color: %1; }")
                                  .arg(currentTheme(this).bodyText.name()));
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    // The number format and the picture are prepared once, outside the loop; the cards' labels
    // share the pixmap's data.
    const NumberFormat currency = NumberHelper::formatterCurrency();
    const QPixmap roomPicture = SvgPicture::pixmap(kPlaceholderPicture, QSize(80, 80), devicePixelRatioF());
    for (const RoomEntity& room : m_rooms) {
        // The card hands its inner layout back through this pointer.
        QVBoxLayout* inner = nullptr;
        QFrame* card = FormKit::card(m_roomList, &inner, 10);
        // eventFilter() and roomCards() recognise a card by this name.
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
        // The sums and the total are short lines: without word wrap a layout pass does
        // not lay their text out again for every width it tries.
        auto* sums = label(card, 13);
        sums->setWordWrap(false);
        sums->setProperty("textRole", QStringLiteral("secondary"));
        sums->setText(loc->project_works() + QLatin1Char(' ') + currency.format(room.workSum.value_or(0))
            + QLatin1Char('\n') + loc->text_materials() + QLatin1Char(' ') + currency.format(room.materialSum));
        texts->addWidget(title);
        texts->addWidget(sums);
        top->addLayout(texts, 1);
        // The room menu, built when it is opened: thirty cards do not each keep one.
        auto* menuButton = new QToolButton(card);
        menuButton->setObjectName(QStringLiteral("roomMenu"));
        menuButton->setAutoRaise(true);
        menuButton->setText(QStringLiteral("⋮"));
        // The room is captured by value: m_rooms may be replaced before the button is clicked.
        connect(menuButton, &QToolButton::clicked, this, [this, menuButton, room] { openRoomMenu(menuButton, room); });
        top->addWidget(menuButton, 0, Qt::AlignTop);
        inner->addLayout(top);
        inner->addWidget(divider(card, 25));
        auto* total = label(card, 14);
        total->setWordWrap(false);
        // An unset work sum counts as zero: with materials of 40 the card shows 0 for works, 40
        // for materials and a total of 40.
        total->setText(
            loc->total() + QStringLiteral(": ") + currency.format(room.workSum.value_or(0) + room.materialSum));
        inner->addWidget(total);
        Q_UNUSED(theme);
        // A tap on the card opens the room.
        auto* tap = new QPushButton(card);
        // Carries the card's action but takes no space and is not seen. eventFilter() finds it by
        // name and calls click() when the card is tapped.
        tap->setObjectName(QStringLiteral("openRoom"));
        tap->setFlat(true);
        tap->setFixedSize(0, 0);
        // Just the id is needed later, so the handler does not keep a copy of the room.
        const qint64 roomId = room.id.value_or(0);
        connect(tap, &QPushButton::clicked, this, [this, roomId] {
            if (AppScope* s = AppScope::of(this))
                s->container().analytics().logRoomView(m_projectId, roomId);
            if (Navigator* nav = navigator())
                nav->pushNamed(QString::fromLatin1(Routes::room),
                    QVariantMap {{QStringLiteral("projectId"), m_projectId}, {QStringLiteral("roomId"), roomId}});
        });
        // Sends the card's mouse events through eventFilter(), which turns a left click into
        // opening the room.
        card->installEventFilter(this);
        m_roomLayout->addWidget(card);
    }
    // replaceWidget() returns the layout item that held the old list and leaves it to the caller,
    // hence the delete. The old list widget is not deleted by this.
    if (QLayout* column = old->parentWidget()->layout())
        delete column->replaceWidget(old, m_roomList);
    old->hide();
    // Deferred, so a handler still running in one of the old cards can finish first.
    old->deleteLater();
    // Shown after it has its place in the layout, so it never appears at a stray position.
    m_roomList->show();
}

// Serves three kinds of watched widget: the photo, the room cards and the finance button. It only
// reacts to events and passes each one on to Page.
bool ProjectDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The camera button lies over the photo without a layout and is placed by hand, 20 pixels from
    // the right and bottom edges. In a photo of 600 by 400 the button of 48 lands at 532, 332.
    if (watched == m_photo && event->type() == QEvent::Resize) {
        if (auto* camera = m_photo->findChild<QToolButton*>(QStringLiteral("camera")))
            camera->move(m_photo->width() - 20 - camera->width(), m_photo->height() - 20 - camera->height());
    } else if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("roomCard")) {
        // Clicks on the card's labels travel up to the card and arrive here, while the menu button
        // handles its own left clicks.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            if (auto* open = watched->findChild<QPushButton*>(QStringLiteral("openRoom")))
                open->click();
    } else if (watched == m_finances && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The actions moved (laid out anew): the floating button follows.
        updateFloatingAdd();
    }
    return Page::eventFilter(watched, event);
}

// Shows the menu under the button and returns at once; the choice arrives later through the
// action's signal.
void ProjectDetailScreen::openRoomMenu(QToolButton* button, const RoomEntity& room)
{
    const auto loc = l10n();
    // As a child of the button the menu also goes when the cards are rebuilt.
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Pairs of a fixed key and a translated text. chooseRoomAction() compares the keys, so they
    // must be the same in both places.
    const QList<std::pair<QString, QString>> entries {{QStringLiteral("edit"), loc->edit()},
        {QStringLiteral("copy"), loc->copy()}, {QStringLiteral("delete"), loc->delete_()}};
    for (const auto& [value, text] : entries) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        // The page is the context and the room and key are copied, because the menu and its button
        // may be deleted before the delayed call runs. The init-capture is needed as a structured
        // binding cannot be captured directly before C++20.
        connect(action, &QAction::triggered, this, [this, room, value = value] {
            // After the menu has closed: the action may open a dialog or rebuild the cards.
            QTimer::singleShot(0, this, [this, room, value] { chooseRoomAction(room, value); });
        });
    }
    // The button's lower left corner in screen coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Asks ProjectRoomsBloc directly instead of m_hasRooms. No scope, a state that is not a list, a
// list of another project and an empty list all count as empty, so the estimate and finance pages
// open just when rooms of this project are known.
bool ProjectDetailScreen::isProjectEmpty() const
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return true;
    // Kept in a local variable, because the pointer taken from it below points into it.
    const ProjectRoomsState state = scope->holder<ProjectRoomsBloc>()->state();
    const auto* list = std::get_if<ProjectRoomsListState>(&state);
    return !list || list->projectId != m_projectId || list->rooms.isEmpty();
}

// The one way to a new room, used by the page's button, the floating button and the question for
// an empty project. The route gets no "roomId", which is how it differs from editing.
void ProjectDetailScreen::addRoom()
{
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logRoomCreate(m_projectId);
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::roomEdit), QVariantMap {{QStringLiteral("projectId"), m_projectId}});
}

// Carries out a key from openRoomMenu(). An unknown key does nothing.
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
        // The page does not add the card itself; a new list reaches it through onRooms().
        scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsCopyEvent {roomId});
    } else if (value == QLatin1String("delete")) {
        // Neither the log entry nor the event is sent unless the user confirms.
        const auto loc = l10n();
        if (MessageBox::question(this, loc->project_room_delete_question(), loc->yes(), loc->cancel())
            != MessageBox::Answer::Confirm)
            return;
        analytics.logRoomDelete(m_projectId, roomId);
        scope->holder<ProjectRoomsBloc>()->add(ProjectRoomsDeleteEvent {roomId});
    }
}
