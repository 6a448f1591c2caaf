/*
 * Names the asset paths of the outline editors' drawings and offers one function that turns such a
 * path into an icon of a given colour. The colour and the pixel ratio are fixed when the icon is
 * made, so a caller builds its icons again after a change of theme.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The outline editors' own drawings ("assets/images/icons/complex/…"), drawn in one
// colour so that they follow the theme's text colour.
namespace ComplexIcons {

// Being inline, each path is one object shared by the files that include this header. They are
// QString objects at namespace scope, so the initialiser of another global should not count on
// them.
inline const QString rForm = QStringLiteral("assets/images/icons/complex/menu/rform.svg");
inline const QString lForm = QStringLiteral("assets/images/icons/complex/menu/lform.svg");
inline const QString tForm = QStringLiteral("assets/images/icons/complex/menu/tform.svg");
inline const QString pencil = QStringLiteral("assets/images/icons/complex/menu/edit.svg");
inline const QString lock = QStringLiteral("assets/images/icons/complex/actions/lock.svg");
inline const QString unlock = QStringLiteral("assets/images/icons/complex/actions/unlock.svg");
inline const QString angle = QStringLiteral("assets/images/icons/complex/actions/angle.svg");
inline const QString trash = QStringLiteral("assets/images/icons/complex/actions/trash.svg");
inline const QString undo = QStringLiteral("assets/images/icons/complex/undo.svg");
inline const QString redo = QStringLiteral("assets/images/icons/complex/redo.svg");
inline const QString timeline = QStringLiteral("assets/images/icons/complex/timeline.svg");
inline const QString check = QStringLiteral("assets/images/icons/complex/check.svg");
inline const QString plus = QStringLiteral("assets/images/icons/complex/plus.svg");
inline const QString sparkle = QStringLiteral("assets/images/icons/complex/sparkle.svg");
inline const QString crop = QStringLiteral("assets/images/icons/complex/crop.svg");

// The drawing at 24 × 24 (or `side`) in `colour`.
QIcon tinted(const QString& assetPath, const QColor& colour, qreal devicePixelRatio, int side = 24);

} // namespace ComplexIcons
