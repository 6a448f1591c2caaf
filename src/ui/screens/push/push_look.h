#pragma once

#include "domain/entities/push_entity.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;
struct Theme;

// What the push screens share: the date line and the round mark of a message's kind.
namespace PushLook {

// "dd.MM.yyyy HH:mm" of the message's date, of now when it has none.
QString dateText(const PushEntity& push);

// A round mark `side` wide in `colour` with `glyph` in the theme's text-on-hue colour.
QLabel* kindMark(const QString& glyph, const QColor& colour, int side, QWidget* parent);

// The notification bell, outlined in `colour`, `side` pixels square: the mark of a
// message of no known kind. Drawn, as the bell emoji is missing from many desktop fonts.
QPixmap bellPicture(const QColor& colour, int side, qreal pixelRatio);

} // namespace PushLook
