#pragma once

#include <QString>

class QWidget;

// The shortest decimal text that reads back as the same number, a whole number
// keeping ".0" (150 -> "150.0", 0.3 -> "0.3").
QString decimalText(double value);

// The picture of a catalogue material or retailer product: the retailer's picture of
// the product code when `uri` (the product link) is set, our placeholder otherwise.
QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent);
