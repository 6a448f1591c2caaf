#pragma once

#include <QAbstractButton>

#include <functional>

class CircularProgress;

// The full-width submit button of the account screens: the label in white on the
// theme's accent colour, or a spinner with the "loading" text while loading. The
// action stays attached while loading (callers that must not submit twice withhold
// it or check their own busy flag); no action disables the button.
class MyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MyButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    QSize sizeHint() const override { return {200, 48}; }
    QSize minimumSizeHint() const override { return {0, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_label;
    QString m_loadingText;
    std::function<void()> m_action;
    bool m_loading = false;
    CircularProgress* m_spinner = nullptr;
};
