#pragma once

#include <QColor>

// The colours of the sketch editor's drawing and of the overlays over it. The sheet is
// white paper in both themes, so a drawing reads the same everywhere; red marks what
// is active, selected or being drawn.
struct SketchColours {
    QColor sheet; // white
    QColor gridMetre; // a line every metre
    QColor gridHalf; // the lines between
    QColor accent; // #DB4432: active, selected, drawn
    QColor wall; // #1C1C1D: walls, dark pills
    QColor unconfirmed; // #F59E0B: a wall of a closed sketch without a typed length
    QColor diagonal; // #2563EB
    QColor idle; // #838387: idle corner outlines, the hint, columns
    QColor onAccent; // text on the label pills

    static SketchColours standard();
    // The colour at the given opacity, 0 (clear) to 1.
    static QColor withAlpha(QColor colour, double alpha)
    {
        colour.setAlphaF(static_cast<float>(alpha));
        return colour;
    }
};
