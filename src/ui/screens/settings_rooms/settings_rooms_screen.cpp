/*
 * Shows the room presets as a scrolling column of cards and provides the name form that adds or
 * changes one. Data moves one way: edits and deletions go to the rooms holder as events, and the
 * list is redrawn when that holder reports a new list state. The list page keeps the last list
 * received, so a language change redraws it without another load. The form page keeps the whole
 * entity and sends it back with the new name.
 */
#include "ui/screens/settings_rooms/settings_rooms_screen.h"

#include "bloc/setting_room/setting_room_bloc.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The column must exist before connectWhenReady is called, because showRooms uses m_rows without a
// null check. The stretch added here stays the last item of the layout, which showRooms relies on
// when it clears and refills the rows.
SettingsRoomsScreen::SettingsRoomsScreen(CatalogueScreenHolders holders, QWidget* parent)
    : ListPage(QString::fromLatin1(Routes::settingsRooms), QString::fromLatin1(Routes::settingsRoomsEdit), parent)
    , m_holders(std::move(holders))
{
    const ScrollColumn rows = makeScrollColumn(this, QMargins(8, 8, 8, 70));
    m_rowsHost = rows.content;
    m_rows = rows.column;
    m_rows->addStretch();
    setBody(rows.area);
    connectWhenReady();
}

SettingsRoomsScreen::~SettingsRoomsScreen() = default;

bool SettingsRoomsScreen::connectHolders()
{
    if (!m_holders.resolve(this))
        return false;
    // Connected before the first event is added, so the state change that answers it is not
    // missed. Having this screen as the receiver lets Qt drop the connection when the screen is
    // destroyed.
    connect(m_holders.rooms.get(), &StateHolder::changed, this, &SettingsRoomsScreen::onRoomsState);
    m_holders.rooms->add(SettingRoomListInitEvent {});
    return true;
}

void SettingsRoomsScreen::offerTour()
{
    // The target function runs after the tour's first pause, so it holds a guarded pointer and
    // returns an empty list if the screen is gone.
    QPointer<SettingsRoomsScreen> self(this);
    CatalogueTour::offer(this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialRoomsShown, [self] {
        QList<TourTarget> targets;
        if (self)
            targets << TourTarget {QStringLiteral("AddButton"), self->addButton(), self->l10n()->add_room()};
        return targets;
    });
}

void SettingsRoomsScreen::reload()
{
    m_holders.rooms->add(SettingRoomListInitEvent {});
}

void SettingsRoomsScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(loc->setting_rooms());
    addButton()->setText(loc->add());
    showRooms();
}

// States other than a list or an error are ignored. An error leaves m_rooms as it was, so rows
// loaded earlier are kept.
void SettingsRoomsScreen::onRoomsState()
{
    const SettingRoomState& state = m_holders.rooms->state();
    if (const auto* list = std::get_if<SettingRoomListInitState>(&state)) {
        m_rooms = list->rooms;
        showRooms();
    } else if (const auto* error = std::get_if<SettingRoomErrorState>(&state)) {
        showError(error->message);
    }
}

// Empty until a list has arrived. A room without a title gives an empty string, so positions still
// match m_rooms.
QStringList SettingsRoomsScreen::rowTitles() const
{
    QStringList titles;
    if (m_rooms)
        for (const SettingRoomEntity& room : *m_rooms)
            titles << room.title.value_or(QString());
    return titles;
}

void SettingsRoomsScreen::showRooms()
{
    showLoaded(m_rooms.has_value());
    // Stops at one item so that the trailing stretch survives: with three cards the count is 4,
    // and three passes bring it to 1. takeAt only detaches the item, so the widget and the layout
    // item are deleted separately.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (!m_rooms)
        return;
    for (int i = 0; i < m_rooms->size(); ++i) {
        QFrame* card = makeRow(
            QStringLiteral("roomCard"), (*m_rooms)[i].title.value_or(QString()), [this, i] { editRoom(i); },
            [this, i] { deleteRoom(i); });
        // Inserting at i places each card before the stretch, in list order.
        m_rows->insertWidget(i, card);
    }
}

void SettingsRoomsScreen::editRoom(int index)
{
    if (!m_rooms || index < 0 || index >= m_rooms->size())
        return;
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsRoomsEdit), QVariant::fromValue((*m_rooms)[index]));
}

void SettingsRoomsScreen::deleteRoom(int index)
{
    if (!m_rooms || index < 0 || index >= m_rooms->size() || !isConnected())
        return;
    // A copy, since the list may be replaced by a new state while the question is open.
    const SettingRoomEntity room = (*m_rooms)[index];
    const auto loc = l10n();
    if (MessageBox::question(this, loc->delete_room_title(), loc->yes(), loc->cancel(), loc->delete_room_message())
        == MessageBox::Answer::Confirm)
        m_holders.rooms->add(SettingRoomDeleteEvent {room.id.value_or(0)});
}

SettingsRoomsEditScreen::SettingsRoomsEditScreen(
    std::optional<SettingRoomEntity> room, CatalogueScreenHolders holders, QWidget* parent)
    : NameFormPage(room ? room->title.value_or(QString()) : QString(), parent)
    , m_holders(std::move(holders))
{
    if (room)
        m_room = *room;
    else
        m_room.title = QString();
}

SettingsRoomsEditScreen::~SettingsRoomsEditScreen() = default;

NameFormPage::Texts SettingsRoomsEditScreen::texts() const
{
    const auto loc = l10n();
    return {loc->add_room(), loc->field_name_room(), loc->validation_room_name_empty()};
}

bool SettingsRoomsEditScreen::store(const QString& name)
{
    if (!m_holders.resolve(this))
        return false;
    m_room.title = name;
    m_holders.rooms->add(SettingRoomEditSaveEvent {m_room});
    return true;
}
