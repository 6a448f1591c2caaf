#include "ui/widgets/scroll_column.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

ScrollColumn makeScrollColumn(QWidget* parent, const QMargins& margins, int spacing)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    area->setWidget(content);
    return {area, content, column};
}
