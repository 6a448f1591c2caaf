#pragma once

#include <QPushButton>

#include <functional>

// The full-width floating action button of edit and list screens; a page shows it
// with Page::setFloatingButton. Without an action it does not react.
class MyFloatButton : public QPushButton {
    Q_OBJECT
public:
    explicit MyFloatButton(const QString& label = {}, std::function<void()> action = {}, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    std::function<void()> m_action;
};
