#pragma once

#include <QAbstractButton>

#include <functional>

// A full-width button on a diagonal gradient. Enabled only when it has an action and
// is not loading; disabled it is drawn faded and ignores taps. 80 high with a
// picture, 48 without.
class MaxGradientButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MaxGradientButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // No action: the button is inert.
    void setAction(std::function<void()> action);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // An SVG asset path ("assets/images/…"); empty for none.
    void setPicture(const QString& assetPath);
    void setRadius(int radius);

    bool isActive() const { return !m_loading && static_cast<bool>(m_action); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_label;
    std::function<void()> m_action;
    bool m_loading = false;
    QString m_picture;
    int m_radius = 8;
    class CircularProgress* m_spinner = nullptr;
};
