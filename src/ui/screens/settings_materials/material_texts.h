#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// The shortest decimal text that reads back as the same number, a whole number
// keeping ".0" (150 -> "150.0", 0.3 -> "0.3").
QString decimalText(double value);

// The retailer's picture address of a product code, empty for a material without a
// product link (`uri`): the widget then shows our placeholder.
QUrl materialPictureUrl(const QString& code, const QString& uri, bool large);

// The picture of a catalogue material or retailer product: the retailer's picture of
// the product code when `uri` (the product link) is set, our placeholder otherwise.
QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent);
