#pragma once

#include <functional>

class QWidget;

// Runs `action` on each left click released inside `widget` (a card, a label): for
// widgets that are not buttons. The click is taken, not passed on.
void onClick(QWidget* widget, std::function<void()> action);
