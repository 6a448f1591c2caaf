/*
 * Turns pointer input into calls on a shared V2SketchEditor and draws that editor's state, full
 * size on the canvas and magnified in the lens. Mouse and one-finger touch run through
 * pointerDown, pointerMove and pointerUp, which tell a tap from a gesture; touch and trackpad
 * pinches go straight to the editor's scale calls. The input handlers request no repaint
 * themselves: refresh() does, after it has placed the overlays and laid the view out.
 * placeOverlays() writes the covered edges into the editor, so it has to run before
 * layoutEditor().
 */
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"

#include "ui/screens/projects/room/complex2/edit/sketch_icons.h"
#include "ui/themes/sketch_colours.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLensZoom = 1.8;
// Where the finger's point lands in the lens, in lens pixels: halfway across its width of 220 and
// above the middle of its height of 150, with the chips stacked from the bottom.
constexpr QPointF kLensFocus {110, 58};
constexpr int kLensTop = 62;
constexpr int kEdge = 12;

QPointF qpoint(PlanePoint p)
{
    return {p.x, p.y};
}

PlanePoint plane(QPointF p)
{
    return {p.x(), p.y()};
}

// Measures between the first two points only, so the list must hold at least two; a third finger
// does not change the pinch ratio.
double spread(const QList<QEventPoint>& points)
{
    const QPointF d = points[1].position() - points[0].position();
    return std::hypot(d.x(), d.y());
}

// Averages all the points given. The list must not be empty, as its size is the divisor.
QPointF centroid(const QList<QEventPoint>& points)
{
    QPointF sum;
    for (const QEventPoint& p : points)
        sum += p.position();
    return sum / static_cast<double>(points.size());
}

} // namespace

V2PainterConfig painterConfigOf(const V2SketchEditor& editor)
{
    V2PainterConfig config;
    config.scale = editor.zoom;
    config.offset = qpoint(editor.pan);
    config.activeWall = editor.activeWall;
    config.activeVertex = editor.diagonalFrom;
    config.diagonalPreview = editor.currentDiagonalPreview();
    if (editor.draftEnd)
        config.draftEnd = qpoint(*editor.draftEnd);
    config.draftAngle = editor.draftAngle;
    config.snapAngle = editor.snapAngle;
    // The snap counts only from two edges on, so with fewer the first vertex is not filled as a
    // closing target.
    config.closingSnap = editor.closingSnap && editor.sketch.edges.size() >= 2;
    if (editor.selection && editor.selection->type == V2SelectableType::column)
        config.selectedColumn = editor.selection->index;
    if (editor.selection && editor.selection->type == V2SelectableType::protrusion)
        config.selectedProtrusion = editor.selection->index;
    return config;
}

// ---------------------------------------------------------------- lens

