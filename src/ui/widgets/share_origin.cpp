/*
 * Works in the window's own coordinates: 800 by 601 gives (0, 0, 800, 300).
 */
#include "ui/widgets/share_origin.h"

#include <QWidget>

QRect shareOrigin(const QWidget* widget)
{
    const QWidget* frame = widget->window();
    return QRect(0, 0, frame->width(), frame->height() / 2);
}
