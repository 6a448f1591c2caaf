/*
 * Shows a row of pages at a fractional scroll position and moves it by drag, touch, wheel or call.
 * Input ends in animateToPage, which first sets the whole-numbered target, then runs an animation
 * that feeds setPosition; placePages turns that position into geometry and visibility. While
 * attached, the PageController mirrors the target, so a later carousel can start from it. Mouse
 * and touch share one sequence: pressAt, dragTo, release.
 */
#include "ui/widgets/paged_carousel.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A press moved this far (pixels) is a drag, not a tap.
constexpr double kDragStart = 6.0;
// A released drag past this share of a page goes on to the next page.
constexpr double kFlipShare = 1.0 / 6.0;
// One notch of a wheel.
constexpr int kWheelStep = 120;
// A wheel keeps turning pages no faster than this (a touchpad sends many small steps).
constexpr int kWheelPauseMs = 120;

} // namespace

// The fraction is held between 0.1 and 1, so a page always has some width. The initial page has no
// upper bound here because the number of pages is not known yet.
PageController::PageController(int initialPage, double viewportFraction, bool keepPage, QObject* parent)
    : QObject(parent)
    , m_initialPage(std::max(0, initialPage))
    , m_viewportFraction(std::clamp(viewportFraction, 0.1, 1.0))
    , m_keepPage(keepPage)
    , m_page(m_initialPage)
{
}

// Without a carousel the duration has no use: only the kept page changes, and the next carousel
// starts there if `keepPage` is on.
void PageController::animateToPage(int page, int durationMs)
{
    if (m_carousel)
        m_carousel->animateToPage(page, durationMs);
    else
        m_page = std::max(0, page);
}

void PageController::jumpToPage(int page)
{
    if (m_carousel)
        m_carousel->jumpToPage(page);
    else
        m_page = std::max(0, page);
}

PagedCarousel::PagedCarousel(PageController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_move(new QVariantAnimation(this))
{
    if (!m_controller) {
        m_controller = new PageController(0, 1.0, true, this);
        m_ownController = true;
    }
    // A controller serves one carousel at a time. The earlier one loses its pointer, so it can no
    // longer overwrite the kept page, and lays out its pages at full width from then on.
    if (m_controller->m_carousel)
        m_controller->m_carousel->m_controller = nullptr;
    m_controller->m_carousel = this;
    m_target = m_controller->m_keepPage ? m_controller->m_page : m_controller->m_initialPage;
    m_controller->m_page = m_target;
    m_position = m_target;
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_move->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPosition(v.toDouble()); });
    m_lastWheelPage.start();
}

PagedCarousel::~PagedCarousel()
{
    m_move->stop();
    // Another carousel may have taken the controller over, and its attachment must stay.
    if (m_controller && m_controller->m_carousel == this)
        m_controller->m_carousel = nullptr;
}

QWidget* PagedCarousel::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

void PagedCarousel::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages << page;
    placePages();
}

QWidget* PagedCarousel::takeLastPage()
{
    if (m_pages.isEmpty())
        return nullptr;
    QWidget* last = m_pages.takeLast();
    last->hide();
    last->setParent(nullptr);
    // With three pages and target 2, taking the last leaves 1 as the highest index, so the
    // carousel jumps there and pageChanged is emitted. Once no page is left the target stays as it
    // is.
    if (m_target > clampPage(m_target))
        jumpToPage(clampPage(m_target));
    placePages();
    return last;
}

double PagedCarousel::pageWidth() const
{
    // At least one pixel, as dragTo divides by this width.
    return std::max(1.0, width() * (m_controller ? m_controller->viewportFraction() : 1.0));
}

int PagedCarousel::clampPage(int page) const
{
    // Without pages yet a page is kept as it is: they may come.
    return m_pages.isEmpty() ? std::max(0, page) : std::clamp(page, 0, static_cast<int>(m_pages.size()) - 1);
}

bool PagedCarousel::isMoving() const
{
    return m_move->state() == QAbstractAnimation::Running || m_dragging;
}

void PagedCarousel::setTarget(int page)
{
    if (page == m_target)
        return;
    m_target = page;
    // The controller is updated before the signal, so a slot that asks it for the page gets the
    // new one.
    if (m_controller)
        m_controller->m_page = page;
    emit pageChanged(page);
}

void PagedCarousel::animateToPage(int page, int durationMs)
{
    page = clampPage(page);
    // Stopping leaves m_position where the old move had got to, and the new move starts from there
    // without a jump.
    m_move->stop();
    setTarget(page);
    if (durationMs <= 0 || !isVisible()) {
        setPosition(page);
        return;
    }
    m_move->setDuration(durationMs);
    m_move->setStartValue(m_position);
    m_move->setEndValue(static_cast<double>(page));
    m_move->start();
}

void PagedCarousel::jumpToPage(int page)
{
    animateToPage(page, 0);
}

void PagedCarousel::setPosition(double position)
{
    m_position = position;
    placePages();
}

