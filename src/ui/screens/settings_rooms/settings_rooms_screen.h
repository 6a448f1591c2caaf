#pragma once

#include "domain/entities/setting_room_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/double_back_guard.h"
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
    QCoro::Task<bool> willPop() override;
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
    DoubleBackGuard m_backGuard;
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
class SettingsRoomsEditScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsRoomsEditScreen(
        std::optional<SettingRoomEntity> room, CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsRoomsEditScreen() override;

    void retranslate() override;

    QLineEdit* nameField() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    void save();

private:
    SettingRoomEntity m_room;
    QString m_openedTitle;
    CatalogueScreenHolders m_holders;

    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
};
