/*
 * Draws small single-colour pictures from coordinates in code, so one shape serves any size,
 * colour and pixel density. Control runs from the pixmap function, which prepares a transparent
 * canvas, to the painting function, which maps a 48-unit square onto the target box, and then to a
 * switch that draws the chosen shape. Nothing is cached or kept between calls, so a new colour or
 * size means drawing again.
 */
#include "ui/widgets/ai/ai_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Every picture is drawn on a 48 × 48 grid and scaled into its box.
void drawOnGrid(QPainter& p, AiIcon icon, const QColor& colour)
{
    // The width is in grid units and scales with the picture: in a 24-pixel box a stroke of 4
    // comes out 2 pixels wide. Cases that need solid shapes change the pen or brush themselves,
    // and each call starts again from this outline setting.
    QPen pen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // There is no default branch, so an enumerator without a case would draw nothing.
    switch (icon) {
    case AiIcon::sparkle:
        // Without a pen the star tips stay sharp and inside the grid; a stroke would add 2 units
        // and push the tip at x = 47 out to 49.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(20, 6), QPointF(25, 19), QPointF(38, 24), QPointF(25, 29), QPointF(20, 42),
            QPointF(15, 29), QPointF(2, 24), QPointF(15, 19)}));
        p.drawPolygon(QPolygonF({QPointF(38, 3), QPointF(40.5, 9.5), QPointF(47, 12), QPointF(40.5, 14.5),
            QPointF(38, 21), QPointF(35.5, 14.5), QPointF(29, 12), QPointF(35.5, 9.5)}));
        break;
    case AiIcon::mic:
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(17, 4, 14, 24), 7, 7);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and spanning 180 gives the lower half, whose lowest point (24, 36) is
        // where the stem begins.
        p.drawArc(QRectF(10, 12, 28, 24), 180 * 16, 180 * 16);
        p.drawLine(QPointF(24, 36), QPointF(24, 44));
        p.drawLine(QPointF(16, 44), QPointF(32, 44));
        break;
    case AiIcon::micOutline:
        p.drawRoundedRect(QRectF(17, 4, 14, 24), 7, 7);
        p.drawArc(QRectF(10, 12, 28, 24), 180 * 16, 180 * 16);
        p.drawLine(QPointF(24, 36), QPointF(24, 44));
        p.drawLine(QPointF(16, 44), QPointF(32, 44));
        break;
    case AiIcon::keyboard:
        p.drawRoundedRect(QRectF(4, 11, 40, 26), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Two rows of five square keys: x takes 11, 17.5, 24, 30.5 and 37, and each key reaches
        // 1.75 units either side of its centre.
        for (double y : {18.0, 24.0})
            for (double x = 11; x <= 37; x += 6.5)
                p.drawRect(QRectF(x - 1.75, y - 1.75, 3.5, 3.5));
        p.drawRoundedRect(QRectF(15, 29, 18, 3.5), 1.5, 1.5);
        break;
    case AiIcon::send:
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(6, 8), QPointF(44, 24), QPointF(6, 40), QPointF(10, 24)}));
        break;
    case AiIcon::refresh: {
        // The arc runs from 60 to 330 degrees, leaving a quarter open on the right. The triangle
        // below covers its starting end, near (31.5, 11), as the arrowhead.
        p.drawArc(QRectF(9, 9, 30, 30), 60 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(28, 4), QPointF(38, 12), QPointF(26, 17)}));
        break;
    }
    case AiIcon::check:
        p.drawPolyline(QPolygonF({QPointF(9, 25), QPointF(19, 35), QPointF(39, 13)}));
        break;
    case AiIcon::checklist:
        p.drawPolyline(QPolygonF({QPointF(5, 12), QPointF(9, 16), QPointF(16, 8)}));
        p.drawPolyline(QPolygonF({QPointF(5, 30), QPointF(9, 34), QPointF(16, 26)}));
        p.drawLine(QPointF(22, 12), QPointF(43, 12));
        p.drawLine(QPointF(22, 30), QPointF(43, 30));
        p.drawLine(QPointF(22, 40), QPointF(43, 40));
        break;
    case AiIcon::document:
        p.drawPolygon(QPolygonF({QPointF(10, 4), QPointF(30, 4), QPointF(38, 12), QPointF(38, 44), QPointF(10, 44)}));
        p.drawLine(QPointF(16, 22), QPointF(32, 22));
        p.drawLine(QPointF(16, 30), QPointF(32, 30));
        p.drawLine(QPointF(16, 38), QPointF(26, 38));
        break;
    case AiIcon::door:
        p.drawPolyline(QPolygonF(
            {QPointF(6, 44), QPointF(12, 44), QPointF(12, 4), QPointF(36, 4), QPointF(36, 44), QPointF(42, 44)}));
        p.setBrush(colour);
        // The pen is still on, so its half width of 2 adds to the radius of 1.5 and the dot is 3.5
        // units in radius.
        p.drawEllipse(QPointF(30, 26), 1.5, 1.5);
        break;
    case AiIcon::window:
        p.drawRect(QRectF(6, 6, 36, 36));
        p.drawLine(QPointF(24, 6), QPointF(24, 42));
        p.drawLine(QPointF(6, 24), QPointF(42, 24));
        break;
    case AiIcon::tools:
        p.drawLine(QPointF(8, 40), QPointF(28, 20));
        p.drawArc(QRectF(24, 6, 18, 18), 100 * 16, 250 * 16);
        p.drawLine(QPointF(10, 8), QPointF(40, 38));
        break;
    case AiIcon::price:
        p.drawPolygon(QPolygonF({QPointF(4, 24), QPointF(22, 6), QPointF(42, 6), QPointF(42, 26), QPointF(24, 44)}));
        p.setBrush(colour);
        p.drawEllipse(QPointF(34, 14), 2, 2);
        break;
    case AiIcon::error:
        p.drawEllipse(QPointF(24, 24), 19, 19);
        p.drawLine(QPointF(24, 13), QPointF(24, 27));
        p.setBrush(colour);
        p.drawEllipse(QPointF(24, 34), 1.5, 1.5);
        break;
    }
}

} // namespace

void paintAiIcon(QPainter& painter, AiIcon icon, const QRectF& box, const QColor& colour)
{
    // The transform, pen, brush and render hint all change below; saving them lets a caller go on
    // painting with its own settings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving comes before scaling so that the box's corner is taken in the caller's units. For a
    // 24-pixel box at (10, 10), grid point (24, 24) lands on (22, 22). A box that is not square
    // stretches the picture.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 48.0, box.height() / 48.0);
    drawOnGrid(painter, icon, colour);
    painter.restore();
}

QPixmap aiIconPixmap(AiIcon icon, int side, const QColor& colour, qreal devicePixelRatio)
{
    // The buffer is sized in physical pixels: a side of 22 at ratio 1.5 gives 33 by 33. With the
    // ratio set before the painter opens, drawing still uses the 0 to 22 range.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it must be cleared before the shape is drawn over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintAiIcon(painter, icon, QRectF(0, 0, side, side), colour);
    return pixmap;
}
