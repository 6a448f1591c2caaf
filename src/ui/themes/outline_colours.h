#pragma once

#include <QColor>

struct Theme;

// The drawing sheet of the outline editor and of the outline previews: light in
// both themes, like paper, so that a drawing reads the same everywhere; only the
// selection takes the theme's accent.
struct OutlineColours {
    QColor sheet; // canvas background
    QColor grid; // grid lines and dimension chains
    QColor wallCore;
    QColor wallEdge;
    QColor floor;
    QColor cornerMark; // translucent circles on the selected wall's corners
    QColor selection; // the selected wall and a chosen corner
    QColor diagonal;
    QColor label; // dimension labels on the sheet
    QColor summaryText; // the summary line, on summaryBackground
    QColor summaryBackground;
    QColor pencilDot;
    QColor pencilDotSelected;
    QColor previewBox; // background of a small outline preview

    static OutlineColours of(const Theme& theme);
};
