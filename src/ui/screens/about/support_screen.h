/*
 * Declares a page that exposes its three contact entries through getters, two of them as plain
 * QWidget because their card class is local to the .cpp.
 */
#pragma once

#include "ui/widgets/page.h"

class AppBar;
class DrawerWidget;
class MaxGradientButton;
class QLabel;
class QWidget;

// "support": the ways to reach support (MAX, WhatsApp, the knowledge base).
class SupportScreen : public Page {
    Q_OBJECT
public:
    explicit SupportScreen(QWidget* parent = nullptr);
    void retranslate() override;

    MaxGradientButton* maxButton() const { return m_max; }
    QWidget* whatsappCard() const { return m_whatsapp; }
    QWidget* knowledgeBaseCard() const { return m_knowledgeBase; }

private:
    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QLabel* m_headline = nullptr;
    MaxGradientButton* m_max = nullptr;
    QWidget* m_whatsapp = nullptr;
    // Must hold the .cpp's card type: retranslate() casts it back to set the title.
    QWidget* m_knowledgeBase = nullptr;
};
