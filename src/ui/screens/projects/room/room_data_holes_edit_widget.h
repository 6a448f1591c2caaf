#pragma once

#include "domain/entities/hole_entity.h"
#include "ui/widgets/page.h"

#include <QList>

#include <optional>

class AppBar;
class MeasureInputField;
class MyFloatButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

// The opening editor ("projects/detail/room/edit/hole"): kind, sizes in the user's
// unit, window sill and, for a window-door block, the door. It works on a copy of
// the opening; only Save hands the result to the room editor.
class RoomDataHolesEditWidget : public Page {
    Q_OBJECT
public:
    enum Size { Width, Height, Depth, DoorWidth, DoorHeight };

    RoomDataHolesEditWidget(HoleEntity hole, std::optional<int> index, QWidget* parent = nullptr);

    void retranslate() override;

    const HoleEntity& workingHole() const { return m_hole; }
    MeasureInputField* sizeField(Size which) const { return m_fields.at(which); }
    QComboBox* kindBox() const { return m_kind; }
    QCheckBox* sillSwitch() const { return m_sill; }
    QComboBox* doorTypeBox() const { return m_doorType; }
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDoor(QWidget* card);
    void redraw();
    void readSizes();
    void reportUsage();
    QString kindName() const;

    HoleEntity m_hole;
    std::optional<int> m_index;
    bool m_reported = false;
    AppBar* m_bar = nullptr;
    QLabel* m_kindLabel = nullptr;
    QComboBox* m_kind = nullptr;
    QList<MeasureInputField*> m_fields;
    QLabel* m_sillLabel = nullptr;
    QCheckBox* m_sill = nullptr;
    QWidget* m_door = nullptr;
    QLabel* m_doorTypeLabel = nullptr;
    QComboBox* m_doorType = nullptr;
    MyFloatButton* m_save = nullptr;
};
