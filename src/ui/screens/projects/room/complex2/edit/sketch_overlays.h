#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

// A 44-pixel round button of the sketch editor's floating menu: a 20-pixel drawing,
// filled with the accent and drawn white while highlighted, white with a dark
// drawing otherwise, a faded grey drawing while disabled.
class SketchRoundButton : public QAbstractButton {
public:
    SketchRoundButton(const QString& iconPath, QWidget* parent = nullptr);
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconPath;
    bool m_highlighted = false;
};

// A pill with a small drawing and a short bold text: the camera button over the
// canvas and the pop-over's actions. While busy a small ring replaces the drawing.
class SketchPill : public QAbstractButton {
public:
    SketchPill(const QString& iconPath, QColor background, QColor foreground, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setColours(QColor background, QColor foreground);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QString m_iconPath;
    QColor m_background;
    QColor m_foreground;
    bool m_busy = false;
    int m_timer = 0;
    int m_phase = 0;
};

// A translucent dark cover with a turning ring in its middle; takes every pointer
// event while shown.
class SketchBusyCover : public QWidget {
public:
    explicit SketchBusyCover(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_phase = 0;
};
