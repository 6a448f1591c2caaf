/*
 * Paints a stored picture over a widget with falling opacity until only the widget beneath is
 * seen. start() builds the overlay and the animation then drives it: each value sets the opacity
 * and asks for a repaint.
 */
#include "ui/widgets/cross_fade.h"

#include <QPainter>
#include <QVariantAnimation>

CrossFade::CrossFade(QWidget* target, const QPixmap& before)
    : QWidget(target)
    , m_before(before)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("crossFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Children are placed in the parent's own coordinates, so rect() covers it where geometry()
    // would be offset.
    setGeometry(target->rect());
}

CrossFade* CrossFade::start(QWidget* target, const QPixmap& before, int ms)
{
    // One fade at a time: a newer change starts from the picture already on screen.
    for (CrossFade* running : target->findChildren<CrossFade*>(QString(), Qt::FindDirectChildrenOnly))
        running->deleteLater();
    auto* fade = new CrossFade(target, before);
    fade->m_animation->setStartValue(1.0);
    fade->m_animation->setEndValue(0.0);
    fade->m_animation->setDuration(ms);
    connect(fade->m_animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& value) {
        // Easing is linear by default: with `ms` at 200, the opacity is about 0.5 after 100 ms.
        fade->m_opacity = value.toDouble();
        fade->update();
    });
    connect(fade->m_animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
    fade->show();
    fade->raise();
    fade->m_animation->start();
    return fade;
}

int CrossFade::duration() const
{
    return m_animation->duration();
}

void CrossFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // Drawing into the whole rect scales a picture whose pixel size differs from the widget's.
    painter.drawPixmap(rect(), m_before);
}
