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

// A frameless row that scrolls sideways when it does not fit (chips, tiles): pages
// lay their items into `row`; the row and its area take the background they stand
// on.
struct ScrollRow {
    QScrollArea* area;
    QWidget* content;
    QHBoxLayout* row;
};

ScrollRow makeScrollRow(QWidget* parent, const QMargins& margins, int spacing);
