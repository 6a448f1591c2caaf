#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

// The line pictures of the assistant's sheet, preview and microphone, drawn in a
// given colour so that they follow the theme.
enum class AiIcon {
    sparkle,
    mic,
    micOutline,
    keyboard,
    send,
    refresh,
    check,
    checklist,
    document,
    door,
    window,
    tools,
    price,
    error
};

// Draws the picture into `box`.
void paintAiIcon(QPainter& painter, AiIcon icon, const QRectF& box, const QColor& colour);
// The picture as a pixmap of `side` device-independent pixels.
QPixmap aiIconPixmap(AiIcon icon, int side, const QColor& colour, qreal devicePixelRatio = 1.0);

// The assistant's own colours, the same in both themes: the sweep of the
// microphone (first, second, third, then the first again) and the left-to-right
// gradient of the sheet's header icon (the first three).
namespace AiColours {
inline QColor first()
{
    return QColor(0x30, 0x5F, 0xFC);
}
inline QColor second()
{
    return QColor(0x79, 0x36, 0xE3);
}
inline QColor third()
{
    return QColor(0x9B, 0x57, 0xDC);
}
} // namespace AiColours
