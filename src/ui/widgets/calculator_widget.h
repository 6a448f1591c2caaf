#pragma once

#include "core/helpers/calculator_engine.h"

#include <QFrame>
#include <QMap>
#include <QPoint>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The calculator panel: a header to drag it by, the display and the keypad. Apply
// writes the display into the bound field (when one is bound) and closes.
class CalculatorWidget : public QFrame {
    Q_OBJECT
public:
    CalculatorWidget(QLineEdit* field, std::function<void()> close, QWidget* parent = nullptr);

    // Presses a key: "0"…"9", ".", "+", "-", "×", "÷", "=", "C".
    void press(const QString& key);
    void apply();

    QString displayText() const;
    QPushButton* key(const QString& label) const { return m_keys.value(label); }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    // The panel was dragged by this much.
    void dragged(QPoint delta);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void retranslate();
    void refresh();

    CalculatorEngine m_engine;
    QPointer<QLineEdit> m_field;
    std::function<void()> m_closeAction;
    QLabel* m_title = nullptr;
    QLabel* m_display = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_apply = nullptr;
    QMap<QString, QPushButton*> m_keys;
    QPoint m_dragStart;
};

// The pop-up calculator of a scope (AppScope::calculator): at most one panel, over
// a dimmed window, at the position the user last dragged it to (kept while the
// service lives, not stored).
class CalculatorService {
public:
    CalculatorService() = default;
    ~CalculatorService();
    CalculatorService(const CalculatorService&) = delete;
    CalculatorService& operator=(const CalculatorService&) = delete;

    // Opens the panel bound to `field`: Apply writes the result into it.
    void showCalculator(QWidget* context, QLineEdit* field);
    // Opens a panel that only computes.
    void showStandaloneCalculator(QWidget* context);
    // Closes the panel, if open, without writing anything.
    void hideCalculator();

    bool isOpen() const { return !m_overlay.isNull(); }
    CalculatorWidget* panel() const;
    QPoint position() const { return m_position; }

private:
    void open(QWidget* context, QLineEdit* field);

    QPointer<QWidget> m_overlay;
    QPoint m_position {100, 100};
};
