#pragma once

#include <QColor>

// The colours of the sketch editor's gesture coach: a dark veil over the editor with
// white and light grey texts, and a small drawing on white paper in the sketch's
// own colours. The same in both themes, as the sketch is.
struct GestureCoachColours {
    QColor veil; // black at 80 %
    QColor title; // white
    QColor text; // light grey
    QColor paper; // the demonstration's card, white
    QColor shadow; // the card's soft shadow, one layer of it
    QColor grid; // #E5E5E5
    QColor walls; // #1C1C1D
    QColor accent; // #DB4432: the drawn wall, the fingers, the button
    QColor guide; // the accent at 0x66
    QColor cornerRing; // #838387
    QColor onAccent; // white: finger rings and marks, the button's text
    QColor label; // the fingers' labels: #1C1C1D at 0xE6
    QColor buttonBusy; // the button while the flag is written

    static GestureCoachColours standard();
};
