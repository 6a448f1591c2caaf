#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// A frameless scroll area that resizes its content, the content being one vertical
// column: pages lay their cards and fields into `column` and put `area` under their
// app bar.
struct ScrollColumn {
    QScrollArea* area;
    QWidget* content;
    QVBoxLayout* column;
};

ScrollColumn makeScrollColumn(QWidget* parent, const QMargins& margins, int spacing);
