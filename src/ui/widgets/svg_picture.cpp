/*
 * All drawing goes through paint(), which fits an SVG into a box. pixmap() gives it a transparent
 * canvas, and tintedIcon() recolours the result.
 */
#include "ui/widgets/svg_picture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace SvgPicture {

QString resourcePath(const QString& assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

bool exists(const QString& assetPath)
{
    return QFile::exists(resourcePath(assetPath));
}

QPixmap pixmap(const QString& assetPath, const QSize& size, qreal devicePixelRatio)
{
    // Size 24 by 24 at ratio 2 gets 48 by 48 real pixels; with the ratio set, painting still
    // counts in 24 by 24.
    QPixmap result(size * devicePixelRatio);
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&result);
    paint(painter, assetPath, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

void paint(QPainter& painter, const QString& assetPath, const QRectF& box)
{
    QSvgRenderer renderer(resourcePath(assetPath));
    if (!renderer.isValid())
        return;
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = box.size();
    // A 100 by 50 drawing in a 40 by 40 box becomes 40 by 20, starting 10 below the top.
    const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    renderer.render(&painter, target);
}

QIcon tintedIcon(const QString& assetPath, const QColor& colour, int side, qreal devicePixelRatio)
{
    QPixmap drawn = pixmap(assetPath, QSize(side, side), devicePixelRatio);
    if (drawn.isNull())
        return {};
    QPainter painter(&drawn);
    // SourceIn keeps the alpha already drawn, so the fill colours the shape and leaves the rest
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(drawn.rect(), colour);
    painter.end();
    return QIcon(drawn);
}

} // namespace SvgPicture
