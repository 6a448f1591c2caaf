/*
 * Paints the sketch editor's floating buttons, pills and busy cover by hand. Setters store the new
 * state and call update(), and the drawing follows later in paintEvent(). The pill and the cover
 * turn their rings the same way: an 80 ms timer moves m_phase through 0 to 11 and the painter
 * turns the arc by 30 degrees a step, so a full turn takes 12 × 80 = 960 ms. In both, an m_timer
 * of 0 means that no timer runs.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_overlays.h"

#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/sketch_colours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kIcon = 20;
constexpr int kPillIcon = 16;
constexpr int kPillHeight = 32;

QColor faded(QColor colour)
{
    colour.setAlphaF(0.4F);
    return colour;
}

// Used for both measuring and drawing the pill's text; if the two fonts differed, sizeHint() would
// no longer match what paintEvent() draws.
QFont pillFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

} // namespace

SketchRoundButton::SketchRoundButton(const QString& iconPath, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconPath(iconPath)
{
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard where it was: a button that hides or turns disabled
    // under it would hand the keyboard on to a wall card, whose wall then turns active.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(44, 44);
}

void SketchRoundButton::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

void SketchRoundButton::paintEvent(QPaintEvent*)
{
    const SketchColours colours = SketchColours::standard();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_highlighted ? colours.accent : colours.sheet);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // Being disabled changes only the drawing's colour; the disc behind it still follows
    // m_highlighted.
    QColor ink = m_highlighted ? colours.onAccent : colours.wall;
    if (!isEnabled())
        ink = faded(colours.idle);
    const QIcon icon = SketchIcons::tinted(m_iconPath, ink, devicePixelRatioF(), kIcon);
    icon.paint(&p, QRect((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon));
}

SketchPill::SketchPill(const QString& iconPath, QColor background, QColor foreground, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconPath(iconPath)
    , m_background(background)
    , m_foreground(foreground)
{
    setCursor(Qt::PointingHandCursor);
    // As the round buttons: the pop-over hides under its pill once it has acted.
    setFocusPolicy(Qt::TabFocus);
}

void SketchPill::setColours(QColor background, QColor foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

// The timer lives only while the pill is busy, so an idle pill causes no repaints. m_phase is not
// reset, and the next busy spell goes on from the last angle.
void SketchPill::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy && !m_timer)
        m_timer = startTimer(80);
    if (!busy && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    update();
}

void SketchPill::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer) {
        m_phase = (m_phase + 1) % 12;
        update();
    }
}

// The 6 is the gap between drawing and text, and 12 is the padding at either end. With an icon and
// a text 60 pixels wide the pill asks for 12 + 22 + 60 + 12 = 106 pixels. Paddings and gap must
// match those in paintEvent().
QSize SketchPill::sizeHint() const
{
    const QFontMetrics metrics(pillFont(font()));
    const int iconPart = m_iconPath.isEmpty() ? 0 : kPillIcon + 6;
    return {12 + iconPart + metrics.horizontalAdvance(text()) + 12, kPillHeight};
}

void SketchPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    int x = 12;
    const QRect iconBox(x, (height() - kPillIcon) / 2, kPillIcon, kPillIcon);
    if (m_busy) {
        p.setPen(QPen(m_foreground, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // minus sign therefore turns the ring clockwise: phase 3 starts it at -90 degrees, six
        // o'clock. The span of 270 degrees leaves a quarter open.
        p.drawArc(QRectF(iconBox).adjusted(1, 1, -1, -1), -m_phase * 30 * 16, 270 * 16);
        x += kPillIcon + 6;
    } else if (!m_iconPath.isEmpty()) {
        SketchIcons::tinted(m_iconPath, m_foreground, devicePixelRatioF(), kPillIcon).paint(&p, iconBox);
        x += kPillIcon + 6;
    }
    p.setFont(pillFont(font()));
    p.setPen(m_foreground);
    p.drawText(QRect(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

SketchBusyCover::SketchBusyCover(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("busyCover"));
    // An explicit hide() keeps the cover from appearing along with its parent; it has to be shown
    // by a call of its own.
    hide();
}

void SketchBusyCover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show event without a hide in between must not start another timer, whose id would
    // replace the first and leave that one running.
    if (!m_timer)
        m_timer = startTimer(80);
}

void SketchBusyCover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void SketchBusyCover::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer) {
        m_phase = (m_phase + 1) % 12;
        update();
    }
}

void SketchBusyCover::paintEvent(QPaintEvent*)
{
    const SketchColours colours = SketchColours::standard();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor cover = colours.wall;
    cover.setAlphaF(0.45F);
    p.fillRect(rect(), cover);
    p.setPen(QPen(colours.onAccent, 4, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40);
    p.drawArc(ring, -m_phase * 30 * 16, 270 * 16);
}
