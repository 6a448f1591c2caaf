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

ScrollColumn makeScrollColumn(QWidget* parent, const QMargins& margins, int spacing)
{
    QScrollArea* area = makeScrollArea(parent);
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    area->setWidget(content);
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
