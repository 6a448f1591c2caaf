#pragma once

#include <QRect>

class QWidget;

// Where the share sheet opens for a screen: the upper half of its window.
QRect shareOrigin(const QWidget* widget);
