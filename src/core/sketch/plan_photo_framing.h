#pragma once

#include "core/helpers/plan_photo_recognizer.h"
#include "core/sketch/v2_sketch.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The rules of the plan-photo import screen that do not depend on widgets: moving
// and resizing the crop frame, and turning a recognised outline into a sketch once
// the user typed the real length of wall 1.
namespace PlanPhotoFraming {

// The frame moved by `delta` display pixels on a photo shown at `display`, its size
// kept and kept inside the photo.
PlanCrop _moveCrop(const PlanCrop& crop, QPointF delta, QSizeF display);
// One corner ((±1, ±1): x −1 left, y −1 top) dragged by `delta`: the frame keeps at
// least 32 display pixels and 24 photo pixels a side (never more than it already
// has), an edge never passes the opposite one or leaves the photo.
PlanCrop _resizeCrop(const PlanCrop& crop, QPoint corner, QPointF delta, QSizeF display, QSizeF photo);
// A closed sketch in centimetres: wall 1 (points 0 → 1) gets the typed length
// (in the unit of `multiplier`, "," read as "."), the other walls their drawn length
// at the same scale. None when the text is no positive number or a wall has no length.
std::optional<V2Sketch> _scaleOutline(const std::vector<PlanePoint>& points, const QString& typed, double multiplier);

} // namespace PlanPhotoFraming