V2DragLens::V2DragLens(
    const V2SketchEditor& editor, std::function<QString(const V2SketchEditor::LensValue&)> chipText, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_chipText(std::move(chipText))
{
    setObjectName(QStringLiteral("dragLens"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kHeight);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(SketchColours::withAlpha(SketchColours::standard().wall, 0.3));
    setGraphicsEffect(shadow);
}

QStringList V2DragLens::chipTexts() const
{
    // One text for each lens value, in the editor's order. Without a formatter the texts are empty
    // strings, so the count still matches the values.
    QStringList texts;
    for (const V2SketchEditor::LensValue& value : m_editor.dragLensValues())
        texts << (m_chipText ? m_chipText(value) : QString());
    return texts;
}

void V2DragLens::paintEvent(QPaintEvent*)
{
    const SketchColours colours = SketchColours::standard();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Drawn in by a pixel on each side so that the 2-pixel border, centred on this outline, stays
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    card.addRoundedRect(box, 14, 14);
    p.save();
    p.setClipPath(card);
    V2PainterConfig config = painterConfigOf(m_editor);
    const double zoom = m_editor.zoom * kLensZoom;
    const PlanePoint finger = m_editor.toWorld(m_editor.lensPoint.value_or(PlanePoint {}));
    config.scale = zoom;
    // Solves offset + zoom * finger = kLensFocus, which pins the finger's world point to the
    // focus. At editor zoom 2 the lens zoom is 3.6; a finger at (100, 50) gives the offset (-250,
    // -122), and 3.6 * 100 - 250 = 110 is the focus's x.
    config.offset = kLensFocus - QPointF(finger.x, finger.y) * zoom;
    V2Painter(m_editor.sketch, config, &m_labels).paint(p, QSizeF(size()));

    // The value chips, wrapped from the bottom-left corner.
    QFont font = p.font();
    font.setPixelSize(12);
    font.setWeight(QFont::ExtraBold);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const double chipHeight = metrics.height() + 8;
    const double maxWidth = width() - 16;
    // Starts with one empty row, so rows.back() is valid and rows.size() - 1 cannot wrap round,
    // even without chips.
    std::vector<std::vector<std::pair<QString, double>>> rows(1);
    double rowWidth = 0;
    for (const QString& text : chipTexts()) {
        double w = std::min(metrics.horizontalAdvance(text) + 16, maxWidth);
        // A row breaks when the next chip and its gap of 6 would pass the 204 pixels available.
        // Three chips of 90 give 90, then 186, then 282, so the third opens a second row. A chip
        // too wide for a row was already cut to maxWidth and gets a row of its own.
        if (!rows.back().empty() && rowWidth + 6 + w > maxWidth) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rowWidth += (rows.back().empty() ? 0 : 6) + w;
        rows.back().push_back({text, w});
    }
    // Top of the first row, counted up from a bottom margin of 8 with 4 between rows: two rows of
    // chips 24 high start at 150 - 8 - 48 - 4 = 90.
    double y = height() - 8 - chipHeight * static_cast<double>(rows.size()) - 4 * static_cast<double>(rows.size() - 1);
    for (const auto& row : rows) {
        double x = 8;
        for (const auto& [text, w] : row) {
            const QRectF chip(x, y, w, chipHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(SketchColours::withAlpha(colours.wall, 0.9));
            p.drawRoundedRect(chip, 12, 12);
            p.setPen(colours.onAccent);
            p.drawText(chip.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                metrics.elidedText(text, Qt::ElideRight, chip.width() - 16));
            x += w + 6;
        }
        y += chipHeight + 4;
    }
    // Drops the rounded clip before the border is stroked; under it the outer half of the line
    // would be cut away.
    p.restore();
    p.setPen(QPen(colours.accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 14, 14);
}

// ---------------------------------------------------------------- canvas

V2SketchCanvas::V2SketchCanvas(V2SketchEditor& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("sketchCanvas"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt no longer clears the background, which relies on V2Painter::paint filling the whole
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);

    // A lens without a formatter, so that m_lens is not null before setLensChipText() replaces it.
    m_lens = new V2DragLens(editor, {}, this);
    m_lens->hide();

    const SketchColours colours = SketchColours::standard();
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("twoFingerHint"));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setAttribute(Qt::WA_StyledBackground);
    m_hint->setStyleSheet(QStringLiteral("#twoFingerHint { background: %1; border-radius: 14px; }")
                              .arg(SketchColours::withAlpha(colours.wall, 0.9).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(m_hint);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* icon = new QLabel(m_hint);
    icon->setPixmap(SketchIcons::tinted(SketchIcons::swipe, colours.onAccent, devicePixelRatioF(), 18).pixmap(18, 18));
    row->addWidget(icon);
    m_hintText = new QLabel(QStringLiteral("Для передвижения и масштаба используйте два пальца"), m_hint);
    m_hintText->setWordWrap(true);
    QFont font = m_hintText->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_hintText->setFont(font);
    m_hintText->setStyleSheet(QStringLiteral("color: %1;").arg(colours.onAccent.name()));
    row->addWidget(m_hintText, 1);
    m_hint->hide();
}

void V2SketchCanvas::setOverlays(QWidget* summary, QWidget* photoButton, QWidget* menu)
{
    m_summary = summary;
    m_photo = photoButton;
    m_menu = menu;
    for (QWidget* w : {summary, photoButton, menu}) {
        if (w) {
            // setParent() hides a widget, hence the show() after it. It also puts the widget on
            // top of its siblings, so the lens and the hint are raised again below.
            w->setParent(this);
            w->show();
        }
    }
    m_lens->raise();
    m_hint->raise();
    placeOverlays();
}

void V2SketchCanvas::setLensChipText(std::function<QString(const V2SketchEditor::LensValue&)> chipText)
{
    // The formatter is fixed at construction, so the lens is rebuilt. A pointer taken from lens()
    // earlier dangles from here on, and the new lens stays hidden until placeOverlays() next
    // decides on it.
    delete m_lens;
    m_lens = new V2DragLens(m_editor, std::move(chipText), this);
    m_lens->hide();
}

double V2SketchCanvas::wheelFactor(int angleDelta)
{
    // Qt reports 120 for one notch of a common wheel. Two notches give 1.1 squared, 1.21; one
    // notch back gives 1 / 1.1, so it undoes a notch forward exactly. Finer devices send smaller
    // deltas and get a matching fraction of the step.
    return std::pow(1.1, angleDelta / 120.0);
}

void V2SketchCanvas::refresh()
{
    // The overlays first: a fit keeps the drawing out of where they stand. Hidden, the
    // canvas has no size of its own yet: the first layout fits once shown.
    placeOverlays();
    layoutEditor();
    update();
}

void V2SketchCanvas::placeOverlays()
{
    const int w = width();
    const int h = height();
    if (m_summary) {
        // Leaves 148 pixels free on the right: a canvas 400 wide gives a summary from 8 to 252.
        // The clamp keeps the width from going negative on a narrow canvas.
        m_summary->setGeometry(8, 8, std::max(0, w - 8 - 148), m_summary->sizeHint().height());
    }
    if (m_photo) {
        const QSize s = m_photo->sizeHint();
        m_photo->setGeometry(w - 12 - s.width(), 12, s.width(), s.height());
    }
    if (m_menu) {
        const QSize s = m_menu->sizeHint();
        m_menu->setGeometry(w - 8 - s.width(), (h - s.height()) / 2, s.width(), s.height());
    }
    // How far the overlays reach in from the top and the right edge. QRect::bottom() is the last
    // row inside, hence the + 1; the taller reach of summary and photo button wins. A menu
    // starting at 352 on a canvas 400 wide covers 48 on the right.
    V2SketchEditor::CoveredEdges covered;
    for (QWidget* top : {m_summary.data(), m_photo.data()})
        if (top)
            covered.top = std::max(covered.top, static_cast<double>(top->geometry().bottom() + 1));
    if (m_menu)
        covered.right = w - m_menu->geometry().left();
    m_editor.coveredEdges = covered;
    const bool lens = m_editor.lensShown();
    if (lens) {
        const int x = m_editor.lensOnRight() ? w - kEdge - V2DragLens::kWidth : kEdge;
        m_lens->move(x, kLensTop);
        m_lens->raise();
        m_lens->update();
    }
    m_lens->setVisible(lens);
    const bool hint = m_editor.twoFingerHintShown();
    if (hint) {
        const int hintWidth = std::max(0, w - kEdge - 72);
        // heightForWidth() gives the wrapped text's height, or a value not above zero when the
        // layout has none to offer; then the size hint stands in.
        const int hintHeight
            = m_hint->heightForWidth(hintWidth) > 0 ? m_hint->heightForWidth(hintWidth) : m_hint->sizeHint().height();
        m_hint->setGeometry(kEdge, h - kEdge - hintHeight, hintWidth, hintHeight);
    }
    m_hint->setVisible(hint);
}

void V2SketchCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    layoutEditor();
}

void V2SketchCanvas::layoutEditor()
{
    if (!isVisible())
        return;
    // Read before the follow branch below clears the flag, so it is true only when the editor
    // itself asked for a fit. That fit turns following on. A later size change then clears
    // viewportReady, and layout() fits again; once a press has ended following, a resize leaves
    // the flag alone.
    const bool fitting = !m_editor.viewportReady;
    if (m_followSize && (width() != m_editor.canvasSize.x || height() != m_editor.canvasSize.y))
        m_editor.viewportReady = false;
    m_editor.layout(width(), height());
    if (fitting)
        m_followSize = true;
}

void V2SketchCanvas::paintEvent(QPaintEvent*)
{
    // Runs before painterConfigOf() so that the painter takes the zoom and pan of the present
    // size.
    layoutEditor();
    QPainter painter(this);
    m_lastPainter.emplace(m_editor.sketch, painterConfigOf(m_editor), &m_labels);
    m_lastPainter->paint(painter, QSizeF(size()));
}

// ---------------------------------------------------------------- input

void V2SketchCanvas::pointerDown(QPointF p)
{
    m_down = true;
    m_gesture = false;
    m_pressAt = p;
}

void V2SketchCanvas::pointerMove(QPointF p)
{
    if (!m_down)
        return;
    if (!m_gesture) {
        // Below the drag distance nothing reaches the editor, so the press can still end as a tap.
        // With a distance of 10, a move of (6, 3) sums to 9 and waits, while (6, 4) starts the
        // gesture.
        if ((p - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_gesture = true;
        // The gesture starts where the press was, not where the threshold was passed, so the first
        // update carries the whole movement.
        m_editor.onScaleStart(plane(m_pressAt), 1);
    }
    m_editor.onScaleUpdate(plane(p), 1.0, 1);
}

void V2SketchCanvas::pointerUp(QPointF p)
{
    if (!m_down)
        return;
    m_down = false;
    // A press ends either as a gesture or as a tap, never both. The tap is reported at the release
    // point.
    if (m_gesture) {
        m_gesture = false;
        m_editor.onScaleEnd();
        return;
    }
    m_editor.onTapUp(plane(p));
}

void V2SketchCanvas::mousePressEvent(QMouseEvent* event)
{
    m_followSize = false;
    if (event->button() == Qt::LeftButton) {
        pointerDown(event->position());
    } else if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        m_panning = true;
        m_panFrom = event->position();
    }
    event->accept();
}

void V2SketchCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning && (event->buttons() & (Qt::MiddleButton | Qt::RightButton))) {
        // Each move pans by the step since the last one, so m_panFrom has to advance along with
        // it.
        m_editor.panBy(plane(event->position() - m_panFrom));
        m_panFrom = event->position();
    }
    if (event->buttons() & Qt::LeftButton)
        pointerMove(event->position());
    event->accept();
}

void V2SketchCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pointerUp(event->position());
    else if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)
        m_panning = false;
    event->accept();
}

void V2SketchCanvas::wheelEvent(QWheelEvent* event)
{
    m_followSize = false;
    event->accept();
    // Horizontal scrolling has no y delta: it is accepted but does not zoom.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    m_editor.zoomAbout(plane(event->position()), wheelFactor(delta));
}

bool V2SketchCanvas::touchEvent(QEvent* event)
{
    auto* touch = static_cast<QTouchEvent*>(event);
    const QList<QEventPoint>& points = touch->points();
    // A cancelled touch closes a gesture the editor has open, but never becomes a tap.
    if (event->type() == QEvent::TouchCancel) {
        if (m_gesture || m_pinching)
            m_editor.onScaleEnd();
        m_down = m_gesture = m_pinching = m_pinchDone = false;
        return true;
    }
    const bool ending = event->type() == QEvent::TouchEnd;
    if (points.size() >= 2 && !ending) {
        // The first event with two fingers fixes the reference spread. Later ones report the ratio
        // to it, not to the previous event: 100 pixels growing to 150 gives 1.5.
        const QPointF focal = centroid(points);
        if (!m_pinching) {
            m_pinching = true;
            m_pinchSpread = spread(points);
            if (m_gesture)
                m_editor.onScaleUpdate(plane(focal), 1.0, 2); // drops what one finger began
            else
                m_editor.onScaleStart(plane(focal), 2);
            m_gesture = true;
            m_down = false;
        } else if (!m_pinchDone) {
            // Two fingers that began on one spot have a spread of zero; the scale then stays 1
            // instead of dividing by it.
            m_editor.onScaleUpdate(plane(focal), m_pinchSpread > 0 ? spread(points) / m_pinchSpread : 1.0, 2);
        }
        return true;
    }
    if (m_pinching) {
        // A finger left: the rest of the pinch moves nothing until all are up.
        m_pinchDone = true;
        if (ending) {
            m_editor.onScaleEnd();
            m_pinching = m_pinchDone = m_gesture = false;
        }
        return true;
    }
    if (points.isEmpty())
        return true;
    const QPointF p = points[0].position();
    if (event->type() == QEvent::TouchBegin)
        pointerDown(p);
    else if (event->type() == QEvent::TouchUpdate)
        pointerMove(p);
    else
        pointerUp(p);
    return true;
}

bool V2SketchCanvas::event(QEvent* event)
{
    // Kept apart from the dispatch below, as TouchBegin both ends the following of the size and
    // goes on to touchEvent().
    switch (event->type()) {
    case QEvent::NativeGesture:
    case QEvent::TouchBegin:
        m_followSize = false;
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const PlanePoint at = plane(gesture->position());
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativeScale = 1.0;
            m_editor.onScaleStart(at, 2);
            break;
        case Qt::ZoomNativeGesture:
            // value() is the change since the last event, while the editor is given the scale
            // since the start. Two steps of 0.1 multiply to 1.21.
            m_nativeScale *= 1.0 + gesture->value();
            m_editor.onScaleUpdate(at, m_nativeScale, 2);
            break;
        case Qt::EndNativeGesture:
            m_editor.onScaleEnd();
            break;
        default:
            break;
        }
        // Other native gestures, such as rotation, are consumed here without effect.
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(event);
    default:
        return QWidget::event(event);
    }
}
