#pragma once

#include <QMargins>
#include <QScrollArea>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// A frameless scroll area that resizes the widget it is given to its width: the
// one way pages build a scrolling part.
QScrollArea* makeScrollArea(QWidget* parent);

// A frameless scroll area that resizes its content, the content being one vertical
// column: pages lay their cards and fields into `column` and put `area` under their
// app bar. On a wide window the column keeps a readable width, centred.
struct ScrollColumn {
    // The widest the column grows (device-independent pixels).
    static constexpr int kReadableWidth = 960;

    QScrollArea* area;
    QWidget* content;
    QVBoxLayout* column;
};

// A spacing below 0 keeps the style's.
ScrollColumn makeScrollColumn(QWidget* parent, const QMargins& margins, int spacing = -1);

// Puts `content` into a new holder (a child of `parent`) that takes whatever width it
// is laid out at, `content` standing in it as the scroll column's does: on a wide
// window at most ScrollColumn::kReadableWidth wide, centred. For the parts of a page
// that do not scroll in its column (a strip over it, a stack of steps); the page lays
// the holder where it would have laid `content`.
QWidget* holdAtReadableWidth(QWidget* content, QWidget* parent);

// A frameless row that scrolls sideways when it does not fit (chips, tiles): pages
// lay their items into `row`; the row and its area take the background they stand
// on.
struct ScrollRow {
    QScrollArea* area;
    QWidget* content;
    QHBoxLayout* row;
};

ScrollRow makeScrollRow(QWidget* parent, const QMargins& margins, int spacing);
