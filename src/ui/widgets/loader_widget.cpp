/*
 * Draws a spinning arc with an optional text below it, and makes a thin busy bar for the foot of a
 * page. A timer advances the arc's angle and asks for a repaint; it runs only between the show and
 * hide events, so a hidden loader costs no wake-ups.
 */
#include "ui/widgets/loader_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

CircularProgress::CircularProgress(int side, qreal stroke, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_stroke(stroke)
    , m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes 30 steps, or 1.2 seconds, a turn.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void CircularProgress::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colour.isValid() ? m_colour : palette().color(QPalette::Highlight), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The pen straddles the arc's line, so half its width must fit inside, plus a pixel for
    // smoothing. A stroke of 4 gives an inset of 3, and a side of 36 a box of 30.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // turns the arc clockwise; 270 leaves a quarter open.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

LoaderWidget::LoaderWidget(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addStretch();
    layout->addWidget(new CircularProgress(36, 4.0, this), 0, Qt::AlignHCenter);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setWordWrap(true);
    // Full width: a wrapped label squeezed to its first hint loses the lines after the first.
    layout->addWidget(m_label);
    layout->addStretch();
    setText(text);
}

void LoaderWidget::setText(const QString& text)
{
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
}

// The bar belongs to `parent`, but the returned layout has no owner until the caller adds it to
// another layout.
QHBoxLayout* waitingBar(QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    // An empty range of 0 to 0 puts QProgressBar into its busy state, with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 0, 10, 10);
    bottom->addWidget(progress);
    return bottom;
}
