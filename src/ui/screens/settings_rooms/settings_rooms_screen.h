#pragma once

#include "domain/entities/setting_room_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/name_form_page.h"
#include "ui/widgets/page.h"

#include <QList>
#include <QStringList>

#include <optional>

class AppBar;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The room-name presets ("settings/rooms"): kept on this device, edited and deleted
// from a row menu.
class SettingsRoomsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsRoomsScreen(CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsRoomsScreen() override;

    void retranslate() override;
    void visibleAgain() override;

    QStringList rowTitles() const;
    MyFloatButton* addButton() const { return m_add; }
    void editRoom(int index);
    void deleteRoom(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolders();
    void onRoomsState();
    void showRooms();

    CatalogueScreenHolders m_holders;
    bool m_connected = false;
    bool m_tourOffered = false;
    std::optional<QList<SettingRoomEntity>> m_rooms;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
    MyFloatButton* m_add = nullptr;
};

// The preset form ("settings/rooms/edit").
class SettingsRoomsEditScreen : public NameFormPage {
    Q_OBJECT
public:
    explicit SettingsRoomsEditScreen(
        std::optional<SettingRoomEntity> room, CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsRoomsEditScreen() override;

protected:
    Texts texts() const override;
    bool store(const QString& name) override;

private:
    SettingRoomEntity m_room;
    CatalogueScreenHolders m_holders;
};
