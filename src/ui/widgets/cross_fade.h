#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// A picture of a widget as it was, laid over it and faded out, so that a change
// made underneath (a new theme) blends in. Takes no input and nothing under it
// moves; it removes itself when the fade ends or the widget goes.
class CrossFade : public QWidget {
    Q_OBJECT
public:
    // Lays `before` over `target` and fades it out over `ms`; the overlay.
    static CrossFade* start(QWidget* target, const QPixmap& before, int ms);

    double opacity() const { return m_opacity; }
    int duration() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CrossFade(QWidget* target, const QPixmap& before);

    QPixmap m_before;
    double m_opacity = 1.0;
    QVariantAnimation* m_animation = nullptr;
};
