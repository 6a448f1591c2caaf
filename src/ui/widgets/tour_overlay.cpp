/*
 * Dims the window except for a hole round the current target and writes that target's text below
 * it. start() fits the overlay to the window, and each press moves on to the next target that
 * still exists. The tour ends by running out of targets or by a skip, each with its own signal,
 * and the overlay then closes and deletes itself. Event filters keep it in step with the window's
 * size and the target's visibility.
 */
#include "ui/widgets/tour_overlay.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kPadding = 6;
constexpr int kRadius = 10;
constexpr int kTextSize = 18;
// The parameters are taken by value because the coroutine can outlive its caller, and its copy of
// the pointer keeps the store alive. No one awaits the result, so a failure is logged here.
QCoro::Task<> storeShown(std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag)
{
    try {
        co_await storage->set(flag, true);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("TourOverlay"), QStringLiteral("flag not stored: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

TourOverlay::TourOverlay(QList<TourTarget> targets, const QString& skipLabel, QWidget* window)
    : QWidget(window)
    , m_targets(std::move(targets))
    , m_skip(new QPushButton(skipLabel, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; font-size: 16px; border: none; padding: 8px 12px; }"));
    connect(m_skip, &QPushButton::clicked, this, &TourOverlay::skip);
    window->installEventFilter(this);
    hide();
}

void TourOverlay::rememberIn(std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag)
{
    if (!storage)
        return;
    // The store outlives the overlay: the write is not tied to it.
    auto remember = [storage, flag] { storeShown(storage, flag); };
    connect(this, &TourOverlay::finished, qApp, remember);
    connect(this, &TourOverlay::skipped, qApp, remember);
}

void TourOverlay::start()
{
    setGeometry(parentWidget()->rect());
    m_skip->adjustSize();
    // In an 800 by 600 window a button of 90 by 40 goes to (694, 544).
    m_skip->move(width() - m_skip->width() - 16, height() - m_skip->height() - 16);
    raise();
    show();
    next();
}

QString TourOverlay::currentIdentifier() const
{
    return m_index >= 0 && m_index < m_targets.size() ? m_targets[m_index].identifier : QString();
}

// A target of 100 by 40 at (50, 200) gives a hole of 112 by 52 at (44, 194). The rectangle is
// empty when there is no current target or its widget is gone.
QRectF TourOverlay::holeRect() const
{
    if (m_index < 0 || m_index >= m_targets.size() || !m_targets[m_index].widget)
        return {};
    QWidget* target = m_targets[m_index].widget;
    const QPoint topLeft = target->mapTo(parentWidget(), QPoint(0, 0));
    return QRectF(QRect(topLeft, target->size())).adjusted(-kPadding, -kPadding, kPadding, kPadding);
}

void TourOverlay::next()
{
    if (m_ended)
        return;
    // The target being left must no longer show or hide the overlay.
    if (QWidget* left = currentTarget())
        left->removeEventFilter(this);
    // Steps at least once, then passes over targets whose widget is gone; the bound is tested
    // before the list is read.
    do {
        ++m_index;
    } while (m_index < m_targets.size() && !m_targets[m_index].widget);
    if (m_index >= m_targets.size()) {
        Q_EMIT finished();
        end();
        return;
    }
    // The tour waits while its target's page is covered or left (a page opened over
    // it), and comes back with the page.
    QWidget* target = currentTarget();
    target->installEventFilter(this);
    // This may undo the show() in start(): if the first target is not visible, the overlay waits
    // hidden for its Show event.
    setVisible(target->isVisible());
    update();
}

QWidget* TourOverlay::currentTarget() const
{
    return m_index >= 0 && m_index < m_targets.size() ? m_targets[m_index].widget.data() : nullptr;
}

void TourOverlay::skip()
{
    if (m_ended)
        return;
    Q_EMIT skipped();
    end();
}

void TourOverlay::end()
{
    // Deletion on close is deferred, so events can still arrive; the flag makes next(), skip() and
    // the target's filter ignore them.
    m_ended = true;
    close();
}

void TourOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRect(QRectF(rect()));
    const QRectF hole = holeRect();
    if (!hole.isEmpty()) {
        QPainterPath cut;
        cut.addRoundedRect(hole, kRadius, kRadius);
        dim = dim.subtracted(cut);
    }
    // Alpha 204 of 255 dims by 80 percent. With an empty hole the whole window is dimmed and no
    // text follows.
    p.fillPath(dim, QColor(0, 0, 0, 204));
    if (hole.isEmpty())
        return;
    QFont font = this->font();
    font.setPixelSize(kTextSize);
    p.setFont(font);
    p.setPen(Qt::white);
    // For a hole ending at y 246 in a window 600 high, the text starts at y 264 and has 336 pixels
    // of height.
    const QRectF textBox(24, hole.bottom() + 18, width() - 48, height() - hole.bottom() - 18);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_targets[m_index].text);
}

// The hole is only painted, so a press inside it also moves the tour on and does not reach the
// target.
void TourOverlay::mousePressEvent(QMouseEvent*)
{
    next();
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_skip->move(width() - m_skip->width() - 16, height() - m_skip->height() - 16);
    }
    // A widget also gets Hide and Show when an ancestor is hidden or shown, so changes of the
    // whole page arrive here. Raising puts the overlay back above anything stacked over it
    // meanwhile.
    if (!m_ended && watched == currentTarget() && (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        setVisible(event->type() == QEvent::Show);
        if (isVisible())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}
