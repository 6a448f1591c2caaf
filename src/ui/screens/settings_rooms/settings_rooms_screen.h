/*
 * Declares the list page for room presets and the form page that edits a single one. The list page
 * reacts to its rooms holder and rebuilds its cards from the stored list, while the form fills an
 * entity and hands it to the same kind of holder on saving. Both receive their holders by value
 * and resolve them when first needed.
 */
#pragma once

#include "domain/entities/setting_room_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/list_page.h"
#include "ui/widgets/name_form_page.h"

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
class SettingsRoomsScreen : public ListPage {
    Q_OBJECT
public:
    explicit SettingsRoomsScreen(CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsRoomsScreen() override;

    void retranslate() override;

    QStringList rowTitles() const;
    // The index is a position in the list last received; outside that range, or before any list,
    // the call does nothing.
    void editRoom(int index);
    void deleteRoom(int index);

protected:
    bool connectHolders() override;
    void reload() override;
    void offerTour() override;

private:
    void onRoomsState();
    void showRooms();

    CatalogueScreenHolders m_holders;
    // No value means that no list has arrived yet, which is different from an empty list.
    std::optional<QList<SettingRoomEntity>> m_rooms;

    QWidget* m_rowsHost = nullptr;
    // Holds one card per room followed by a stretch that must stay last.
    QVBoxLayout* m_rows = nullptr;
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
    // Keeps the fields the form does not show, so saving a changed name preserves them.
    SettingRoomEntity m_room;
    CatalogueScreenHolders m_holders;
};
