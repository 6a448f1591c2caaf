/*
 * Covers its parent with a veil and plays a looping demonstration of three gestures: drawing,
 * panning and pinching. After start() a timer ticks, each tick turns the clock's elapsed time into
 * a loop position from 0 to 1, and the demo view stores it and repaints. Painting asks frameAt()
 * for the positions and opacities at that moment, so the animation has no state beyond the start
 * time and the last position. The overlay follows its parent's size through an event filter. Its
 * button only emits closeRequested; hiding the overlay is left to whoever listens.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_gesture_coach.h"

#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/gesture_coach_colours.h"
#include "ui/themes/theme.h"
#include "ui/widgets/svg_picture.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The coach speaks Russian whatever the interface language: its texts are its own.
const QString kTitle = QStringLiteral("Жесты на чертеже");
const QString kText = QStringLiteral(
    "Одним пальцем добавляйте новую точку. Двумя пальцами передвигайте чертёж, щипком меняйте масштаб.");
const QString kButton = QStringLiteral("Понятно");
const QString kOneFingerLabel = QStringLiteral("1 палец: точка");
const QString kPanLabel = QStringLiteral("2 пальца: сдвиг");
const QString kPinchLabel = QStringLiteral("Щипок: масштаб");

constexpr int kTickMs = 16;
constexpr double kCardWidth = 250.0;
constexpr double kCardHeight = 190.0;
constexpr double kDemoHeight = 260.0;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

qint64 steadyMilliseconds()
{
    // Started once, at the first call. Only differences between readings are used, so the zero
    // point does not matter.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Dashes of 8 px starting every 14 px along a→b; the last one cut at b.
void drawDashed(QPainter& p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Equal end points would make the division below divide by zero.
    if (length <= 0.0)
        return;
    const QPointF unit = d / length;
    for (double at = 0.0; at < length; at += 14.0)
        p.drawLine(a + unit * at, a + unit * std::min(at + 8.0, length));
}

// Everything after the translation is in card coordinates, with 0, 0 at the card's top left and
// 250, 190 at its bottom right.
void paintCoachCard(QPainter& p, const QRectF& card)
{
    const GestureCoachColours colours = GestureCoachColours::standard();
    // A soft shadow under the card.
    for (int i = 1; i <= 6; ++i) {
        // Each box grows by 1 px and all sit 3 px low: the largest reaches 3 px above the card and
        // 9 px below it. Points near the card lie under more boxes than points further out.
        p.setPen(Qt::NoPen);
        p.setBrush(colours.shadow);
        p.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
    }
    QPainterPath outline;
    outline.addRoundedRect(card, 16, 16);
    p.fillPath(outline, colours.paper);
    // Paired with the restore at the end, which drops the clip and the translation; the fingers
    // are drawn later in view coordinates and may reach past the card.
    p.save();
    p.setClipPath(outline);
    p.translate(card.topLeft());
    p.setPen(QPen(colours.grid, 1.0));
    for (double x = 0; x <= kCardWidth; x += 24)
        p.drawLine(QPointF(x, 0), QPointF(x, kCardHeight));
    for (double y = 0; y <= kCardHeight; y += 24)
        p.drawLine(QPointF(0, y), QPointF(kCardWidth, y));
    // The walls drawn so far.
    QPen wall(colours.walls, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(wall);
    const QPointF corners[] = {{62, 120}, {126, 76}, {190, 112}};
    p.drawPolyline(corners, 3);
    // The snapping guide.
    p.setPen(QPen(colours.guide, 1.4, Qt::SolidLine, Qt::FlatCap));
    drawDashed(p, QPointF(42, 134), QPointF(210, 42));
    // The wall being drawn, ending in the finger's dot.
    p.setPen(QPen(colours.accent, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(128, 76), QPointF(190, 42));
    p.setPen(QPen(colours.onAccent, 2.0));
    p.setBrush(colours.accent);
    p.drawEllipse(QPointF(190, 42), 9, 9);
    // The rings come last so that their filled discs cover the ends of the lines meeting at each
    // corner.
    p.setPen(QPen(colours.cornerRing, 2.0));
    p.setBrush(colours.paper);
    for (const QPointF& c : corners)
        p.drawEllipse(c, 6, 6);
    p.restore();
}

// A 34 px accent dot with a white ring and the touch drawing; a label under it.
void paintFinger(QPainter& p, QPointF centre, const QString& label, const QPixmap& icon)
{
    const GestureCoachColours colours = GestureCoachColours::standard();
    p.setPen(QPen(colours.onAccent, 3.0));
    p.setBrush(colours.accent);
    // The 3 px pen straddles the edge, so the outer radius is 15.5 + 1.5 = 17, which the label's
    // position below relies on.
    p.drawEllipse(centre, 15.5, 15.5);
    // The source rectangle is the pixmap's full pixel size, so an icon rendered for a dense screen
    // still fills just 15 × 15.
    if (!icon.isNull())
        p.drawPixmap(QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15), icon, QRectF(icon.rect()));
    if (label.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(QFont::ExtraBold);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // Measured with the font set above, leaving 7 px on each side of the text and 3 px above and
    // below it.
    const double w = metrics.horizontalAdvance(label) + 14;
    const double h = metrics.height() + 6;
    const QRectF box(centre.x() - w / 2, centre.y() + 17 + 6, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.label);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(colours.onAccent);
    p.drawText(box, Qt::AlignCenter, label);
}

} // namespace

namespace GestureCoachDemo {

// A slow-fast-slow curve through 0, 0.5 and 1 at those same inputs. Input outside 0 to 1 is
// clamped, and the curve is built only once.
double ease(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(clamp01(progress));
}

// The loop is split by fractions of its period: drawing until 0.34, panning from 0.36 to 0.66,
// pinching from 0.68 to 0.96, each followed by a short fade. A fade overlaps the start of the next
// gesture, and at 1 everything has faded, ready for the jump back to 0.
GestureCoachFrame frameAt(double t)
{
    GestureCoachFrame f;
    // One finger draws: it moves over the first third, then fades.
    const double one = clamp01(t / 0.34);
    // At t = 0.38 the finger is half faded: 1 - 0.04 / 0.08 = 0.5.
    f.oneFingerOpacity = one < 1.0 ? 1.0 : clamp01(1.0 - (t - 0.34) / 0.08);
    const QPointF from(-72, 10);
    const QPointF to(-12, -34);
    // Offsets are from the view's centre. At t = 0.17 the move is half done and the finger is at
    // -42, -12.
    f.oneFinger = from + (to - from) * ease(one);
    // Two fingers pan.
    const double pan = clamp01((t - 0.36) / 0.3);
    // Hidden until the pan begins, then at once fully opaque: before 0.66 the fade term exceeds 1
    // and is clamped.
    f.panOpacity = pan <= 0.0 ? 0.0 : clamp01(1.0 - (t - 0.66) / 0.08);
    // Runs from x = -28 to x = 26 at a constant height.
    f.pan = QPointF(ease(pan) * 54 - 28, 42);
    // A pinch opens and closes.
    const double pinch = clamp01((t - 0.68) / 0.28);
    f.pinchOpacity = pinch <= 0.0 ? 0.0 : clamp01(1.0 - (t - 0.96) / 0.04);
    // Half a sine wave: 38 px at both ends and 66 px in the middle, at t = 0.82.
    f.pinchSpread = std::sin(pinch * std::numbers::pi) * 28 + 38;
    return f;
}

} // namespace GestureCoachDemo

// ---------------------------------------------------------------- demo

GestureCoachDemoView::GestureCoachDemoView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gestureCoachDemo"));
    // Leaves 35 px above and below the card, and the minimum width 20 px beside it, for dots and
    // labels that stick out.
    setFixedHeight(static_cast<int>(kDemoHeight));
    setMinimumWidth(static_cast<int>(kCardWidth) + 40);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GestureCoachDemoView::setProgress(double t)
{
    m_t = t;
    update();
}

void GestureCoachDemoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    paintCoachCard(p, QRectF(centre.x() - kCardWidth / 2, centre.y() - kCardHeight / 2, kCardWidth, kCardHeight));
    const GestureCoachFrame f = GestureCoachDemo::frameAt(m_t);
    // Rendered at the first paint and kept. While the drawing gives no pixmap, each paint tries
    // again and the dots appear without it.
    if (m_icon.isNull()) {
        m_icon = SvgPicture::pixmap(SketchIcons::touch, QSize(15, 15), devicePixelRatioF());
        if (!m_icon.isNull()) {
            QPainter tint(&m_icon);
            // SourceIn keeps the drawing's transparency and replaces its colour, so the touch
            // shape comes out in onAccent.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(m_icon.rect(), GestureCoachColours::standard().onAccent);
        }
    }
    const QPixmap& icon = m_icon;
    if (f.oneFingerOpacity > 0) {
        // Opacity stays on the painter, so every gesture sets its own before drawing.
        p.setOpacity(f.oneFingerOpacity);
        paintFinger(p, centre + f.oneFinger, kOneFingerLabel, icon);
    }
    if (f.panOpacity > 0) {
        // Two dots 18 px apart, side by side.
        p.setOpacity(f.panOpacity);
        // The centres are 52 px apart; less two radii of 17 px, that leaves the 18 px gap. Only
        // the right dot carries the label.
        const QPointF half(26, 0);
        paintFinger(p, centre + f.pan - half, QString(), icon);
        paintFinger(p, centre + f.pan + half, kPanLabel, icon);
    }
    if (f.pinchOpacity > 0) {
        p.setOpacity(f.pinchOpacity);
        // The spread is divided evenly to both sides, while the 26 px height difference stays,
        // making the pinch diagonal. At the narrowest, 38 px, the centres are about 46 px apart,
        // so the 34 px dots do not touch.
        paintFinger(p, centre + QPointF(-f.pinchSpread / 2, -8), QString(), icon);
        paintFinger(p, centre + QPointF(f.pinchSpread / 2, 18), kPinchLabel, icon);
    }
}

// ---------------------------------------------------------------- coach

SketchGestureCoach::SketchGestureCoach(QWidget* parent, Clock clock)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("gestureCoach"));
    setAttribute(Qt::WA_NoMousePropagation);
    // Only configured here: nothing moves until start().
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &SketchGestureCoach::tick);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the one after the button share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    m_demo = new GestureCoachDemoView(this);
    column->addWidget(m_demo);
    column->addSpacing(18);
    m_title = new QLabel(kTitle, this);
    m_title->setObjectName(QStringLiteral("gestureCoachTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont title = m_title->font();
    title.setPixelSize(22);
    title.setWeight(QFont::ExtraBold);
    m_title->setFont(title);
    const GestureCoachColours colours = GestureCoachColours::standard();
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(colours.title)));
    column->addWidget(m_title);
    column->addSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("gestureCoachText"));
    // Rich text is needed for the line height, which Qt style sheets do not offer; the text is
    // therefore escaped before it goes into the markup.
    m_text->setTextFormat(Qt::RichText);
    m_text->setText(QStringLiteral("<div style=\"line-height: 135%;\">%1</div>").arg(kText.toHtmlEscaped()));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    QFont text = m_text->font();
    text.setPixelSize(14);
    m_text->setFont(text);
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(colours.text)));
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addSpacing(22);
    m_button = new QPushButton(kButton, this);
    m_button->setObjectName(QStringLiteral("gestureCoachButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumSize(180, 44);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                       " border-radius: 22px; padding: 10px 28px; font-weight: bold;"
                       " font-size: 15px; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(Theme::css(colours.accent), Theme::css(colours.onAccent), Theme::css(colours.buttonBusy)));
    connect(m_button, &QPushButton::clicked, this, &SketchGestureCoach::closeRequested);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    if (parent) {
        // A child is not told when its parent is resized, hence the filter. It sees only later
        // changes, so the current size is taken over right away.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Must follow setGeometry, since the text's width is derived from the overlay's.
    fitText();
    raise();
}

void SketchGestureCoach::setClock(Clock clock)
{
    // A start time read from the old clock means nothing on the new one, so a running loop begins
    // again at 0. An empty clock selects the built-in one, which keeps m_clock callable.
    const bool running = isRunning();
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
    if (running)
        m_startedAt = m_clock();
    tick();
}

void SketchGestureCoach::start()
{
    // The start time is taken before the tick, so the first frame is that of position 0 and shows
    // without waiting for the timer. Calling start() again restarts the loop.
    m_startedAt = m_clock();
    m_timer->start();
    tick();
}

void SketchGestureCoach::stop()
{
    // The demo keeps the last frame it was given.
    m_timer->stop();
}

bool SketchGestureCoach::isRunning() const
{
    return m_timer->isActive();
}

double SketchGestureCoach::progress() const
{
    // A clock that runs backwards counts as no time passed. The remainder wraps the loop: after
    // two and a quarter periods the result is 0.25, and it stays below 1.
    const qint64 elapsed = std::max<qint64>(0, m_clock() - m_startedAt);
    return static_cast<double>(elapsed % GestureCoachDemo::kPeriodMs) / GestureCoachDemo::kPeriodMs;
}

void SketchGestureCoach::fitText()
{
    // A wrapped text gets its height from a known width: at most 380 px.
    m_text->setFixedWidth(std::clamp(width() - 48, 120, 380));
    m_text->setFixedHeight(m_text->heightForWidth(m_text->width()));
}

void SketchGestureCoach::tick()
{
    m_demo->setProgress(progress());
}

bool SketchGestureCoach::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        // The new geometry comes before fitText(), which reads the width. The event is passed on
        // afterwards, so the parent still handles its own resize.
        setGeometry(parentWidget()->rect());
        fitText();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void SketchGestureCoach::paintEvent(QPaintEvent*)
{
    // Painted beneath the child widgets, so the demo, the texts and the button stand on the veil.
    QPainter p(this);
    p.fillRect(rect(), GestureCoachColours::standard().veil);
}

// The coach takes every pointer event: nothing reaches the editor under it.
void SketchGestureCoach::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the button do not pass through here: Qt offers an event to the child under the
    // pointer first, and the button accepts it.
    event->accept();
}

void SketchGestureCoach::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SketchGestureCoach::wheelEvent(QWheelEvent* event)
{
    // QWidget's own handler ignores wheel events; accepting marks this one as handled here.
    event->accept();
}
