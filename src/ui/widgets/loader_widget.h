#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTimer;

// A turning arc: the circular progress indicator.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int side = 36, qreal stroke = 4.0, QWidget* parent = nullptr);
    // An invalid colour follows the palette's highlight colour.
    void setColour(const QColor& colour);
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    qreal m_stroke;
    QColor m_colour;
    int m_angle = 0;
    QTimer* m_timer = nullptr;
};

// A centred progress indicator with a text under it (none when the text is empty),
// shown while a screen waits for its data.
class LoaderWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoaderWidget(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
};

// The thin endless bar along the bottom of a waiting page (the start page, the price
// refresh), in a row with the page's margins: add it last to the page's layout.
QHBoxLayout* waitingBar(QWidget* parent);
