/*
 * Covers a window with a dimmed child widget and stands a content panel on its bottom edge. The
 * static show builds the sheet, place computes its geometry, and an event filter on the window
 * runs place again after each resize. A press outside the panel or a call to dismiss ends it;
 * closing deletes the sheet together with its content.
 */
#include "ui/widgets/bottom_sheet.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

BottomSheet* BottomSheet::show(QWidget* anchor, QWidget* content)
{
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window) {
        // The sheet would have owned the content, so with no window to hold it the content is
        // freed here.
        delete content;
        return nullptr;
    }
    auto* sheet = new BottomSheet(window, content);
    sheet->place();
    sheet->QWidget::show();
    sheet->raise();
    return sheet;
}

BottomSheet::BottomSheet(QWidget* window, QWidget* content)
    : QWidget(window)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    const Theme theme = currentTheme(window);
    m_dim = theme.splash;
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    m_panel->setStyleSheet(QStringLiteral("#bottomSheetPanel { background: %1; border-top-left-radius: 16px; "
                                          "border-top-right-radius: 16px; }")
                               .arg(theme.card.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(8);
    auto* handle = new QFrame(m_panel);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(theme.divider.name(QColor::HexArgb)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    content->setParent(m_panel);
    layout->addWidget(content);
    window->installEventFilter(this);
}

void BottomSheet::dismiss()
{
    if (QWidget* window = parentWidget())
        window->removeEventFilter(this);
    // The signal precedes close, which schedules the deletion through WA_DeleteOnClose, so
    // listeners still find the sheet and its content intact.
    Q_EMIT dismissed();
    close();
}

void BottomSheet::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    // A panel wanting 300 pixels in a window 800 high starts at y = 500; one wanting 900 is cut to
    // 800 and starts at 0.
    const int height = std::min(m_panel->sizeHint().height(), window->height());
    const int width = panelWidth(window->width());
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

int BottomSheet::panelWidth(int windowWidth)
{
    return std::min(windowWidth, ScrollColumn::kReadableWidth);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // Presses that the content leaves unhandled propagate up to the sheet, so the position is
    // checked before closing.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_dim);
}
