#pragma once

#include "core/services/room_shape_editor.h"

class ServiceLocator;

// The first-project wizard's outline editor: the wall-based editor over a fresh room
// editor holder that holds an unsaved room of the typed sizes.
class WallShapeEditor : public RoomShapeEditor {
public:
    QCoro::Task<std::optional<ComplexEntity>> editOutline(
        QWidget* context, double length, double width, double height, std::optional<ComplexEntity> outline) override;
};

// Registers the wall-based editor's parts in the container: the room data tab's
// outline list and the wizard's outline editor.
void registerOutlineEditors(ServiceLocator& locator);
