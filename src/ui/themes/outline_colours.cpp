/*
 * Fills a plain value struct from literals and one theme field, so the result is a snapshot: after
 * a change of theme, of() has to be called again.
 */
#include "ui/themes/outline_colours.h"

#include "ui/themes/theme.h"

OutlineColours OutlineColours::of(const Theme& theme)
{
    OutlineColours c;
    c.sheet = QColor(0xF3, 0xF3, 0xF3);
    c.grid = QColor(0x9F, 0x9B, 0x9C);
    c.wallCore = QColor(0x83, 0x83, 0x87);
    c.wallEdge = Qt::black;
    c.floor = Qt::white;
    // 0xC8 is 200 of 255, about 78 % opaque.
    c.cornerMark = QColor(0x80, 0x80, 0x80, 0xC8);
    c.selection = theme.primary;
    c.diagonal = QColor(0x4A, 0x90, 0xE2);
    c.label = QColor(0x21, 0x21, 0x21);
    c.summaryText = Qt::white;
    c.summaryBackground = QColor(0, 0, 0, 138); // 54 %
    c.pencilDot = QColor(0xC4, 0xBE, 0xC0);
    c.pencilDotSelected = QColor(0xDB, 0x44, 0x32);
    c.previewBox = QColor(0xE9, 0xE9, 0xE9);
    return c;
}
