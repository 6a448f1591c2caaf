#pragma once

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
// Drawn into `box`, keeping the drawing's proportions, centred.
void paint(QPainter& painter, const QString& assetPath, const QRectF& box);
} // namespace SvgPicture
