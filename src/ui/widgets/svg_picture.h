#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The program's pictures are SVG drawings shipped as resources under
// ":/assets/images/…"; these draw one by its asset path ("assets/images/…").
namespace SvgPicture {
QString resourcePath(const QString& assetPath);
bool exists(const QString& assetPath);
// Rendered at `size` (device-independent pixels) for the given device pixel ratio.
QPixmap pixmap(const QString& assetPath, const QSize& size, qreal devicePixelRatio = 1.0);
// A square icon of the drawing in one colour (the drawing's shape, any colour of it
// painted over), so that one drawing serves both themes.
QIcon tintedIcon(const QString& assetPath, const QColor& colour, int side, qreal devicePixelRatio = 1.0);
// Drawn into `box`, keeping the drawing's proportions, centred.
void paint(QPainter& painter, const QString& assetPath, const QRectF& box);
} // namespace SvgPicture
