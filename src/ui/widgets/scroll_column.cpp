#include "ui/widgets/scroll_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

QScrollArea* makeScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QWidget* holdAtReadableWidth(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    // As tall as its content wants: a strip stays a strip.
    holder->setSizePolicy(QSizePolicy::Preferred, content->sizePolicy().verticalPolicy());
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    content->setParent(holder);
    content->setMaximumWidth(ScrollColumn::kReadableWidth);
    // The content takes nearly all the width up to its cap; the two stretches share
    // what is left over beyond it.
    centring->addStretch(1);
    centring->addWidget(content, 1000);
    centring->addStretch(1);
    return holder;
}

ScrollColumn makeScrollColumn(QWidget* parent, const QMargins& margins, int spacing)
{
    QScrollArea* area = makeScrollArea(parent);
    // The area resizes the holder to its width; the column stands centred in it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    QWidget* holder = holdAtReadableWidth(content, area);
    holder->setObjectName(QStringLiteral("scrollColumnHolder"));
    area->setWidget(holder);
    return {area, content, column};
}

ScrollRow makeScrollRow(QWidget* parent, const QMargins& margins, int spacing)
{
    QScrollArea* area = makeScrollArea(parent);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget(area);
    content->setObjectName(QStringLiteral("scrollRowContent"));
    content->setStyleSheet(QStringLiteral("#scrollRowContent { background: transparent; }"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    area->setWidget(content);
    return {area, content, row};
}
