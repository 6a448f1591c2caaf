#include "ui/widgets/scroll_column.h"

#include <QFrame>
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
