/*
 * Names the sketch editor's drawings by asset path and pulls ComplexIcons::tinted into the same
 * namespace, so a caller can write SketchIcons::tinted(SketchIcons::close, colour, ratio, side)
 * and get a QIcon in the wanted colour at the wanted size. The constants hold paths, not images,
 * so a drawing that is renamed on disk must be renamed here too: the compiler cannot notice a
 * mismatch.
 */
#pragma once

#include "ui/screens/projects/room/complex/complex_icons.h"

#include <QString>

// The sketch editor's own drawings ("assets/images/icons/complex2/…"), one colour each,
// tinted where they are shown.
namespace SketchIcons {

// `inline` lets several source files include this header and still share one definition of each
// string.
inline const QString undo = QStringLiteral("assets/images/icons/complex2/undo.svg");
inline const QString fit = QStringLiteral("assets/images/icons/complex2/fit.svg");
inline const QString ruler = QStringLiteral("assets/images/icons/complex2/ruler.svg");
inline const QString polyline = QStringLiteral("assets/images/icons/complex2/polyline.svg");
inline const QString column = QStringLiteral("assets/images/icons/complex2/column.svg");
inline const QString protrusion = QStringLiteral("assets/images/icons/complex2/protrusion.svg");
inline const QString arch = QStringLiteral("assets/images/icons/complex2/arch.svg");
inline const QString height = QStringLiteral("assets/images/icons/complex2/height.svg");
inline const QString camera = QStringLiteral("assets/images/icons/complex2/camera.svg");
inline const QString swipe = QStringLiteral("assets/images/icons/complex2/swipe.svg");
inline const QString close = QStringLiteral("assets/images/icons/complex2/close.svg");
inline const QString edit = QStringLiteral("assets/images/icons/complex2/edit.svg");
inline const QString trash = QStringLiteral("assets/images/icons/complex2/trash.svg");
inline const QString touch = QStringLiteral("assets/images/icons/complex2/touch.svg");
inline const QString straighten = QStringLiteral("assets/images/icons/complex2/straighten.svg");

using ComplexIcons::tinted;

} // namespace SketchIcons
