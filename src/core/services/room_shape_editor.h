#pragma once

#include "domain/entities/complex_entity.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// The outline editor as the first-project wizard uses it: it opens on an unsaved
// room of the given sizes (metres) and, when given, a copy of the outline, and
// answers the outline the room has when the editor closes (none when it has none).
class RoomShapeEditor {
public:
    virtual ~RoomShapeEditor() = default;
    virtual QCoro::Task<std::optional<ComplexEntity>> editOutline(
        QWidget* context, double length, double width, double height, std::optional<ComplexEntity> outline)
        = 0;
};