QRect PagedCarousel::pageRect(int index) const
{
    const double w = pageWidth();
    // With a width of 400 and a fraction of 0.8 a page is 320 wide: the current one starts at 40
    // and the next at 360, so 40 pixels of it peek in.
    const double left = (width() - w) / 2.0 + (index - m_position) * w;
    return QRect(static_cast<int>(std::lround(left)), 0, static_cast<int>(std::lround(w)), height());
}

void PagedCarousel::placePages()
{
    const QRect view = rect();
    for (int i = 0; i < m_pages.size(); ++i) {
        const QRect r = pageRect(i);
        QWidget* p = m_pages[i];
        if (r.intersects(view)) {
            p->setGeometry(r);
            // isHidden tells the page's own state. isVisible would also be false for a shown page
            // while the carousel itself is hidden.
            if (p->isHidden())
                p->show();
        } else if (!p->isHidden()) {
            p->hide();
        }
    }
}

void PagedCarousel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePages();
}

// ---------------------------------------------------------------- dragging

void PagedCarousel::pressAt(QPointF p)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = p;
    // A press catches a running move in place; release then either snaps from there or resumes the
    // move.
    m_move->stop();
    m_pressPosition = m_position;
}

void PagedCarousel::dragTo(QPointF p)
{
    if (!m_pressed)
        return;
    const double dx = p.x() - m_pressPoint.x();
    // The threshold only starts a drag. Once dragging, smaller distances count too, so the page
    // can follow the pointer back to its start.
    if (!m_dragging && std::abs(dx) < kDragStart)
        return;
    m_dragging = true;
    const double limit = std::max(0, count() - 1);
    // A little give past either end.
    const double position = m_pressPosition - dx / pageWidth();
    setPosition(std::clamp(position, -0.25, limit + 0.25));
}

void PagedCarousel::release()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    const bool dragged = m_dragging;
    m_dragging = false;
    if (!dragged) {
        // A press that caught a move without dragging lets it go on to its target.
        if (std::abs(m_position - m_target) > 1e-9)
            animateToPage(m_target);
        return;
    }
    const double moved = m_position - m_pressPosition;
    const int from = static_cast<int>(std::lround(m_pressPosition));
    int page = static_cast<int>(std::lround(m_position));
    // From page 1, a release at 1.6 rounds to 2. A release at 1.2 rounds back to 1, but 0.2 is
    // more than a sixth, so it also goes on to 2. Past either end, animateToPage clamps the
    // result.
    if (page == from && std::abs(moved) > kFlipShare)
        page = from + (moved > 0 ? 1 : -1);
    animateToPage(page);
}

// An accepted touch produces no mouse events in Qt, so the child under the finger is clicked or
// given the focus by hand.
void PagedCarousel::tapAt(QPointF p)
{
    QWidget* child = childAt(p.toPoint());
    if (!child)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(child)) {
        button->click();
        return;
    }
    if (child->focusPolicy() & Qt::ClickFocus)
        child->setFocus(Qt::MouseFocusReason);
}

void PagedCarousel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt(mapFromGlobal(event->globalPosition()));
    event->accept();
}

void PagedCarousel::mouseMoveEvent(QMouseEvent* event)
{
    dragTo(mapFromGlobal(event->globalPosition()));
    event->accept();
}

void PagedCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        release();
    event->accept();
}

bool PagedCarousel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty())
            return true;
        const QPointF p = mapFromGlobal(touch->points().first().globalPosition());
        if (event->type() == QEvent::TouchBegin) {
            pressAt(p);
        } else if (event->type() == QEvent::TouchUpdate) {
            dragTo(p);
        } else {
            // Read before release(), which clears both flags.
            const bool tap = m_pressed && !m_dragging;
            release();
            if (tap)
                tapAt(p);
        }
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        // A cancelled touch settles the pages like a lifted finger but never counts as a tap.
        release();
        return true;
    default:
        return QWidget::event(event);
    }
}

void PagedCarousel::wheelEvent(QWheelEvent* event)
{
    const int dx = event->angleDelta().x();
    if (dx == 0) {
        // A purely vertical turn is left to the base class, which ignores it, so a scroll area
        // around the carousel can use it.
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    // Small steps add up: eight of -15 make -120 and turn one page.
    m_wheelRest += dx;
    if (std::abs(m_wheelRest) < kWheelStep)
        return;
    // A turn to the right (negative) goes on to the next page.
    const int step = m_wheelRest < 0 ? 1 : -1;
    m_wheelRest = 0;
    // Within the pause, and while pages still move, a full notch is dropped rather than saved, so
    // a long touchpad swipe does not queue up turns.
    if (m_lastWheelPage.isValid() && m_lastWheelPage.elapsed() < kWheelPauseMs && isMoving())
        return;
    m_lastWheelPage.restart();
    // Counted from the target, not the position, so a turn during a move goes one page beyond
    // where it was heading.
    animateToPage(m_target + step);
}
