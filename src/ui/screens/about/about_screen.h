#pragma once

#include "ui/widgets/page.h"

#include <QList>

#include <functional>

class AppBar;
class DrawerWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One promotional card of the about screen.
struct AboutData {
    QString picture;
    QString title;
    QString subtitle;
    QString description;
    QString buttonText;
    std::function<void()> action;

    // The four cards, afresh from the catalogue of the current language.
    static QList<AboutData> getAboutData(QWidget* context);
};

// "about": what the program is, its cards, and the links to the maker's channels.
class AboutScreen : public Page {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);
    void retranslate() override;

    QList<QPushButton*> cardButtons() const { return m_cardButtons; }
    QPushButton* whatsappButton() const { return m_whatsapp; }
    QPushButton* telegramButton() const { return m_telegram; }
    QPushButton* instagramRow() const { return m_instagram; }
    QPushButton* youtubeRow() const { return m_youtube; }

private:
    QWidget* buildCards(QWidget* content);
    void buildFeatures(QWidget* content, QVBoxLayout* list);
    void buildContacts(QWidget* content, QVBoxLayout* list);

    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QList<QWidget*> m_cards;
    QList<QLabel*> m_cardTexts; // title, subtitle, description per card
    QList<QPushButton*> m_cardButtons;
    QList<std::function<void()>> m_cardActions;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QList<QLabel*> m_features; // title, text, last text per row
    QLabel* m_contactTitle = nullptr;
    QLabel* m_contactSubtitle = nullptr;
    QPushButton* m_whatsapp = nullptr;
    QPushButton* m_telegram = nullptr;
    QLabel* m_socialTitle = nullptr;
    QPushButton* m_instagram = nullptr;
    QPushButton* m_youtube = nullptr;
};
