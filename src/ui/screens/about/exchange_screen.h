#pragma once

#include "ui/widgets/page.h"

class AppBar;
class DrawerWidget;
class QLabel;
class QWidget;

// "exchange": a "coming soon" panel with no controls.
class ExchangeScreen : public Page {
    Q_OBJECT
public:
    explicit ExchangeScreen(QWidget* parent = nullptr);
    void retranslate() override;

    // The panel's outer margin for an available width: 32 above 700, else 20.
    static int outerMargin(int availableWidth) { return availableWidth > 700 ? 32 : 20; }
    QWidget* panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QWidget* m_area = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};
