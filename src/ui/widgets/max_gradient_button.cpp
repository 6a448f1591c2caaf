/*
 * Draws a gradient button whose look and enabled state both derive from the action and the loading
 * flag. The setters of those two values call refresh(), which updates the enabled state and the
 * spinner and schedules a repaint. paintEvent() then lays down the background and, unless the
 * child spinner is taking its place, the label with its optional picture.
 */
#include "ui/widgets/max_gradient_button.h"

#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"
#include "ui/widgets/svg_picture.h"

#include <QPainter>
#include <QPainterPath>

MaxGradientButton::MaxGradientButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spinner(new CircularProgress(24, 2.5, this))
{
    m_spinner->setColour(Qt::white);
    m_spinner->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Checked again at the click, because calling an empty std::function would throw.
        if (isActive())
            m_action();
    });
    refresh();
}

void MaxGradientButton::setLabel(const QString& label)
{
    m_label = label;
    setText(label);
    update();
}

void MaxGradientButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void MaxGradientButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void MaxGradientButton::setPicture(const QString& assetPath)
{
    m_picture = assetPath;
    // sizeHint() turns on whether a picture is set (48 or 80 high), so the layout must ask for it
    // again.
    updateGeometry();
    refresh();
}

void MaxGradientButton::setRadius(int radius)
{
    m_radius = radius;
    update();
}

QSize MaxGradientButton::sizeHint() const
{
    return {200, m_picture.isEmpty() ? 48 : 80};
}

void MaxGradientButton::refresh()
{
    setEnabled(isActive());
    m_spinner->setVisible(m_loading);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    update();
}

void MaxGradientButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme theme = currentTheme(this);
    // Faded while inert.
    const qreal alpha = isActive() ? 1.0 : 0.6;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    int stop = 0;
    for (QColor colour : {theme.gradientStart, theme.gradientMiddle, theme.gradientEnd}) {
        colour.setAlphaF(alpha);
        // Three colours, so the stops fall at 0 / 2.0 = 0, 1 / 2.0 = 0.5 and 2 / 2.0 = 1.
        gradient.setColorAt(stop++ / 2.0, colour);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(shape, gradient);
    if (isDown() && isActive())
        p.fillPath(shape, QColor(255, 255, 255, 40));

    // Centred again here because the width may have changed since the last refresh().
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    if (m_loading)
        return;
    p.setPen(Qt::white);
    QFont font = this->font();
    if (m_picture.isEmpty()) {
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, m_label);
        return;
    }
    font.setPixelSize(theme.titleSize + 4);
    font.setBold(true);
    p.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_label);
    const int total = 40 + 16 + textWidth;
    // Centres picture, gap and text as one block: in a width of 300 with a text of 100, total is
    // 156, left is 72 and the text starts at 128. A long label stops the block 20 from the left
    // edge.
    const int left = std::max(20, (width() - total) / 2);
    SvgPicture::paint(p, m_picture, QRectF(left, (height() - 40) / 2.0, 40, 40));
    p.drawText(QRect(left + 56, 0, width() - left - 56 - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}
