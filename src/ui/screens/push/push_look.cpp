/*
 * Formats the date line and makes the marks for the push screens; for a message of no known kind
 * the list puts the bell picture into a mark made with an empty glyph.
 */
#include "ui/screens/push/push_look.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace PushLook {

QString dateText(const PushEntity& push)
{
    const DateTimeValue when = push.dateCreate.value_or(DateTimeValue::now());
    // Converted to local time before formatting, so the text follows the time zone of the
    // computer.
    return when.toQDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QLabel* kindMark(const QString& glyph, const QColor& colour, int side, QWidget* parent)
{
    auto* mark = new QLabel(glyph, parent);
    mark->setObjectName(QStringLiteral("pushKindMark"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(side, side);
    // Radius and font size are both half the side: a mark of 40 becomes a circle of radius 20px
    // with a 20px glyph.
    mark->setStyleSheet(QStringLiteral("QLabel#pushKindMark { background: %1; color: %2; border-radius: %3px;"
                                       " font-weight: 700; font-size: %4px; }")
                            .arg(Theme::css(colour), Theme::css(currentTheme(parent).hues.onHue))
                            .arg(side / 2)
                            .arg(side / 2));
    return mark;
}

QPixmap bellPicture(const QColor& colour, int side, qreal pixelRatio)
{
    // The picture gets side times pixelRatio real pixels, while the painter goes on in logical
    // ones: 24 at 2.0 is 48 by 48 pixels.
    QPixmap picture(QSize(side, side) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // A new pixmap has undefined content, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit square.
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath bell;
    bell.moveTo(5, 17);
    bell.lineTo(19, 17);
    bell.lineTo(17, 14.5);
    bell.lineTo(17, 10);
    bell.cubicTo(17, 6.8, 14.8, 4.5, 12, 4.5);
    bell.cubicTo(9.2, 4.5, 7, 6.8, 7, 10);
    bell.lineTo(7, 14.5);
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawLine(QPointF(12, 2.5), QPointF(12, 4.5));
    QPainterPath clapper;
    clapper.moveTo(10, 19.5);
    clapper.quadTo(12, 21.5, 14, 19.5);
    painter.drawPath(clapper);
    return picture;
}

} // namespace PushLook
