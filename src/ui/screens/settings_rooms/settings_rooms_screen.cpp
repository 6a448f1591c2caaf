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
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SettingsRoomsScreen::SettingsRoomsScreen(CatalogueScreenHolders holders, QWidget* parent)
    : Page(parent)
    , m_holders(std::move(holders))
{
    guardAgainstStrayBack();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(this);
    layout->addWidget(m_bar);
    DrawerWidget::attach(this, m_bar, QString::fromLatin1(Routes::settingsRooms));

    m_body = new QStackedWidget(this);
    m_loader = new LoaderWidget(QString(), m_body);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(8, 8, 8, 70);
    m_rows->addStretch();
    scroll->setWidget(m_rowsHost);
    m_body->addWidget(m_loader);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    m_add = new MyFloatButton(QString(), [this] {
        if (Navigator* nav = navigator())
            nav->pushNamed(QString::fromLatin1(Routes::settingsRoomsEdit));
    });
    setFloatingButton(m_add);
    connectHolders();
}

SettingsRoomsScreen::~SettingsRoomsScreen() = default;

void SettingsRoomsScreen::connectHolders()
{
    if (m_connected || !m_holders.resolve(this))
        return;
    m_connected = true;
    connect(m_holders.rooms.get(), &StateHolder::changed, this, &SettingsRoomsScreen::onRoomsState);
    m_holders.rooms->add(SettingRoomListInitEvent {});
}

void SettingsRoomsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    connectHolders();
    if (m_tourOffered)
        return;
    m_tourOffered = true;
    QPointer<SettingsRoomsScreen> self(this);
    CatalogueTour::offer(this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialRoomsShown, [self] {
        QList<TourTarget> targets;
        if (self)
            targets << TourTarget {QStringLiteral("AddButton"), self->m_add, self->l10n()->add_room()};
        return targets;
    });
}

void SettingsRoomsScreen::visibleAgain()
{
    if (m_connected)
        m_holders.rooms->add(SettingRoomListInitEvent {});
}

void SettingsRoomsScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->setting_rooms());
    m_add->setText(loc->add());
    showRooms();
}

void SettingsRoomsScreen::onRoomsState()
{
    const SettingRoomState& state = m_holders.rooms->state();
    if (const auto* list = std::get_if<SettingRoomListInitState>(&state)) {
        m_rooms = list->rooms;
        showRooms();
    } else if (const auto* error = std::get_if<SettingRoomErrorState>(&state)) {
        SnackBar::show(this, error->message, 4000, QColor(0xF4, 0x43, 0x36));
    }
}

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
    m_body->setCurrentIndex(m_rooms ? 1 : 0);
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (!m_rooms)
        return;
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    for (int i = 0; i < m_rooms->size(); ++i) {
        auto* card = new QFrame(m_rowsHost);
        card->setObjectName(QStringLiteral("roomCard"));
        card->setStyleSheet(QStringLiteral("#roomCard { background: %1; border-radius: 4px; }").arg(theme.card.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 10, 4, 10);
        auto* title = new QLabel((*m_rooms)[i].title.value_or(QString()), card);
        title->setWordWrap(true);
        row->addWidget(title, 1);
        auto* menuButton = new QToolButton(card);
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 0 6px; } "
                                                 "QToolButton::menu-indicator { image: none; width: 0; }")
                                      .arg(theme.bodyText.name()));
        auto* menu = new QMenu(menuButton);
        menu->addAction(
            QIcon::fromTheme(QStringLiteral("document-edit")), loc->edit(), this, [this, i] { editRoom(i); });
        menu->addAction(
            QIcon::fromTheme(QStringLiteral("edit-delete")), loc->delete_(), this, [this, i] { deleteRoom(i); });
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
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
    if (!m_rooms || index < 0 || index >= m_rooms->size() || !m_connected)
        return;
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
