#pragma once

#include "domain/repositories/push_store.h"

class QWidget;

// Shows a push message over the current page in a dialog that a click outside does
// not close. Tests record instead.
class PushPopup {
public:
    virtual ~PushPopup() = default;
    virtual void show(QWidget* over, const PushEntity& message) = 0;
};
