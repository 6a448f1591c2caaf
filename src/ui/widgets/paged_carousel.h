#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QWidget>

class PagedCarousel;
class QVariantAnimation;

// The page a carousel shows, kept apart from the carousel itself: a carousel made
// anew with the same controller (a panel built again) opens where the last one was.
// Pages are counted from 0.
class PageController : public QObject {
    Q_OBJECT
public:
    // `viewportFraction`: the share of the carousel's width one page takes (the
    // neighbours peek in at the sides). With `keepPage` off, a new carousel starts on
    // `initialPage` again.
    explicit PageController(
        int initialPage = 0, double viewportFraction = 1.0, bool keepPage = true, QObject* parent = nullptr);

    int initialPage() const { return m_initialPage; }
    double viewportFraction() const { return m_viewportFraction; }
    bool keepPage() const { return m_keepPage; }
    // The page shown, or the one a move is heading for.
    int page() const { return m_page; }
    // The attached carousel, if any.
    PagedCarousel* carousel() const { return m_carousel; }

    // Moves the attached carousel (or only the kept page when none is attached).
    void animateToPage(int page, int durationMs = 250);
    void jumpToPage(int page);

private:
    friend class PagedCarousel;
    int m_initialPage;
    double m_viewportFraction;
    bool m_keepPage;
    int m_page;
    PagedCarousel* m_carousel = nullptr;
};

// A horizontal row of pages, one centred at a time with its neighbours peeking in
// at the sides. Paged by a swipe (touch), a mouse drag and the horizontal wheel;
// a released drag snaps to the nearest page, or to the next one in the drag's
// direction once it went past a sixth of a page. Moves take 250 ms, easing out.
// Only the pages in view are shown; the others stay made but hidden.
class PagedCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMoveMs = 250;

    // The controller outlives the carousel (it is not owned); none: an own one.
    explicit PagedCarousel(PageController* controller = nullptr, QWidget* parent = nullptr);
    ~PagedCarousel() override;

    PageController* controller() const { return m_controller; }
    int count() const { return static_cast<int>(m_pages.size()); }
    QWidget* page(int index) const;
    void addPage(QWidget* page);
    // Removes the last page and hands it back (the caller owns it then).
    QWidget* takeLastPage();

    // The page shown, or the one a move is heading for.
    int currentPage() const { return m_target; }
    // The scroll position in pages (fractional while moving).
    double position() const { return m_position; }
    bool isMoving() const;
    void animateToPage(int page, int durationMs = kMoveMs);
    void jumpToPage(int page);
    // Where page `index` lies now, in the carousel's coordinates.
    QRect pageRect(int index) const;

signals:
    // The page being moved to changed (a swipe, a drag, the wheel or a call).
    void pageChanged(int page);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double pageWidth() const;
    int clampPage(int page) const;
    void setTarget(int page);
    void setPosition(double position);
    void placePages();
    void pressAt(QPointF p);
    void dragTo(QPointF p);
    void release();
    void tapAt(QPointF p);

    PageController* m_controller;
    bool m_ownController = false;
    QList<QWidget*> m_pages;
    double m_position = 0.0;
    int m_target = 0;
    QVariantAnimation* m_move;
    // A drag in progress (mouse or touch).
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    double m_pressPosition = 0.0;
    // Wheel steps not yet turned into a page.
    int m_wheelRest = 0;
    QElapsedTimer m_lastWheelPage;
};
